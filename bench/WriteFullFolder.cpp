// Writes a full-capacity data folder with the project's own writers, for whole-process timings:
//   rotamint_full_folder /tmp/full        -> /tmp/full/TobanData/{calender,member,toban}.txt
//   ROTAMINT_BENCH_SUBSTITUTES=10000 rotamint_full_folder /tmp/fullsub    -> also daiko.txt
#include <cstdio>
#include <filesystem>
#include <string>

#include "BenchData.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: rotamint_full_folder DIR   (writes DIR/TobanData)\n");
        return 2;
    }
    const std::filesystem::path dir = std::filesystem::path(argv[1]) / "TobanData";
    std::filesystem::create_directories(dir);
    std::string error;
    if (rotamint::bench::writeFullFolder(dir, error)) return 0;
    std::fprintf(stderr, "rotamint_full_folder: %s\n", error.c_str());
    return 1;
}
