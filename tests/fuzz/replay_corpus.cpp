// Replays the kept fuzz corpus through the same properties the fuzzers check, so that a fault
// found once stays fixed in every build. Each folder under the corpus is named after a target.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "FuzzTargets.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
        return 2;
    }
    const std::map<std::string, void (*)(std::string_view)> targets = {
        {"calendar", rotamint::fuzz::calendarInput},
        {"members", rotamint::fuzz::memberInput},
        {"groups", rotamint::fuzz::groupInput},
        {"folder", rotamint::fuzz::folderInput},
        {"record", rotamint::fuzz::recordInput},
        {"substitutes", rotamint::fuzz::substituteInput},
    };
    int inputs = 0;
    for (const auto& [name, run] : targets) {
        const auto dir = std::filesystem::path(argv[1]) / name;
        if (!std::filesystem::is_directory(dir)) {
            std::fprintf(stderr, "missing corpus folder %s\n", dir.c_str());
            return 1;
        }
        std::vector<std::filesystem::path> files;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.is_regular_file()) files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (const auto& f : files) {
            std::ifstream in(f, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            run(bytes);  // aborts, naming the property, when one breaks
            ++inputs;
        }
    }
    std::printf("%d corpus inputs replayed\n", inputs);
    return 0;
}
