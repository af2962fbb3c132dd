// Fuzzes document loading: arbitrary bytes either fail with an error (leaving nothing
// allocated) or give a document whose stored form reads back to the same document, so that
// writing it, reading that and writing again gives the same bytes.
#include "veriri/documentfile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
// Stops the run when an expectation does not hold.
void Check(Bool condition)
{
  if (!condition)
    std::abort();
}

// The stored form of doc; aborts when it cannot be written.
void WriteOrAbort(const BaseDocument& doc, FileStream& stream) { Check(WriteDocument(doc, stream).IsOk()); }
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  FileStream input;
  Check(input.SetBytes(data, static_cast<Int64>(size)));
  redov::Result<BaseDocument*> read = ReadDocument(input);
  if (read.IsError())
  {
    Check(!read.GetError().GetMessage().empty());
    return 0;
  }
  BaseDocument* doc = read.GetValue();
  FileStream first;
  WriteOrAbort(*doc, first);
  BaseDocument::Free(doc);
  redov::Result<BaseDocument*> reread = ReadDocument(first);
  Check(reread.IsOk());
  FileStream second;
  WriteOrAbort(*reread.GetValue(), second);
  BaseDocument::Free(reread.GetValue());
  Check(first.GetSize() == second.GetSize());
  Check(std::memcmp(first.GetBytes(), second.GetBytes(), static_cast<std::size_t>(first.GetSize())) == 0);
  return 0;
}
