#pragma once
// What a reader or writer reports. The window turns it into the wait cursor, a box, LoadFailed
// and the change markers; the readers and writers themselves show nothing.
#include <string>

namespace rotamint {

struct StoreResult {
    enum class Kind { Ok, Invalid, Failed };
    Kind kind = Kind::Ok;
    // The box text, Shift_JIS bytes: the store's message, and for a failed save a CR and the
    // failure's description in square brackets; for Invalid the validation box's text.
    std::string message;

    bool ok() const { return kind == Kind::Ok; }
    static StoreResult success() { return {}; }
    static StoreResult failed(std::string text) { return {Kind::Failed, std::move(text)}; }
    static StoreResult invalid(std::string text) { return {Kind::Invalid, std::move(text)}; }
};

}  // namespace rotamint
