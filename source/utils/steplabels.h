// Labelled step points of the conversion: which of them a build has follows its row of the
// constants table (the older generations leave some or all of them out).
#pragma once

#include "redov/core/profiling.h"

// A labelled step point of a part of the conversion. Where the build marks the labels of that
// part (MARKS, one of the row's marks... columns) it is a profiling point linked into the
// process-wide list; elsewhere it holds nothing and is not listed, so a profiler of such a build
// finds no trace of the step. Define step labels at namespace scope with ZORADERO_STEP_LABEL.
template <bool MARKS>
class StepLabel
{
public:
  StepLabel(const char* unit, const char* function, redov::Int32 line, const char* label)
    : _point(redov::PROFILING_POINT_KIND::INNER, unit, function, line, label)
  {
  }

  // Passes the point.
  void Pass() const { redov::PassProfilingPoint(_point); }

private:
  redov::ProfilingPoint _point;
};

template <>
class StepLabel<false>
{
public:
  constexpr StepLabel(const char*, const char*, redov::Int32, const char*) {}

  // Nothing to pass.
  void Pass() const {}
};

// Passes label when the build has it; otherwise nothing is compiled.
template <bool MARKS>
inline void PassStepLabel(const StepLabel<MARKS>& label)
{
  label.Pass();
}

// Defines NAME, the step label LABEL of FUNCTION in UNIT, present where the unit's part of the
// conversion marks its labels: the unit names that column of its row MARKS_STEP_LABELS (a constexpr
// bool declared before its labels). At namespace scope.
#define ZORADERO_STEP_LABEL(NAME, UNIT, FUNCTION, LABEL) \
  static const StepLabel<MARKS_STEP_LABELS> NAME(UNIT, FUNCTION, __LINE__, LABEL)
