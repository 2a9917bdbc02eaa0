#pragma once
// Golden files: each folder <root>/golden/<case>/ holds a data folder TobanData/, a list of the
// exports to make (one a line; blank lines and '#' lines skipped; "now YYYY/MM/DD hh:mm:ss" sets
// the export time for the lines after it) and expected/<name>, the text each export must give
// byte for byte.
//
// After a deliberate change of the texts, run the tests with ROTAMINT_UPDATE_GOLDEN=1 to write
// the actual texts over the expected files, then read the diff before committing it.
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "calendar/Clock.h"

namespace rotamint::test {

// The case folders under root/golden that hold listName, sorted by name.
std::vector<std::filesystem::path> goldenCases(const std::filesystem::path& root, const char* listName);

// Reads a case's list and hands each export line to onExport: its first word, the stream of the
// words after it, the line, and the time of the last "now" line. Returns how many lines it
// handed; a test failure for a bad "now" or an export before any.
int forEachExport(const std::filesystem::path& list,
                  const std::function<void(const std::string& kind, std::istringstream& words,
                                           const std::string& line, const DateTime& now)>& onExport);

// Compares actual with the expected file (a test failure saying where they first part), or
// writes it over the file when ROTAMINT_UPDATE_GOLDEN is set.
void expectGolden(const std::filesystem::path& expectedFile, const std::string& actual);

}  // namespace rotamint::test
