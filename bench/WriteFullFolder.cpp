// Writes a full-capacity data folder with the project's own writers, for whole-process timings:
//   rotamint_full_folder /tmp/full        -> /tmp/full/TobanData/{calender,member,toban}.txt
//   ROTAMINT_BENCH_SUBSTITUTES=10000 rotamint_full_folder /tmp/fullsub    -> also daiko.txt
#include <cstdio>
#include <filesystem>

#include "BenchData.h"
#include "files/CalendarFile.h"
#include "files/GroupFile.h"
#include "files/MemberFile.h"
#include "files/SubstituteFile.h"
#include "rotation/Rotation.h"
#include "text/TextFile.h"

int main(int argc, char** argv) {
    using namespace rotamint;
    if (argc != 2) {
        std::fprintf(stderr, "usage: rotamint_full_folder DIR   (writes DIR/TobanData)\n");
        return 2;
    }
    const std::filesystem::path dir = std::filesystem::path(argv[1]) / "TobanData";
    std::filesystem::create_directories(dir);
    const auto store = bench::generatedStore();
    // A group that skips holidays must not start on one (a save refuses it), so that resave can
    // be measured on the folder: such starts move to the next working day.
    const RotationIndex cal(*store);
    for (int g = 0; g < store->TobCount; ++g) {
        TobData& group = store->TobTable[static_cast<size_t>(g)];
        if (group.CycleUnit != kUnitDays || group.HolidayRule != 1) continue;
        while (cal.isLoaded(group.StartDate) &&
               store->CalTable[static_cast<size_t>(cal.position(group.StartDate))].Holiday == 1)
            group.StartDate = group.StartDate.addDays(1);
    }
    std::string error;
    bool ok = writeFileAtomically(calendarFile(dir), calendarBytes(*store), error) &&
                    writeFileAtomically(memberFile(dir), memberBytes(*store), error) &&
                    writeFileAtomically(groupFile(dir), groupBytes(store->TobTable, store->TobCount), error);
    if (const int n = bench::substitutesFromEnvironment(); ok && n > 0) {
        bench::addSubstitutes(*store, n);
        ok = writeFileAtomically(substituteFile(dir), substituteBytes(store->Subs), error);
    }
    if (!ok) std::fprintf(stderr, "rotamint_full_folder: %s\n", error.c_str());
    return ok ? 0 : 1;
}
