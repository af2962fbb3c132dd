// Document files on disk: saved through a temporary file, loaded whole.
#include "veriri/documentfile.h"

#include <cstdio>
#include <sys/stat.h>

namespace
{
// The error with the file's path in front of its message, of the same class.
redov::Error WithPath(const redov::Error& error, const String& path)
{
  return redov::Error(error.GetType(), path + ": " + error.GetMessage(), error.GetFile(), error.GetLine());
}

// Removes the temporary file of a failed save; anything else under that name (a directory
// the user made) stays.
void RemoveTemporary(const String& temporary)
{
  struct stat info;
  if (::stat(temporary.c_str(), &info) == 0 && S_ISREG(info.st_mode))
    std::remove(temporary.c_str());
}
} // namespace

redov::Result<void> SaveDocument(const BaseDocument& doc, const String& path)
{
  FileStream stream;
  redov::Result<void> written = WriteDocument(doc, stream);
  if (written.IsError())
    return WithPath(written.GetError(), path);
  // The old file is replaced only by a complete new one.
  const String temporary = path + ".tmp";
  if (!stream.WriteToFile(temporary))
  {
    RemoveTemporary(temporary);
    return redov::IllegalStateError(redov::FormatString("@: cannot write the temporary file @", path, temporary));
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0)
  {
    RemoveTemporary(temporary);
    return redov::IllegalStateError(redov::FormatString("@: cannot replace the file", path));
  }
  return redov::OK;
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
