// Document files on disk: saved through a temporary file that replaces the old file whole, loaded whole.
#include "veriri/documentfile.h"

#include <string_view>

#include "redov/core/alloc.h"
#include "redov/core/replacingfile.h"

namespace
{
// The error with the file's path in front of its message, of the same class; an out-of-memory error
// made without a message (there was no memory for one) says "not enough memory to " doing.
redov::Error WithPath(const redov::Error& error, const String& path, const char* doing)
{
  const Bool wordless = error.GetMessage().empty() && error.Is(redov::ERROR_TYPE::OUT_OF_MEMORY);
  const String message = wordless ? String("not enough memory to ") + doing : error.GetMessage();
  return redov::Error(error.GetType(), path + ": " + message, error.GetFile(), error.GetLine());
}
} // namespace

redov::Result<void> SaveDocument(const BaseDocument& doc, const String& path)
{
  FileStream stream;
  redov::Result<void> written = WriteDocument(doc, stream);
  if (written.IsError())
    return WithPath(written.GetError(), path, "write the document");
  // The old file is replaced only by a complete new one, written under a unique temporary name.
  redov::ReplacingFile file;
  RETURN_IF_ERROR(file.Open(path));
  RETURN_IF_ERROR(file.Write(std::string_view(reinterpret_cast<const char*>(stream.GetBytes()),
                                              static_cast<std::size_t>(stream.GetSize()))));
  return file.Commit();
}

redov::Result<BaseDocument*> LoadDocument(const String& path)
{
  FileStream stream;
  const redov::Int failedBefore = redov::GetFailedAllocCount();
  if (!stream.ReadFromFile(path))
  {
    // An allocation failed while the bytes were taken in: memory ran out, the file is not at fault.
    if (redov::GetFailedAllocCount() != failedBefore)
      return redov::OutOfMemoryError(redov::FormatString("@: not enough memory to read the file", path));
    return redov::IllegalArgumentError(redov::FormatString("@: cannot read the file", path));
  }
  redov::Result<BaseDocument*> doc = ReadDocument(stream);
  if (doc.IsError())
    return WithPath(doc.GetError(), path, "read the document");
  return doc;
}
