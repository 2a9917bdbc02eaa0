#pragma once
// Stores for the benchmarks and the equivalence tests, built in memory.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "store/Store.h"

namespace rotamint::bench {

struct Shape {
    int groups = 99;
    int rows = 99;           // every row has a duty name
    int members = 1000;
    int calendarDays = 15000;
    int teamSize = 10;
};

// The first day of the generated calendars: 1990-01-01.
Date firstCalendarDay();

// A store filled to the given shape (full capacity by default): weekends and about fifteen other
// days a year are holidays; the groups mix the day unit with and without holidays skipped and the
// month unit, with cycles of 1 to 7 and starts spread over the first eight years.
std::unique_ptr<Store> generatedStore(const Shape& shape = {}, uint32_t seed = 1);

// Adds `count` substitutes to a generated store: one to three days each over 2029 and 2030 (where
// the benchmarks' day, 2030-06-03, lies), members and groups at random; about 27 meet any
// one day. The folder then holds daiko.txt (present).
void addSubstitutes(Store& store, int count, uint32_t seed = 11);
// The count asked for by ROTAMINT_BENCH_SUBSTITUTES (0 without it), so that a window benchmark
// runs with substitutes in a process of its own.
int substitutesFromEnvironment();

// The full-capacity store written into dataDir with the project's own writers, as a user's folder
// (calender.txt, member.txt, toban.txt, and daiko.txt with substitutesFromEnvironment() entries
// when that is above 0). A group that skips holidays starts on a working day, so that the folder
// can be saved again as it is. False with the write's error.
bool writeFullFolder(const std::filesystem::path& dataDir, std::string& error);

// A small store with everything the rules allow, odd cases included: empty or gapped
// calendars, holiday marks of 2, starts before and after the calendar, negative and zero
// intervals, unknown units, rows without duty names, member numbers outside the table, repeated
// numbers, empty items and, rarely, items that are not numbers.
std::unique_ptr<Store> randomStore(std::mt19937& rng);

// A date near the loaded calendar of the store (up to `margin` days outside it).
Date randomDateNear(const Store& store, std::mt19937& rng, int margin = 40);

}  // namespace rotamint::bench
