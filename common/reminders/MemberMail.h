#pragma once
// The office's list of the members' mail addresses: a CSV of name,address, one member a line.
// Names are matched as the editors match them (spaces of either width ignored); a first line
// whose second field is no address is a heading. UTF-8 (with or without a BOM), or Shift_JIS as
// a spreadsheet saves it.
//
//   const MemberMail mail = readMemberMail(store, bytes);
//   if (auto it = mail.address.find(number); it != mail.address.end()) send(it->second);
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "store/Store.h"

namespace rotamint {

struct MemberMail {
    std::map<int64_t, std::string> address;  // by 1-based member number
    std::vector<std::string> warnings;       // UTF-8: "3行目: …" for a line that was not used
};

MemberMail readMemberMail(const Store& store, std::string_view csvBytes);

// The fields of one CSV line: commas split, a field in double quotes may hold commas and "" for
// a quote; spaces around a field are dropped.
std::vector<std::string> csvFields(std::string_view line);

}  // namespace rotamint
