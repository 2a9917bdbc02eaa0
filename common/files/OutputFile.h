#pragma once
// Writing a file whose name the user typed (an export's -o): whatever sits at that path, the
// result is what the user meant, and never a loss.
//   "-", or the path of standard output itself   written to standard output
//   a character device (a terminal, /dev/null)   written straight through; the device stays
//   a FIFO                                       written straight through (blocks until read)
//   nothing yet, or a regular file               written whole, atomically (AtomicWrite): the
//                                                replaced file's mode and owner are kept
//   a folder, a socket, a block device            refused
//   a file the data folder owns                  refused: the four data files and the commit
//                                                record (by identity: links and other spellings
//                                                of the path count too), and in the data folder
//                                                any name of those or of a save's temporary
//   a regular file this user may not write       refused, rather than replaced by a rename the
//                                                folder happens to allow
//
//   std::string error;
//   if (!writeOutputFile(path, text, ctx.data, error))
//       std::cerr << "cannot write " << path << ": " << error << '\n';
#include <filesystem>
#include <string>
#include <string_view>

namespace rotamint {

// Writes bytes to target by the rules above. false with the reason in error (one English
// sentence, ASCII apart from the path or the system's text, which a caller prints as it is);
// a refused target is left untouched. Writes to standard output go straight to its descriptor:
// callers flush their own buffered standard output first.
bool writeOutputFile(const std::filesystem::path& target, std::string_view bytes,
                     const std::filesystem::path& dataFolder, std::string& error);

}  // namespace rotamint
