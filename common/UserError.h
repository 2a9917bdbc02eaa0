#pragma once
// The one exception type for errors that the windows report in an error box (a group whose
// cycle length is 0, a member number that is not a number). Its text is Shift_JIS.
#include <stdexcept>
#include <string>

namespace rotamint {

class UserError : public std::runtime_error {
public:
    explicit UserError(std::string cp932Text) : std::runtime_error("rotamint user error"), text_(std::move(cp932Text)) {}
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

}  // namespace rotamint
