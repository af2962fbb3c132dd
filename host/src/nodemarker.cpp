// Node markers: a fixed host word followed by a process-wide serial number.
#include "veriri/nodemarker.h"

#include <atomic>
#include <cstring>

namespace
{
constexpr UInt64 MARKER_HOST_WORD = 0x5645524952493031ull;
std::atomic<UInt64> g_nextSerial{1};
} // namespace

void NodeMarker::Set(const UChar* bytes, Int32 size)
{
  // A negative size stores an empty marker and one above SIZE is cut to SIZE; bytes past size stay
  // zero from the memset.
  if (size < 0)
    size = 0;
  if (size > SIZE)
    size = SIZE;
  std::memset(_bytes, 0, sizeof(_bytes));
  if (bytes && size > 0)
    std::memcpy(_bytes, bytes, static_cast<std::size_t>(size));
  _size = size;
}

void NodeMarker::MakeNew()
{
  // fetch_add gives each call in the process its own serial, starting at 1; bytes 0 to 7 hold the
  // host word and bytes 8 to 15 the serial, least significant byte first.
  const UInt64 serial = g_nextSerial.fetch_add(1);
  for (Int32 i = 0; i < 8; ++i)
  {
    _bytes[i] = static_cast<UChar>(MARKER_HOST_WORD >> (8 * i));
    _bytes[8 + i] = static_cast<UChar>(serial >> (8 * i));
  }
  _size = SIZE;
}

Bool NodeMarker::IsEqual(const NodeMarker& other) const
{
  // Markers of different sizes never match; only the first _size bytes are compared.
  return _size == other._size && std::memcmp(_bytes, other._bytes, static_cast<std::size_t>(_size)) == 0;
}
