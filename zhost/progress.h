// Progress of a long stage on standard error, only when standard error is a terminal.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace zhost
{

// Called with the done fraction (0 to 1) of the running stage.
using ProgressCallback = std::function<void(double fraction)>;

// One stage's progress line ("zhost: loading sheet.obj 42%"), redrawn in place at most ten times a
// second. Nothing is shown for a stage that ends within half a second (small meshes), when output
// is silenced, or when standard error is not a terminal; the line is erased when the stage ends.
class Progress
{
public:
  // Starts a stage labelled label (shown as Printable shows it); enabled false shows nothing.
  Progress(std::string label, bool enabled);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // Reports the done fraction.
  void Update(double fraction);
  // Shows the label at once, without a fraction (a long stage that reports none).
  void Show();
  // A callback that reports to this stage.
  ProgressCallback Callback();

private:
  using Clock = std::chrono::steady_clock;
  std::string _label;
  bool _enabled = false;
  bool _shown = false;
  Clock::time_point _start;
  Clock::time_point _lastDraw;
};

// True when progress may be shown: standard error is a terminal and output is not silenced.
bool ProgressWanted(bool quiet);

} // namespace zhost
