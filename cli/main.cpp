// rotamint-cli: the data stores, the rotation and the exports from a terminal.
#include <malloc.h>
#include <sys/mman.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <iostream>
#include <string_view>

#include "CliContext.h"
#include "Commands.h"
#include "SmallBlockNew.h"
#include "text/Codec.h"

using namespace rotamint::cli;

namespace {

// The commands that read the folder and never save it (a load for them takes no hash of the
// files, see rotamint::StampHash). A command not named here loads as a save needs; one named
// here by mistake could not save anyway: its save would be refused as others' change.
bool onlyReads(const CLI::App& app) {
    static constexpr std::string_view kReaders[] = {"on-duty", "duty-table", "personal-table", "dump", "check",
                                                    "tally",   "ics",        "month-table",    "remind", "sub list"};
    std::string name;
    for (const CLI::App* sub = &app; sub;) {
        const auto parsed = sub->get_subcommands();
        sub = parsed.empty() ? nullptr : parsed.front();
        if (sub) name += (name.empty() ? "" : " ") + sub->get_name();
    }
    return std::find(std::begin(kReaders), std::end(kReaders), name) != std::end(kReaders);
}

// Every command loads the three files into the store, which touches a few MB of fresh heap.
// The first touch of each fresh 4 KiB page costs far more than its use (a fault, and on virtual
// machines the host's own mapping too): at full capacity that was a third of a command's time.
// The heap's first 16 MB are therefore offered to the kernel for 2 MiB pages, which come one
// fault per 2 MiB as they are first touched; freed, the block stays in the heap (see the trim
// threshold) for the store and the buffers. Where the kernel gives no such pages (or the advice
// is not known), the heap works as before.
void preferLargePages() {
    constexpr uintptr_t kLarge = 2u << 20;
    constexpr size_t kBytes = 16u << 20;
    auto* p = static_cast<char*>(std::malloc(kBytes));
    if (!p) return;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(p) + kLarge - 1) & ~(kLarge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + kBytes) & ~(kLarge - 1);
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    std::free(p);
    // What the program allocates from here on starts at the boundary: the heap below it comes
    // 4 KiB at a time, and the store (1.2 MB) lands there on most runs (the heap's start is
    // random). The block that fills the room up to the boundary is never touched, so it costs
    // nothing; the store, the member lists and the file buffer after it fit in one large page.
    if (const auto room = begin - reinterpret_cast<uintptr_t>(p); room > 64) {
        [[maybe_unused]] static void* volatile filler = nullptr;
        filler = std::malloc(room - 8);  // the next block's header just below the boundary
    }
}

}  // namespace

int main(int argc, char** argv) {
    // A command reads, builds and frees buffers of up to a few MB once each. Served from the heap
    // and kept there, a freed buffer's pages are reused by the next one; the default hands each
    // large block to the system and back, and every fresh page costs a fault.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    CLI::App app{"Rotamint command line: inspect, check and export duty rotations", "rotamint-cli"};
    app.require_subcommand(1);
    Context ctx;
    ctx.out = &std::cout;
    ctx.err = &std::cerr;
    std::string data = "TobanData", encoding = "utf-8";
    app.add_option("--data", data, "the data folder (holding calender.txt, member.txt, toban.txt)");
    app.add_option("--encoding", encoding, "encoding of what is printed")->check(CLI::IsMember({"utf-8", "cp932"}));

    CommandSlot command;
    addCommandsFor(app, command, argc, argv);

    // A word where the command belongs that names no command: say so, and list the commands
    // (the parser's own message speaks of unexpected arguments).
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--data" || a == "--encoding") {
            ++i;
            continue;
        }
        if (a.starts_with("-")) continue;
        const auto known = app.get_subcommands([&](const CLI::App* sub) { return sub->check_name(a); });
        if (!known.empty()) {
            // The same for a command made of commands (sub list, sub add...): the word after it.
            const CLI::App* group = known.front();
            const auto parts = group->get_subcommands([](const CLI::App*) { return true; });
            if (parts.empty()) break;
            int j = i + 1;
            while (j < argc && argv[j][0] == '-' && std::string_view(argv[j]) != "-h" && std::string_view(argv[j]) != "--help") ++j;
            if (j < argc && argv[j][0] == '-') break;  // help: the parser's own
            if (j < argc && !group->get_subcommands([&](const CLI::App* p) { return p->check_name(argv[j]); }).empty()) break;
            std::cerr << "rotamint-cli: " << (j < argc ? group->get_name() + ": unknown command: " + argv[j]
                                                       : group->get_name() + " needs one of its commands")
                      << "\n" << group->get_name() << " commands:";
            for (const CLI::App* p : parts) std::cerr << ' ' << p->get_name();
            std::cerr << '\n';
            return kUsage;
        }
        std::cerr << "rotamint-cli: unknown command: " << a << "\ncommands:";
        for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; }))
            std::cerr << ' ' << sub->get_name();
        std::cerr << '\n';
        return kUsage;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "rotamint-cli: " << e.what() << '\n';
        return kUsage;
    }
    ctx.data = data;
    ctx.cp932 = encoding == "cp932";
    if (std::string reason; !rotamint::cp932Available(reason)) {
        std::cerr << rotamint::cp932MissingText(reason);
        return 1;
    }
    // Only a command that runs pays for the large pages: the command tree, help and usage
    // errors stay in the few small pages below.
    preferLargePages();
    // The small blocks (ten thousand member lists among them) from here on come from pieces
    // that start at the large page's boundary, beside the store.
    startSmallBlocks();
    ctx.store = std::make_unique_for_overwrite<rotamint::Store>();
    if (onlyReads(app)) ctx.stamps = rotamint::StampHash::Skipped;
    try {
        const int result = command(ctx);
        // The process ends here: the store's thousands of strings are left to the system instead
        // of being freed one by one, kept reachable so that leak checkers stay quiet. volatile:
        // the compiler would drop a pointer that is never read, and the store would be lost.
        [[maybe_unused]] static rotamint::Store* volatile kept = nullptr;
        kept = ctx.store.release();
        return result;
    } catch (const UsageError& e) {
        std::cerr << "rotamint-cli: " << e.text << '\n';
        return kUsage;
    }
}
