// Progress lines on a terminal.
#include "progress.h"

#include <cstdio>
#include <unistd.h>

#include "printable.h"

namespace zhost
{
namespace
{
// Updates that come in the first half second draw nothing, so a stage that ends sooner never shows
// a line.
constexpr auto kQuietStart = std::chrono::milliseconds(500);
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
} // namespace

Progress::Progress(std::string label, bool enabled)
  : _label(Printable(label)), _enabled(enabled), _start(Clock::now()), _lastDraw(_start)
{
}

Progress::~Progress()
{
  // "\r\033[K" returns to the start of the line and erases it; it is written only when a line was
  // drawn.
  if (_shown)
    std::fprintf(stderr, "\r\033[K");
}

void Progress::Update(double fraction)
{
  if (!_enabled)
    return;
  const Clock::time_point now = Clock::now();
  // The first draw after the quiet start is never throttled because _shown is still false; later
  // draws are at least 100 ms apart.
  if (now - _start < kQuietStart || (_shown && now - _lastDraw < kRedrawInterval))
    return;
  _shown = true;
  _lastDraw = now;
  // Rounds to the nearest percent: 0.424 gives 42.9 and so 42, and 0.425 gives 43; out-of-range
  // results are clamped to 0 to 100 below.
  const int percent = static_cast<int>(fraction * 100.0 + 0.5);
  std::fprintf(stderr, "\rzhost: %s %d%%\033[K", _label.c_str(), percent < 0 ? 0 : percent > 100 ? 100 : percent);
  std::fflush(stderr);
}

void Progress::Show()
{
  if (!_enabled)
    return;
  // Show skips the quiet start and the throttle, and sets _shown so that the destructor erases the
  // line.
  _shown = true;
  std::fprintf(stderr, "\rzhost: %s\033[K", _label.c_str());
  std::fflush(stderr);
}

ProgressCallback Progress::Callback()
{
  // The callback holds this, so it must not be called after this Progress is destroyed.
  return [this](double fraction) { Update(fraction); };
}

// isatty returns 1 only when the descriptor is a terminal.
bool ProgressWanted(bool quiet) { return !quiet && isatty(STDERR_FILENO) == 1; }

} // namespace zhost
