// Stage times of a run, taken from the profiling points that the program and the module pass,
// through a recorder the program attaches: no timer lives in the module.
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "redov/core/profiling.h"

namespace zhost
{

// The stages of `zhost thicken`, in the order they run.
enum class STAGE
{
  LOAD,       // reading the input file (ReadMeshFile)
  CONVERT,    // polygon object to mesh object (the module's conversion-state set-up)
  THICKEN,    // the engine: from the end of a conversion to the start of its write-back
  WRITE_BACK, // mesh object back into the polygon object (the module's sync)
  SAVE,       // writing the output file (WriteMeshFile)
  TOTAL,      // the whole run (RunThicken)
  COUNT,
};

// Seconds per stage.
using StageSeconds = std::array<double, static_cast<std::size_t>(STAGE::COUNT)>;

// The stage of a function whose profiling points mark one, or COUNT.
STAGE GetFunctionStage(std::string_view function);

// Attaches itself as the process's profiling recorder while it lives (restoring the previous one
// afterwards) and sums the time between the entry and exit passes of each stage's functions, the
// outermost pass per thread only, so nested or repeated functions are counted once. Make it after
// the module is loaded: it looks up the points listed at that moment.
class StageClock
{
public:
  using Clock = std::chrono::steady_clock;
  // The time source (tests set their own).
  using NowFunction = Clock::time_point (*)();

  explicit StageClock(NowFunction now = &Clock::now);
  ~StageClock();
  StageClock(const StageClock&) = delete;
  StageClock& operator=(const StageClock&) = delete;

  // Seconds measured so far.
  StageSeconds GetSeconds() const;

private:
  // A point that marks a stage.
  struct StagePoint
  {
    const redov::ProfilingPoint* point = nullptr;
    STAGE stage = STAGE::COUNT;
  };
  // Per-thread state of the passes.
  struct ThreadState
  {
    std::array<int, static_cast<std::size_t>(STAGE::COUNT)> depth = {};
    std::array<Clock::time_point, static_cast<std::size_t>(STAGE::COUNT)> start = {};
    Clock::time_point convertEnd;
    bool converted = false;
  };

  // Records one pass (the platform calls recorders one at a time).
  void OnPass(const redov::ProfilingPoint& point);

  NowFunction _now;
  std::vector<StagePoint> _points;
  std::unordered_map<std::thread::id, ThreadState> _threads;
  std::array<Clock::duration, static_cast<std::size_t>(STAGE::COUNT)> _spent = {};
  redov::ProfilingRecorder _previous;
};

} // namespace zhost
