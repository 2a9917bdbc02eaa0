#pragma once
// The rotation from a terminal: who is on duty on a date, and the two export texts.
#include <string>

#include "CliContext.h"

namespace rotamint::cli {

struct ViewArgs {
    std::string date;
    std::string group;   // duty-table: 0-based index (all digits) or exact title
    std::string member;  // personal-table: 1-based number (all digits) or exact name
    std::string now;     // "YYYY/MM/DD HH:NN:SS"; empty for the clock's now
};

int runOnDuty(Context& ctx, const ViewArgs& args);
int runDutyTable(Context& ctx, const ViewArgs& args);
int runPersonalTable(Context& ctx, const ViewArgs& args);

}  // namespace rotamint::cli
