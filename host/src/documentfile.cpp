// Document files on disk: saved through a temporary file that replaces the old file whole, loaded whole.
#include "veriri/documentfile.h"

#include <string_view>

#include "redov/core/replacingfile.h"

namespace
{
// The error with the file's path in front of its message, of the same class.
redov::Error WithPath(const redov::Error& error, const String& path)
{
  return redov::Error(error.GetType(), path + ": " + error.GetMessage(), error.GetFile(), error.GetLine());
}
} // namespace

redov::Result<void> SaveDocument(const BaseDocument& doc, const String& path)
{
  FileStream stream;
  redov::Result<void> written = WriteDocument(doc, stream);
  if (written.IsError())
    return WithPath(written.GetError(), path);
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
  if (!stream.ReadFromFile(path))
    return redov::IllegalArgumentError(redov::FormatString("@: cannot read the file", path));
  redov::Result<BaseDocument*> doc = ReadDocument(stream);
  if (doc.IsError())
    return WithPath(doc.GetError(), path);
  return doc;
}
