#pragma once
#include "CliContext.h"

namespace rotamint::cli {

int runDump(Context& ctx);
int runCheck(Context& ctx);
int runResave(Context& ctx);

}  // namespace rotamint::cli
