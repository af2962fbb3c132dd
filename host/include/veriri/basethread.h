// The host thread object whose break test tells a long operation to stop.
#pragma once

#include <atomic>

#include "veriri/types.h"

class BaseThread
{
public:
  // True when the operation should stop: from the n-th call on after SetBreakFrom(n);
  // safe to call from parallel loops.
  Bool TestBreak();
  // Scripts the break test: calls number n and later answer true (0: never).
  void SetBreakFrom(Int64 n);
  // Number of TestBreak calls so far.
  Int64 GetTestCount() const;

  BaseThread() = default;
  BaseThread(const BaseThread&) = delete;
  BaseThread& operator=(const BaseThread&) = delete;

private:
  std::atomic<Int64> _calls{0};
  std::atomic<Int64> _breakFrom{0};
};

// The thread object of the calling host thread.
BaseThread* GetCurrentThread();
