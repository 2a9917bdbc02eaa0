#pragma once
#include "CliContext.h"

namespace rotamint::cli {

int runDump(Context& ctx);
int runCheck(Context& ctx);
// force: write also stores whose load did not keep everything (and files changed since the load).
int runResave(Context& ctx, bool force = false);

}  // namespace rotamint::cli
