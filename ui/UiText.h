#pragma once
// Shift_JIS bytes -> QString, and dates, for the widgets. Text goes through the core's codec
// only (Qt's own encoders would silently substitute what Shift_JIS cannot hold); typed text goes
// back through the core's editing rules, which refuse what it cannot hold.
#include <QString>
#include <string>

#include "store/Date.h"

class QDate;

namespace rotamint::ui {

QString fromSj(const std::string& cp932);

QDate toQDate(Date d);
Date fromQDate(const QDate& d);

}  // namespace rotamint::ui
