// Whole-file reads and all-or-nothing file writes for the host program.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "redov/core/replacingfile.h"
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

// An output file written under a unique temporary name in the target's folder and renamed onto the
// target by Commit, so a failed or interrupted run never leaves a partial file or clobbers an
// existing one (redov/core/replacingfile.h).
using OutputFile = redov::ReplacingFile;

// Prepares the program's saves: their temporaries are removed on the signals that end a run, and a
// write beyond the file-size limit fails (so does one to standard output) instead of ending the
// run. When the environment sets ZHOST_HOLD_SAVES (tests that catch a run in the middle of a
// save), every save stops before its rename, prints "zhost: holding TEMPORARY" on standard error
// and goes on when standard input ends.
void PrepareSaves();

} // namespace zhost
