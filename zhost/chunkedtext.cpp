// Chunked text: waves of chunks formatted on the job system, handed on in chunk order.
#include "chunkedtext.h"

#include <algorithm>
#include <atomic>

#include "redov/core/parallelfor.h"

namespace zhost
{
namespace
{
std::atomic<std::size_t> g_chunkBytes{kDefaultChunkBytes};
} // namespace

std::size_t GetChunkBytes() { return g_chunkBytes.load(std::memory_order_relaxed); }

void SetChunkBytes(std::size_t bytes)
{
  g_chunkBytes.store(bytes > 0 ? bytes : kDefaultChunkBytes, std::memory_order_relaxed);
}

char* ChunkText::Room(std::size_t bytes)
{
  const std::size_t capacity = static_cast<std::size_t>(_bytes.GetCount());
  if (_size + bytes > capacity &&
      _bytes.Resize(redov::Int(std::max(capacity * 2, _size + bytes)), redov::COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED)
        .IsError())
    return nullptr;
  return _bytes.GetFirst() + _size;
}

bool ChunkText::Append(std::string_view text)
{
  char* at = Room(text.size());
  if (!at)
    return false;
  std::copy(text.begin(), text.end(), at);
  Advance(at + text.size());
  return true;
}

redov::Result<void> ChunkedText::Format(redov::Int count, redov::Int itemsPerChunk, const ChunkFormatter& format,
                                        const ChunkProgress& progress)
{
  itemsPerChunk = std::max<redov::Int>(itemsPerChunk, 1);
  const redov::Int chunkCount = (count + itemsPerChunk - 1) / itemsPerChunk;
  constexpr redov::Int wave = kChunksPerWave;
  // Two sets of buffers: one wave is handed on while the next is formatted.
  const redov::Int buffers = 2 * std::min(wave, chunkCount);
  if (_chunks.GetCount() < buffers)
    RETURN_IF_ERROR(_chunks.Resize(buffers));
  redov::BaseArray<redov::Error> failed;
  RETURN_IF_ERROR(failed.Resize(buffers));
  // The chunks [from, to) of the wave before, formatted into their buffers and not yet handed on.
  redov::Int pendingFrom = 0;
  redov::Int pendingTo = 0;
  auto buffer = [](redov::Int chunk) { return (chunk / wave) % 2 * wave + chunk % wave; };
  // Hands the pending chunks to the sink up to the first that failed, whose error it answers.
  auto handOn = [&]() -> redov::Result<void> {
    for (redov::Int chunk = pendingFrom; chunk < pendingTo; ++chunk)
    {
      if (failed[buffer(chunk)])
        return failed[buffer(chunk)];
      RETURN_IF_ERROR(_sink(_chunks[buffer(chunk)].View()));
    }
    return redov::OK;
  };
  for (redov::Int first = 0; first < chunkCount; first += wave)
  {
    const redov::Int end = std::min(chunkCount, first + wave);
    // Index 0 hands the wave before on (one index: the sink sees one call at a time, in order);
    // the others format this wave's chunks, each to its end or its own first error, so the lowest
    // failed chunk is known whatever the order the threads took them in.
    const redov::Result<void> ran = redov::ParallelFor(
      0, end - first + 1,
      [&](redov::Int index) -> redov::Result<void> {
        if (index == 0)
          return handOn();
        const redov::Int chunk = first + index - 1;
        ChunkText& text = _chunks[buffer(chunk)];
        text.Clear();
        failed[buffer(chunk)] = redov::Error();
        const redov::Result<void> formatted =
          format(chunk * itemsPerChunk, std::min(count, (chunk + 1) * itemsPerChunk), text);
        if (formatted.IsError())
          failed[buffer(chunk)] = formatted.GetError();
        return redov::OK;
      },
      redov::PARALLELFOR_DEFAULT_THREADS, 1);
    RETURN_IF_ERROR(ran);
    if (progress && pendingTo > 0)
      progress(std::min(count, pendingTo * itemsPerChunk));
    pendingFrom = first;
    pendingTo = end;
  }
  RETURN_IF_ERROR(handOn());
  if (progress && chunkCount > 0)
    progress(count);
  return redov::OK;
}

} // namespace zhost
