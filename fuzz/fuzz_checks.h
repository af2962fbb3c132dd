// Checks shared by the fuzz targets: stopping the run on a broken expectation, and what every
// polygon object a successful run gives must satisfy.
#pragma once

#include <cmath>
#include <cstdlib>

#include "veriri/polygonobject.h"

namespace fuzzchecks
{

// Stops the run (a finding) when an expectation does not hold.
inline void Check(bool condition)
{
  if (!condition)
    std::abort();
}

// True when every polygon of object names one of its points and every n-gon record builds
// against its polygons (FindUnbuildableNgonCode, through ResetPoints: existing polygons and sides).
inline bool NamesOnlyOwnElements(PolygonObject& object)
{
  const Int32 pointCount = object.GetPointCount();
  for (Int32 q = 0; q < object.GetPolygonCount(); ++q)
  {
    const CPolygon& polygon = object.GetPolygonR()[q];
    for (Int32 point : {polygon.a, polygon.b, polygon.c, polygon.d})
      if (point < 0 || point >= pointCount)
        return false;
  }
  return !object.GetNgonBase() || object.GetNgonBase()->ResetPoints(&object);
}

// True when every point of object is a finite number.
inline bool HasFinitePoints(const PolygonObject& object)
{
  for (Int32 p = 0; p < object.GetPointCount(); ++p)
  {
    const Vector& point = object.GetPointR()[p];
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
      return false;
  }
  return true;
}

} // namespace fuzzchecks
