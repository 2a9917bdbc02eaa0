#include "UiText.h"

#include <QDate>

#include "Codec.h"

namespace rotamint::ui {

QString fromSj(const std::string& cp932) { return QString::fromStdString(toUtf8(cp932)); }

std::optional<std::string> toSj(const QString& text) { return toCp932(text.toStdString()); }

std::string sjText(const char* utf8) { return sj(utf8); }

QDate toQDate(Date d) { return QDate(d.year(), d.month(), d.day()); }

Date fromQDate(const QDate& d) { return Date::fromCivil(d.year(), d.month(), d.day()); }

}  // namespace rotamint::ui
