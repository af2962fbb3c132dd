// Labelled step points of the conversion: which of them a build passes follows its row of the
// constants table (the older generations leave some or all of them out).
#pragma once

#include "redov/core/profiling.h"

// Passes point when the build marks the labels of this part of the conversion (MARKS, one of the
// row's marks... columns); otherwise nothing is compiled.
template <bool MARKS>
inline void PassStepLabel(const redov::ProfilingPoint& point)
{
  if constexpr (MARKS)
    redov::PassProfilingPoint(point);
}
