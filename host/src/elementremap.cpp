// Element moves for count changes.
#include "elementremap.h"

#include <algorithm>
#include <cstring>

#include "redov/core/parallelfor.h"
#include "veriri/baseselect.h"

namespace
{
// Bytes per piece of a parallel clear or copy; smaller blocks are done on the calling thread.
constexpr std::size_t kPieceBytes = std::size_t(1) << 20;

// Runs work(offset, length) over pieces of kPieceBytes covering bytes, in parallel.
template <typename WORK>
void ForEachPiece(std::size_t bytes, WORK&& work)
{
  // A block of at most one piece runs on the calling thread, with no ParallelFor job.
  if (bytes <= kPieceBytes)
  {
    work(std::size_t(0), bytes);
    return;
  }
  // Rounds up, so 2.5 MiB gives three pieces; the std::min below trims the last piece to the
  // remaining 0.5 MiB.
  const redov::Int pieces = static_cast<redov::Int>((bytes + kPieceBytes - 1) / kPieceBytes);
  static_cast<void>(redov::ParallelFor(
    0, pieces,
    [&](redov::Int piece) -> redov::Result<void> {
      const std::size_t offset = static_cast<std::size_t>(piece) * kPieceBytes;
      work(offset, std::min(kPieceBytes, bytes - offset));
      return redov::OK;
    },
    redov::PARALLELFOR_DEFAULT_THREADS, 1));
}
} // namespace

void ClearBytes(void* dest, std::size_t bytes)
{
  UChar* target = static_cast<UChar*>(dest);
  ForEachPiece(bytes, [&](std::size_t offset, std::size_t length) { std::memset(target + offset, 0, length); });
}

void CopyBytes(void* dest, const void* source, std::size_t bytes)
{
  UChar* target = static_cast<UChar*>(dest);
  const UChar* from = static_cast<const UChar*>(source);
  ForEachPiece(bytes,
               [&](std::size_t offset, std::size_t length) { std::memcpy(target + offset, from + offset, length); });
}

void MoveElements(const void* data, Int32 count, Int32 elementSize, const VariableChanged& change, void* dest)
{
  if (!data)
    return;
  const UChar* source = static_cast<const UChar*>(data);
  UChar* target = static_cast<UChar*>(dest);
  if (!change.map)
  {
    // Elements keep their places: one block copy of those that fit.
    const std::size_t kept = static_cast<std::size_t>(std::max(0, std::min(count, change.newCount)));
    CopyBytes(target, source, kept * static_cast<std::size_t>(elementSize));
    return;
  }
  // The map is indexed by old element, so only the first min(count, oldCount) entries are read.
  const Int32 oldCount = std::min(count, change.oldCount);
  for (Int32 i = 0; i < oldCount; ++i)
  {
    const Int32 index = change.map[i];
    // Targets of -1 or at or beyond newCount are dropped; when two old elements map to one index,
    // the later one wins because copies run in order.
    if (index < 0 || index >= change.newCount)
      continue;
    std::memcpy(target + static_cast<std::size_t>(index) * elementSize,
                source + static_cast<std::size_t>(i) * elementSize, static_cast<std::size_t>(elementSize));
  }
}

void* RemapElementBlock(const void* data, Int32 count, Int32 elementSize, const VariableChanged& change, Bool& ok)
{
  ok = true;
  // A newCount of zero or less returns null with ok still true, which tells it apart from running
  // out of memory.
  if (change.newCount <= 0)
    return nullptr;
  const std::size_t bytes = static_cast<std::size_t>(change.newCount) * static_cast<std::size_t>(elementSize);
  void* block = redov::AllocClearedMemory(bytes);
  if (!block)
  {
    ok = false;
    return nullptr;
  }
  // The block is allocated cleared, so any slot that no element is moved into stays zero.
  MoveElements(data, count, elementSize, change, block);
  return block;
}

Bool RemapSelection(BaseSelect& select, const VariableChanged& change, Int32 groupSize)
{
  if (change.map)
    return select.Remap(change.map, change.oldCount, groupSize);
  // For example, 10 polygons with four edge indices each keep indices below 40.
  select.Clip(change.newCount * groupSize);
  return true;
}
