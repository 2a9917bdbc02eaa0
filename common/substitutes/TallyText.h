#pragma once
// The tally as rotamint-cli prints it: tab-separated, a header line, then one line per member.
//
//   number  member  working  holiday  total  <title> working  <title> holiday ...
//   [covered for others  covered by others]   (only with substitutes)
//
// Stored texts (names, titles) have their tabs turned into spaces, so that the columns stay in
// place, and CR and CR LF turned into LF, as every stored text the command line prints.
//   writeTallyText(store, tallyColumns(store, from, to), TextEncoding::Utf8, sink);
#include <functional>
#include <string_view>

#include "store/Store.h"
#include "substitutes/DutyRange.h"
#include "text/TextEncoding.h"

namespace rotamint {

// Hands the text to sink in pieces of whole lines, about kOutputPiece bytes each.
void writeTallyText(const Store& store, const DutyColumns& tally, TextEncoding encoding,
                    const std::function<void(std::string_view)>& sink);

}  // namespace rotamint
