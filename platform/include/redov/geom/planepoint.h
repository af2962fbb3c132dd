// A point of the plane, as polygon cutting projects outlines into it.
#pragma once

#include "redov/core/types.h"

namespace redov
{

// A point of the plane.
struct PlanePoint
{
  Float64 x = 0.0;
  Float64 y = 0.0;
};

} // namespace redov
