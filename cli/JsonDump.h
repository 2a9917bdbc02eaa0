#pragma once
// The JSON of rotamint-cli dump, written as it is made.
#include <functional>
#include <string_view>

#include "store/Store.h"

namespace rotamint::cli {

// The loaded data as JSON (UTF-8, two-space indents, a final LF), handed to sink in pieces of
// about 64 KiB: at full capacity a document tree of it cost ten times the reading of the files.
void writeDumpJson(const Store& store, const std::function<void(std::string_view)>& sink);

}  // namespace rotamint::cli
