// Profiling points: static records that code passes; a recorder, when attached, sees each pass.
#pragma once

#include <functional>
#include <string_view>

#include "redov/core/staticlist.h"
#include "redov/core/string.h"

namespace redov
{

enum class PROFILING_POINT_KIND : Int32
{
  ENTRY, // a function starts
  EXIT,  // a function ends, on every way out
  INNER, // a named step inside a function is done
};

// A static record {kind, source unit, function, line, label}. Constructing it links it into the
// process-wide list of points (so a profiler can list every point of a loaded module before any
// runs); destroying it unlinks it. Define points at namespace scope.
class ProfilingPoint : public StaticListNode<ProfilingPoint>
{
public:
  ProfilingPoint(PROFILING_POINT_KIND kind, const char* unit, const char* function, Int32 line,
                 const char* label = nullptr);
  ~ProfilingPoint();
  ProfilingPoint(const ProfilingPoint&) = delete;
  ProfilingPoint& operator=(const ProfilingPoint&) = delete;

  PROFILING_POINT_KIND GetKind() const { return _kind; }
  const char* GetUnit() const { return _unit; }
  const char* GetFunction() const { return _function; }
  Int32 GetLine() const { return _line; }
  // Label of an inner point ("" for entry and exit points).
  const char* GetLabel() const { return _label ? _label : ""; }

private:
  PROFILING_POINT_KIND _kind;
  const char* _unit;
  const char* _function;
  Int32 _line;
  const char* _label;
};

// The entry and exit points of one function, defined together at namespace scope.
struct ProfilingFunction
{
  ProfilingFunction(const char* unit, const char* function, Int32 line)
    : entry(PROFILING_POINT_KIND::ENTRY, unit, function, line), exit(PROFILING_POINT_KIND::EXIT, unit, function, line)
  {
  }
  ProfilingPoint entry;
  ProfilingPoint exit;
};

// Receives every pass of a point, with its text ("" when none), from whichever thread passes it.
using ProfilingRecorder = std::function<void(const ProfilingPoint& point, std::string_view text)>;

// Attaches recorder (an empty one detaches) and returns the previous one.
ProfilingRecorder SetProfilingRecorder(ProfilingRecorder recorder);

// True while a recorder is attached; passing points costs nothing otherwise.
Bool IsProfilingActive();

// Passes point with an optional text; a no-op unless a recorder is attached.
void PassProfilingPoint(const ProfilingPoint& point, std::string_view text = {});

// Passes point with FormatString(format, args...); the text is built only when a recorder listens.
template <typename... ARGS>
void PassProfilingPointFormatted(const ProfilingPoint& point, std::string_view format, const ARGS&... args)
{
  if (IsProfilingActive())
    PassProfilingPoint(point, FormatString(format, args...));
}

// Calls visit for every linked point, in the order they were linked.
void ForEachProfilingPoint(const std::function<void(const ProfilingPoint&)>& visit);

// Passes a function's entry point on construction and its exit point on destruction, so the exit
// is passed on every way out of the scope.
class ProfilingScope
{
public:
  explicit ProfilingScope(const ProfilingFunction& function, std::string_view entryText = {}) : _function(function)
  {
    PassProfilingPoint(_function.entry, entryText);
  }
  ~ProfilingScope() { PassProfilingPoint(_function.exit); }
  ProfilingScope(const ProfilingScope&) = delete;
  ProfilingScope& operator=(const ProfilingScope&) = delete;

private:
  const ProfilingFunction& _function;
};

} // namespace redov

// Defines NAME, the entry and exit points of FUNCTION in UNIT at this line (place it just above
// the function, at namespace scope).
#define REDOV_PROFILING_FUNCTION(NAME, UNIT, FUNCTION) static ::redov::ProfilingFunction NAME(UNIT, FUNCTION, __LINE__)

// Defines NAME, an inner point of FUNCTION in UNIT with LABEL (at namespace scope).
#define REDOV_PROFILING_POINT(NAME, UNIT, FUNCTION, LABEL) \
  static ::redov::ProfilingPoint NAME(::redov::PROFILING_POINT_KIND::INNER, UNIT, FUNCTION, __LINE__, LABEL)
