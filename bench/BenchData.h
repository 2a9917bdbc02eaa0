#pragma once
// Stores for the benchmarks and the equivalence tests, built in memory.
#include <cstdint>
#include <memory>
#include <random>

#include "files/Store.h"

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

// A small store with everything the rules allow, odd cases included: empty or gapped
// calendars, holiday marks of 2, starts before and after the calendar, negative and zero
// intervals, unknown units, rows without duty names, member numbers outside the table, repeated
// numbers, empty items and, rarely, items that are not numbers.
std::unique_ptr<Store> randomStore(std::mt19937& rng);

// A date near the loaded calendar of the store (up to `margin` days outside it).
Date randomDateNear(const Store& store, std::mt19937& rng, int margin = 40);

}  // namespace rotamint::bench
