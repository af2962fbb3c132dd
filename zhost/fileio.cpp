// Whole-file reads and the program's saves.
#include "fileio.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "redov/core/alloc.h"

namespace zhost
{

// Reads a whole file into one block of the platform's allocator, sized by fstat before the read,
// and reports each failure as a path-led message. PrepareSaves sets the process-wide handling of
// saves: temporaries are removed on signals and oversize writes fail. Under ZHOST_HOLD_SAVES it
// adds a hook that makes each save wait for standard input to end before its rename.
void PlatformMemoryDeleter::operator()(char* block) const { redov::FreeMemory(block); }

redov::Result<FileBytes> ReadFileBytes(const std::string& path)
{
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file)
    return redov::IllegalArgumentError(path + ": cannot read (" + std::strerror(errno) + ")");
  struct stat info = {};
  if (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode))
  {
    std::fclose(file);
    return redov::IllegalArgumentError(path + ": is a directory");
  }
  FileBytes bytes;
  bytes.size = static_cast<std::size_t>(info.st_size);
  // One byte more than the file is allocated, so an empty file still asks for a one-byte block;
  // that extra byte is never written.
  bytes.data.reset(static_cast<char*>(redov::AllocMemory(bytes.size + 1)));
  if (!bytes.data)
  {
    std::fclose(file);
    return redov::OutOfMemoryError(path + ": too large to read");
  }
  const std::size_t read = std::fread(bytes.data.get(), 1, bytes.size, file);
  const bool failed = std::ferror(file) != 0;
  // errno is taken before fclose, which may overwrite it.
  const int reason = errno;
  std::fclose(file);
  // A short read without a stream error (the file shrank after fstat) is reported with EIO.
  if (failed || read != bytes.size)
    return redov::IllegalArgumentError(path + ": cannot read (" + std::strerror(failed ? reason : EIO) + ")");
  return bytes;
}

namespace
{
// Holds a save before its rename until standard input ends (see PrepareSaves).
void HoldSave(const char* temporaryPath)
{
  std::fprintf(stderr, "zhost: holding %s\n", temporaryPath);
  std::fflush(stderr);
  char ignored[256];
  // read answers 0 at end of input and -1 on error; either one ends the hold.
  while (read(STDIN_FILENO, ignored, sizeof(ignored)) > 0)
  {
  }
}
} // namespace

void PrepareSaves()
{
  redov::RemoveTemporaryFilesOnSignals();
  redov::FailWritesBeyondFileSizeLimit();
  if (std::getenv("ZHOST_HOLD_SAVES"))
    redov::SetBeforeReplaceHook(HoldSave);
}

} // namespace zhost
