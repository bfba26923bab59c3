#pragma once

#include <cstddef>
#include <string_view>

namespace chf::fuzz {

struct WalkResult {
    bool opened = false; // the file header was accepted
    size_t chunks = 0;   // chunks visited at every depth
    size_t refusals = 0; // CChunkError caught during the walk
};

// Opens bytes as a chunk file in memory and walks every chunk recursively
// (each payload is read whole, read as texts, and walked as nested chunks).
// Malformed input ends in CChunkError, caught and counted; a broken library
// invariant throws std::logic_error.
WalkResult walkChunkFile(std::string_view bytes);

// Grows the chunk reached by following first chunks (up to four levels) by
// three bytes at its end, checks that exactly those bytes and every enclosing
// length changed, then removes them again and checks the original bytes come
// back. Inputs that do not open are ignored. Throws std::logic_error on a
// mismatch.
void checkGrowAndShrink(std::string_view bytes);

} // namespace chf::fuzz
