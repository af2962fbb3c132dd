// Text made in chunks on the job system and handed on in order.
//
// A long text of many independent items (the lines of a file) is cut into chunks of a fixed number
// of items; a wave of chunks is formatted at once on the platform's parallel loops, each chunk into
// a buffer of its own, while the wave before goes to the sink, in item order (writing a file
// overlaps with formatting the next wave). The chunks and so the text depend only on the items,
// never on the thread count. The buffers (two waves' worth, a wave kChunksPerWave chunks of about
// GetChunkBytes() of text each) are kept from wave to wave and from one piece of text to the next,
// so their memory is touched once.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "redov/core/basearray.h"
#include "redov/core/result.h"
#include "redov/core/types.h"

namespace zhost
{

// Text under construction in one chunk: room is asked for before each item is written.
class ChunkText
{
public:
  // Room for at least bytes more characters: where they go (valid until the next Room), or null
  // when memory runs out.
  char* Room(std::size_t bytes);
  // Ends the text written at Room's answer at end.
  void Advance(char* end) { _size = static_cast<std::size_t>(end - _bytes.GetFirst()); }
  // Appends text; false when memory runs out.
  bool Append(std::string_view text);
  // The text so far.
  std::string_view View() const { return std::string_view(_bytes.GetFirst(), _size); }
  // Empties the text, keeping its memory.
  void Clear() { _size = 0; }

private:
  redov::BaseArray<char> _bytes;
  std::size_t _size = 0;
};

// Formats the items [from, to) into text; fails with the first item's error in item order.
using ChunkFormatter = std::function<redov::Result<void>(redov::Int from, redov::Int to, ChunkText& text)>;
// Receives the text in order.
using TextSink = std::function<redov::Result<void>(std::string_view text)>;
// Called on the caller's thread after each wave with the items handed on so far.
using ChunkProgress = std::function<void(redov::Int done)>;

// Formats pieces of text in parallel chunks and hands them to a sink in order.
class ChunkedText
{
public:
  explicit ChunkedText(TextSink sink) : _sink(std::move(sink)) {}

  // Formats count items, itemsPerChunk (at least 1) to a chunk, and hands the text to the sink in
  // item order (the sink is called on any of the loop's threads, one call at a time). Fails with the
  // error of the lowest chunk that failed (before any of its text or the text after it reaches the
  // sink), with the sink's error, or when memory runs out.
  redov::Result<void> Format(redov::Int count, redov::Int itemsPerChunk, const ChunkFormatter& format,
                             const ChunkProgress& progress = {});

private:
  TextSink _sink;
  redov::BaseArray<ChunkText> _chunks;
};

// Chunks formatted at once: a wave.
inline constexpr redov::Int kChunksPerWave = 16;
// Text of one chunk by default: big enough that a chunk's fixed costs vanish, small enough that the
// chunks of a large file spread evenly over the threads.
inline constexpr std::size_t kDefaultChunkBytes = std::size_t(1) << 20;

// Text of one chunk, for writers choosing itemsPerChunk from their items' sizes and for the OBJ
// reader's chunks of whole lines.
std::size_t GetChunkBytes();

// Test switch: the text of one chunk from now on (0: the default), so that a small text spans
// many chunks and waves.
void SetChunkBytes(std::size_t bytes);

// Sets the text of one chunk for its lifetime, then the default again.
struct ChunkBytesScope
{
  explicit ChunkBytesScope(std::size_t bytes) { SetChunkBytes(bytes); }
  ~ChunkBytesScope() { SetChunkBytes(0); }
  ChunkBytesScope(const ChunkBytesScope&) = delete;
  ChunkBytesScope& operator=(const ChunkBytesScope&) = delete;
};

} // namespace zhost
