#pragma once
// Tells a main window whether another main window has the same data folder open, so that the
// second one can say so before two people edit one folder unawares.
//
//   OpenFolderMark mark(DataFolder());   // kept for the window's whole life
//   if (mark.state() == OpenFolderMark::State::OpenElsewhere) tell the user, then go on
//
// The mark is a lock (flock, never waiting) on a descriptor of the folder itself, not a file:
// every window holds it shared and first asks for it alone, which fails while any other window
// holds it. The kernel drops it when the process ends, however it ends, so a crash never leaves
// a false alarm, and nothing is written into the folder. Only the main window takes it; the CLI and
// the viewer never do, so nothing ever waits for it or is refused by it. Where the folder's file
// system has no such locks (some network shares), the state is Unknown and nothing is said.
#include <filesystem>

namespace rotamint {

class OpenFolderMark {
public:
    enum class State {
        Alone,          // this process holds the mark
        OpenElsewhere,  // another window (of any process on this machine) holds it
        Unknown,        // the folder cannot be opened, or its file system does not lock
    };
    explicit OpenFolderMark(const std::filesystem::path& dataDir);
    ~OpenFolderMark();
    OpenFolderMark(const OpenFolderMark&) = delete;
    OpenFolderMark& operator=(const OpenFolderMark&) = delete;

    State state() const { return state_; }

private:
    int fd_ = -1;
    State state_ = State::Unknown;
};

}  // namespace rotamint
