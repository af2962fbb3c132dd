// Read hints: a loop asks for the scattered data of the elements a little ahead of the current one,
// so that the memory system delivers it while the current one is worked on. Hints never fault and
// change nothing.
#pragma once

#include <cstddef>

namespace redov
{

// Hint that the line holding address will be read soon.
inline void PrefetchRead(const void* address) { __builtin_prefetch(address, 0, 3); }

// Hint that the bytes [first, first + bytes) will be read soon: the lines of their first and last
// byte, which covers a value of up to two lines however it straddles them; bytes must be at least 1.
inline void PrefetchBytes(const void* first, std::size_t bytes)
{
  const char* at = static_cast<const char*>(first);
  PrefetchRead(at);
  PrefetchRead(at + bytes - 1);
}

} // namespace redov
