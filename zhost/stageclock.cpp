// Stage times from profiling passes.
#include "stageclock.h"

namespace zhost
{
namespace
{
// STAGE values run from 0 to COUNT, so each stage is a valid slot of the COUNT-sized arrays.
constexpr std::size_t Index(STAGE stage) { return static_cast<std::size_t>(stage); }
} // namespace

STAGE GetFunctionStage(std::string_view function)
{
  if (function == "ReadMeshFile")
    return STAGE::LOAD;
  if (function == "InitPolyMeshState" || function == "ConvertPolyToMeshObject")
    return STAGE::CONVERT;
  if (function == "SyncPolyMeshState" || function == "SyncPolyMeshStates" || function == "ConvertMeshToPolyObject")
    return STAGE::WRITE_BACK;
  if (function == "WriteMeshFile")
    return STAGE::SAVE;
  if (function == "RunThicken" || function == "RunDrag")
    return STAGE::TOTAL;
  // COUNT means the function marks no stage, and the constructor skips its points.
  return STAGE::COUNT;
}

StageClock::StageClock(NowFunction now) : _now(now)
{
  // The points are listed once, here: INNER points and points of unstaged functions are dropped,
  // and points that appear later are never timed.
  redov::ForEachProfilingPoint([this](const redov::ProfilingPoint& point) {
    const STAGE stage = GetFunctionStage(point.GetFunction());
    if (stage != STAGE::COUNT && point.GetKind() != redov::PROFILING_POINT_KIND::INNER)
      _points.push_back(StagePoint{&point, stage});
  });
  // While this clock lives, every pass reaches only OnPass and the previous recorder is not
  // called; the destructor puts it back.
  _previous =
    redov::SetProfilingRecorder([this](const redov::ProfilingPoint& point, std::string_view) { OnPass(point); });
}

StageClock::~StageClock() { redov::SetProfilingRecorder(std::move(_previous)); }

void StageClock::OnPass(const redov::ProfilingPoint& point)
{
  STAGE stage = STAGE::COUNT;
  for (const StagePoint& known : _points)
  {
    if (known.point == &point)
      stage = known.stage;
  }
  if (stage == STAGE::COUNT)
    return;
  const Clock::time_point now = _now();
  // A thread's first pass creates its state with zero depths and no conversion pending.
  ThreadState& thread = _threads[std::this_thread::get_id()];
  int& depth = thread.depth[Index(stage)];
  if (point.GetKind() == redov::PROFILING_POINT_KIND::ENTRY)
  {
    // Only the outermost entry takes the start time. For example, a nested second LOAD entry
    // raises the depth from 1 to 2 and returns.
    if (depth++ > 0)
      return;
    thread.start[Index(stage)] = now;
    // The engine runs between a conversion and its write-back.
    if (stage == STAGE::WRITE_BACK && thread.converted)
    {
      // THICKEN is the gap from a CONVERT exit to the next WRITE_BACK entry on the same thread.
      // Clearing converted makes sure each gap is counted once.
      _spent[Index(STAGE::THICKEN)] += now - thread.convertEnd;
      thread.converted = false;
    }
    return;
  }
  // An exit with no open entry is ignored. Only the exit that brings the depth back to 0 adds
  // time.
  if (depth == 0 || --depth > 0)
    return;
  _spent[Index(stage)] += now - thread.start[Index(stage)];
  if (stage == STAGE::CONVERT)
  {
    thread.convertEnd = now;
    thread.converted = true;
  }
}

StageSeconds StageClock::GetSeconds() const
{
  StageSeconds seconds = {};
  for (std::size_t i = 0; i < seconds.size(); ++i)
    seconds[i] = std::chrono::duration<double>(_spent[i]).count();
  return seconds;
}

} // namespace zhost
