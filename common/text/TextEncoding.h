#pragma once
// The encoding an output text is written in.

namespace rotamint {

// The stored Shift_JIS bytes, or UTF-8 (the Shift_JIS text converted by the codec).
enum class TextEncoding { Cp932, Utf8 };

}  // namespace rotamint
