// Host thread objects with a scriptable break test.
#include "veriri/basethread.h"

Bool BaseThread::TestBreak()
{
  const Int64 call = ++_calls;
  const Int64 from = _breakFrom.load();
  return from > 0 && call >= from;
}

void BaseThread::SetBreakFrom(Int64 n)
{
  _calls = 0;
  _breakFrom = n;
}

Int64 BaseThread::GetTestCount() const { return _calls.load(); }

BaseThread* GetCurrentThread()
{
  thread_local BaseThread thread;
  return &thread;
}
