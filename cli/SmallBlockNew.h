// rotamint-cli's global operator new and delete: small blocks from one SmallBlocks pool on the
// program's first thread, everything else (larger or aligned requests, other threads, the time
// before the start) from malloc. Linked into the program alone, never into a library: a
// replacement belongs to a program. Under the sanitizers the standard operators stay, so that
// every block is checked.
#pragma once

namespace rotamint::cli {

// Whether this build replaces the operators (false under the address or thread sanitizer).
bool smallBlocksReplaceNew() noexcept;
// From here on, small blocks requested on the calling thread come from the pool; the first
// piece is taken where the heap stands now. Without the replacement it does nothing.
void startSmallBlocks() noexcept;
// Whether p is a block of the pool (false without the replacement).
bool isSmallBlock(const void* p) noexcept;

}  // namespace rotamint::cli
