#pragma once
// rotamint-cli month-table: the duty table of a month as an Excel workbook or a PDF page.
#include <CLI/CLI.hpp>
#include <functional>

#include "CliContext.h"

namespace rotamint::cli {

// Registers month-table; when chosen, it is put in `command`.
void addMonthTableCommand(CLI::App& app, std::function<int(Context&)>& command);

}  // namespace rotamint::cli
