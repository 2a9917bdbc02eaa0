#pragma once
// The on-duty lines two ways, for the tests that hold the store's streamed text to the view's rows.
#include <optional>
#include <string>
#include <vector>

#include "views/ViewRows.h"

namespace rotamint::test {

// The rows as the on-duty lines are defined: title, duty, team text, then one field per member
// name, separated by TAB, each line ended by LF.
std::string dutyViewText(const std::vector<DutyViewRow>& rows);

// writeOnDutyText's pieces joined, and the error that stopped them.
struct OnDutyText {
    std::string text;
    std::optional<std::string> error;
    bool operator==(const OnDutyText&) const = default;
};
OnDutyText onDutyText(const Store& store, Date date);
// writeOnDutyUtf8's pieces joined; and the stored text converted as the command line converted it
// (CR and CR LF to LF), each with the error.
OnDutyText onDutyUtf8(const Store& store, Date date);
OnDutyText convertedOnDutyText(const OnDutyText& stored);
// writeWholeOnDuty's pieces joined, and its error.
OnDutyText wholeOnDuty(const Store& store, Date date, TextEncoding encoding);

}  // namespace rotamint::test
