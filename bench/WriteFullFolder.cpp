// Writes a full-capacity data folder with the project's own writers, for whole-process timings:
//   rotamint_full_folder /tmp/full        -> /tmp/full/TobanData/{calender,member,toban}.txt
#include <cstdio>
#include <filesystem>

#include "BenchData.h"
#include "CalendarFile.h"
#include "GroupFile.h"
#include "MemberFile.h"
#include "TextFile.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: rotamint_full_folder DIR   (writes DIR/TobanData)\n");
        return 2;
    }
    const std::filesystem::path dir = std::filesystem::path(argv[1]) / "TobanData";
    std::filesystem::create_directories(dir);
    const auto store = rotamint::bench::generatedStore();
    std::string error;
    const bool ok = rotamint::writeFileAtomically(rotamint::calendarFile(dir), rotamint::calendarBytes(*store), error) &&
                    rotamint::writeFileAtomically(rotamint::memberFile(dir), rotamint::memberBytes(*store), error) &&
                    rotamint::writeFileAtomically(rotamint::groupFile(dir),
                                                  rotamint::groupBytes(store->TobTable, store->TobCount), error);
    if (!ok) std::fprintf(stderr, "rotamint_full_folder: %s\n", error.c_str());
    return ok ? 0 : 1;
}
