#pragma once
// rotamint-cli ics: the command around the core's iCalendar writer (ics/IcsWriter.h).
#include "ics/IcsWriter.h"

namespace rotamint::cli {

using rotamint::appendIcs;
using rotamint::appendIcsEvents;
using rotamint::icsEvent;
using rotamint::IcsEvent;
using rotamint::IcalUnavailable;
using rotamint::IcsPaths;
using rotamint::IcsRequest;
using rotamint::loadIcal;
using rotamint::utcNow;

}  // namespace rotamint::cli
