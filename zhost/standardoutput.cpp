// Checked writes to standard output.
#include "standardoutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace zhost
{

redov::Result<void> WriteStandardOutput(std::string_view text)
{
  // Cleared so that any errno read below comes from these calls, not from earlier ones.
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  const int writeReason = errno;
  const bool flushed = std::fflush(stdout) == 0;
  // A write failure's reason comes before the flush's. If neither call set errno, EIO is reported.
  const int reason = !written ? writeReason : errno;
  // ferror also catches an error flag left by an earlier write to standard output.
  if (written && flushed && std::ferror(stdout) == 0)
    return redov::OK;
  return redov::IllegalStateError(std::string("standard output: cannot write (") +
                                  std::strerror(reason != 0 ? reason : EIO) + ")");
}

} // namespace zhost
