#pragma once
// Shift_JIS bytes <-> QString, through the core's codec only (Qt's own encoders would silently
// substitute what Shift_JIS cannot hold).
#include <QString>
#include <optional>
#include <string>

#include "calendar/Date.h"

class QDate;

namespace rotamint::ui {

QString fromSj(const std::string& cp932);
// nullopt when the text holds a character Shift_JIS cannot hold.
std::optional<std::string> toSj(const QString& text);

QDate toQDate(Date d);
Date fromQDate(const QDate& d);

}  // namespace rotamint::ui
