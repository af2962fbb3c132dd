// The job system's size, kept as one process-wide oneTBB parallelism limit, and its threads started
// at once where the process's address space is limited.
#include "redov/core/jobsystem.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#include <tbb/global_control.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>

#include "redov/core/string.h"

namespace redov
{
namespace
{
std::mutex g_sizeMutex;

// The live limit. Never destroyed: the limit lifted as the process ends would let oneTBB start
// threads for the work it still counts, which under an address-space limit may fail and abort.
std::unique_ptr<tbb::global_control>& SizeLimit()
{
  static auto* limit = new std::unique_ptr<tbb::global_control>();
  return *limit;
}

// Bytes a started thread takes of the address space besides its stack: its guard page, its share
// of the thread-local data and the job system's records of it.
constexpr Int64 kThreadOverheadBytes = Int64(256) << 10;
// The share of the address space left that the stacks of the threads started at once may take; the
// rest stays for the data they work on.
constexpr Int64 kStackShareDivisor = 4;

// Reads the number at the start of text, or -1 when there is none.
Int64 LeadingNumber(const char* text, Int64 length)
{
  Int64 number = -1;
  for (Int64 i = 0; i < length && text[i] >= '0' && text[i] <= '9'; ++i)
    number = (number < 0 ? 0 : number * 10) + (text[i] - '0');
  return number;
}

// Bytes of address space the process may still map: its limit (RLIMIT_AS) less what it maps now;
// -1 when it has no limit, 0 when what it maps cannot be read. Asks for no memory.
Int64 AddressSpaceLeft()
{
  struct rlimit limit = {};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
    return -1;
  // The first figure of statm is the size of the address space in pages.
  char text[64];
  Int64 length = -1;
  const int statm = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (statm >= 0)
  {
    length = ::read(statm, text, sizeof(text));
    ::close(statm);
  }
  const Int64 pages = length > 0 ? LeadingNumber(text, length) : -1;
  const Int64 pageBytes = sysconf(_SC_PAGESIZE);
  if (pages < 0 || pageBytes <= 0)
    return 0;
  const Int64 limitBytes = static_cast<Int64>(std::min<rlim_t>(limit.rlim_cur, rlim_t(INT64_MAX)));
  return std::max<Int64>(0, limitBytes - pages * pageBytes);
}

// Of wanted threads (the caller's included), those whose stacks fit in the share of spaceLeft that
// started threads may take; at least the caller's.
Int ThreadsThatFit(Int wanted, Int64 spaceLeft)
{
  const Int64 stackBytes =
    static_cast<Int64>(tbb::global_control::active_value(tbb::global_control::thread_stack_size));
  const Int64 workers = spaceLeft / kStackShareDivisor / (stackBytes + kThreadOverheadBytes);
  return std::min<Int>(wanted, 1 + static_cast<Int>(workers));
}

// Starts the job system's threads, up to threads with the caller's: each of threads tasks waits
// until all have begun, so each runs on a thread of its own. Only where the job system may use
// that many threads and oneTBB gives an arena as many (no more than the cores), or the tasks would
// wait for ever.
void StartThreads(Int threads)
{
  if (threads < 2)
    return;
  std::atomic<Int> begun{0};
  tbb::task_arena arena(static_cast<int>(threads));
  arena.execute([&] {
    tbb::parallel_for(
      Int(0), threads,
      [&](Int) {
        begun.fetch_add(1);
        while (begun.load() < threads)
          std::this_thread::yield();
      },
      tbb::simple_partitioner());
  });
}
} // namespace

Result<void> SetJobSystemSize(Int threadCount)
{
  if (threadCount < 0)
    return IllegalArgumentError(FormatString("SetJobSystemSize: invalid thread count @", threadCount));
  return CatchAllocFailure([&]() -> Result<void> {
    std::lock_guard<std::mutex> lock(g_sizeMutex);
    // The old limit goes first: oneTBB applies the smallest of all live limits.
    SizeLimit().reset();
    const Int cores = static_cast<Int>(tbb::info::default_concurrency());
    const Int wanted = threadCount > 0 ? threadCount : cores;
    const Int64 spaceLeft = AddressSpaceLeft();
    // Threads started at once are no more than the cores, which oneTBB always gives an arena.
    const Int threads = spaceLeft < 0 ? wanted : ThreadsThatFit(std::min(wanted, cores), spaceLeft);
    if (threads != wanted || threadCount > 0)
    {
      SizeLimit() = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism,
                                                          static_cast<std::size_t>(threads));
    }
    // A thread the system cannot start ends the process inside oneTBB: under an address-space
    // limit the threads start now, while the data is small, rather than at some later loop.
    if (spaceLeft >= 0)
      StartThreads(threads);
    return OK;
  });
}

Int GetJobSystemSize()
{
  return static_cast<Int>(tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism));
}

} // namespace redov
