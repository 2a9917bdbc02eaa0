#pragma once
// The list of substitutes as lines of text (rotamint-cli sub list), written straight in the
// output encoding: the names, titles and duties it repeats converted once each.
//
//   OutputLines out(utf8, sink);
//   writeSubstituteList(store, first, last, out);
//   out.finish();
#include "store/Date.h"
#include "store/Store.h"
#include "text/OutputLines.h"

namespace rotamint {

// One line per entry that meets first..last, in file order: its number (from 1), its first and
// last day (YYYY-MM-DD), the group as the entry names it, A's duties (substituteDutyText), A's and
// B's names (memberNameText), the note, and for a swap the number of its other entry; split by
// tabs, a tab inside the group, the duties or a name written as a space.
void writeSubstituteList(const Store& store, Date first, Date last, OutputLines& out);

}  // namespace rotamint
