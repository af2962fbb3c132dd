#include "redov/core/profiling.h"

#include <atomic>
#include <mutex>

namespace redov
{

namespace
{
// The list of points and the recorder; both constant-initialised, so points defined in any
// library's static initialisers can link themselves in.
constinit StaticList<ProfilingPoint> g_points;

std::mutex g_recorderMutex;
std::atomic<Bool> g_profilingActive{false};

// The attached recorder; made on first use so that it exists whenever it is touched.
ProfilingRecorder& Recorder()
{
  static ProfilingRecorder recorder;
  return recorder;
}
} // namespace

ProfilingPoint::ProfilingPoint(PROFILING_POINT_KIND kind, const char* unit, const char* function, Int32 line,
                               const char* label)
  : _kind(kind), _unit(unit), _function(function), _line(line), _label(label)
{
  g_points.Link(this);
}

ProfilingPoint::~ProfilingPoint() { g_points.Unlink(this); }

void ForEachProfilingPoint(const std::function<void(const ProfilingPoint&)>& visit)
{
  std::lock_guard lock(g_points.GetMutex());
  for (const ProfilingPoint* point = g_points.GetFirst(); point; point = point->GetNext())
    visit(*point);
}

ProfilingRecorder SetProfilingRecorder(ProfilingRecorder recorder)
{
  std::lock_guard lock(g_recorderMutex);
  std::swap(Recorder(), recorder);
  g_profilingActive.store(static_cast<Bool>(Recorder()), std::memory_order_release);
  return recorder;
}

Bool IsProfilingActive() { return g_profilingActive.load(std::memory_order_acquire); }

void PassProfilingPoint(const ProfilingPoint& point, std::string_view text)
{
  if (!IsProfilingActive())
    return;
  std::lock_guard lock(g_recorderMutex);
  if (Recorder())
    Recorder()(point, text);
}

} // namespace redov
