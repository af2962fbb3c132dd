// Whole-file reads and all-or-nothing file writes for the host program.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "redov/core/result.h"

namespace zhost
{

// Frees a block of the platform's allocator.
struct PlatformMemoryDeleter
{
  void operator()(char* block) const;
};

// The bytes of a whole file (read straight into place, not cleared first), in a block of the
// platform's allocator, which backs large blocks with large pages.
struct FileBytes
{
  std::unique_ptr<char[], PlatformMemoryDeleter> data;
  std::size_t size = 0;

  std::string_view View() const { return std::string_view(data.get(), size); }
};

// The bytes of the file at path. Fails with "path: cannot read (reason)" when it cannot be opened
// or read, and with "path: is a directory" for a directory.
redov::Result<FileBytes> ReadFileBytes(const std::string& path);

// An output file written under a temporary name in the target's folder and renamed onto the target
// by Commit, so a failed or interrupted run never leaves a partial file or clobbers an existing
// one. The temporary file is removed when the object goes without a successful Commit.
class OutputFile
{
public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the temporary file for target; fails with "target: cannot write (reason)".
  redov::Result<void> Open(const std::string& target);
  // Appends bytes; fails with "target: cannot write (reason)".
  redov::Result<void> Write(std::string_view bytes);
  // Flushes, closes and renames the file onto the target; fails with "target: cannot write
  // (reason)", leaving the target as it was.
  redov::Result<void> Commit();
  // The temporary file's path ("" before Open), for callers that write through their own stream.
  const std::string& GetTemporaryPath() const { return _temporaryPath; }

private:
  // The write error for the target with errno's reason.
  redov::Error WriteError() const;
  // Closes and removes the temporary file.
  void Discard();

  std::string _target;
  std::string _temporaryPath;
  std::FILE* _file = nullptr;
};

} // namespace zhost
