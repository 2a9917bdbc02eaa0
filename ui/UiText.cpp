/*
 * Converts text and dates between the core's types and Qt's: text goes through UTF-8, dates field
 * by field.
 */
#include "UiText.h"

#include <QDate>

#include "text/Codec.h"

namespace rotamint::ui {

QString fromSj(const std::string& cp932) { return QString::fromStdString(toUtf8(cp932)); }

QDate toQDate(Date d) { return QDate(d.year(), d.month(), d.day()); }

Date fromQDate(const QDate& d) { return Date::fromCivil(d.year(), d.month(), d.day()); }

}  // namespace rotamint::ui
