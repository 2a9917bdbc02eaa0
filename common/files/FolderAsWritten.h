#pragma once
// Whether writing a loaded store back would change any byte of its folder: a resave of a folder
// already in its written form then writes nothing, sparing the temporaries, the flushes to disk
// and the renames, and leaving each file's identity and time as they were.
//
//   if (folderAsWritten(store, dir)) return ok;                  // every file as it would be written
//   r = MemSaveWithSubstitutesConsented(store, dir, consent);    // otherwise the saves, unchanged
//
// All or nothing: true only when every file the saves would write (member.txt, toban.txt,
// calender.txt, and daiko.txt when the folder has it) holds exactly their bytes; one file that
// would change, and the caller writes them all, through the saves and their checks, as before.
#include <filesystem>

#include "store/Store.h"

namespace rotamint {

// True when the member save (with the substitutes in its commit) and the calendar save would
// write exactly the bytes that each file held at the load, and nothing since says otherwise.
// The written bytes are those of the same piece writers the saves use, made from the groups as
// the member save renumbers them; their size and content hash are compared with the load's
// stamps. False (the saves decide, with their messages) whenever a save might do anything but
// write those same bytes: a load that did not keep everything or took no hash, a member edit
// waiting to be saved, substitutes not loaded, groups that fail the save's validation, a commit
// record in the folder, or a file whose size or time differs from its stamp now.
bool folderAsWritten(const Store& store, const std::filesystem::path& dataDir);

}  // namespace rotamint
