// The job system's size, kept as one process-wide oneTBB parallelism limit.
#include "redov/core/jobsystem.h"

#include <memory>
#include <mutex>

#include <tbb/global_control.h>

#include "redov/core/string.h"

namespace redov
{
namespace
{
std::mutex g_sizeMutex;
std::unique_ptr<tbb::global_control> g_sizeLimit;
} // namespace

Result<void> SetJobSystemSize(Int threadCount)
{
  if (threadCount < 0)
    return IllegalArgumentError(FormatString("SetJobSystemSize: invalid thread count @", threadCount));
  std::lock_guard<std::mutex> lock(g_sizeMutex);
  // The old limit goes first: oneTBB applies the smallest of all live limits.
  g_sizeLimit.reset();
  if (threadCount > 0)
  {
    g_sizeLimit = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism,
                                                        static_cast<std::size_t>(threadCount));
  }
  return OK;
}

Int GetJobSystemSize()
{
  return static_cast<Int>(tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism));
}

} // namespace redov
