#pragma once
// The one exception type for errors that the windows report in a box (a group whose cycle
// length is 0, a member number that is not a number: error boxes; a date the user must change:
// a warning). Its text is Shift_JIS.
#include <stdexcept>
#include <string>

namespace rotamint {

class UserError : public std::runtime_error {
public:
    enum class Kind { Error, Warning };
    explicit UserError(std::string cp932Text, Kind kind = Kind::Error)
        : std::runtime_error("rotamint user error"), text_(std::move(cp932Text)), kind_(kind) {}
    const std::string& text() const { return text_; }
    Kind kind() const { return kind_; }

private:
    std::string text_;
    Kind kind_;
};

}  // namespace rotamint
