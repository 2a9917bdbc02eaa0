/*
 * Builds the on-duty lines as whole strings for tests to compare: one function formats view rows
 * itself, the others join what the store's streaming writers hand to a callback.
 */
#include "DutyLines.h"

#include "text/Codec.h"

#include <string_view>

namespace rotamint::test {

std::string dutyViewText(const std::vector<DutyViewRow>& rows) {
    std::string out;
    for (const DutyViewRow& row : rows) {
        out += row.title;
        out += '\t';
        out += row.duty;
        out += '\t';
        out += dutyTeamText(row);
        // A row without members ends right after the team text, with no trailing TAB.
        for (const std::string& name : row.memberNames) {
            out += '\t';
            out += name;
        }
        out += '\n';
    }
    return out;
}

OnDutyText onDutyText(const Store& store, Date date) {
    OnDutyText result;
    // Pieces are appended as they arrive, so text handed over before an error stays in the result
    // beside it.
    result.error = writeOnDutyText(store, date, [&](std::string_view piece) { result.text += piece; });
    return result;
}

OnDutyText onDutyUtf8(const Store& store, Date date) {
    OnDutyText result;
    result.error = writeOnDutyUtf8(store, date, [&](std::string_view piece) { result.text += piece; });
    return result;
}

OnDutyText wholeOnDuty(const Store& store, Date date, TextEncoding encoding) {
    OnDutyText result;
    result.error = writeWholeOnDuty(store, date, encoding, [&](std::string_view piece) { result.text += piece; });
    return result;
}

OnDutyText convertedOnDutyText(const OnDutyText& stored) {
    OnDutyText result{{}, stored.error};
    // Converting the joined text rather than each piece keeps a two-byte character whole even if
    // two pieces split it.
    toUtf8Stream(stored.text, [&](std::string_view piece) { result.text += piece; }, true);
    return result;
}

}  // namespace rotamint::test
