// Checks shared by the fuzz targets: stopping the run on a broken expectation, and what every
// polygon object a successful run gives must satisfy.
#pragma once

#include <climits>
#include <cmath>
#include <cstdlib>

#include "veriri/polygonobject.h"
#include "veriri/selectiontag.h"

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

// True when every selection set and selection tag of object names only its own points, polygons or
// edges (four per polygon).
inline bool SelectsOnlyOwnElements(const PolygonObject& object)
{
  const Int32 points = object.GetPointCount();
  const Int32 polygons = object.GetPolygonCount();
  const auto within = [](const BaseSelect* select, Int64 count) {
    for (Int32 seg = 0; select && seg < select->GetSegments(); ++seg)
    {
      // A range GetRange does not show starts at the largest index.
      Int32 first = INT32_MAX;
      Int32 last = INT32_MAX;
      (void)select->GetRange(seg, INT32_MAX, &first, &last);
      if (last >= count)
        return false;
    }
    return true;
  };
  const Int64 setCounts[] = {points,   points,   4 * Int64(polygons), 4 * Int64(polygons),
                             polygons, polygons, 4 * Int64(polygons)};
  for (Int32 set = 0; set < static_cast<Int32>(SELECTIONSET::COUNT); ++set)
    if (!within(object.GetSelection(static_cast<SELECTIONSET>(set)), setCounts[set]))
      return false;
  for (const BaseTag* tag = object.GetFirstTag(); tag; tag = tag->GetNext())
  {
    const Int64 count = tag->GetType() == Tpointselection     ? points
                        : tag->GetType() == Tpolygonselection ? polygons
                                                              : 4 * Int64(polygons);
    if (SelectionTag::IsSelectionType(tag->GetType()) &&
        !within(static_cast<const SelectionTag*>(tag)->GetBaseSelect(), count))
      return false;
  }
  return true;
}

// True when the matrix of object holds only finite numbers.
inline bool HasFiniteMatrix(const BaseObject& object)
{
  const Matrix& matrix = object.GetMatrix();
  return matrix.off.IsFinite() && matrix.v1.IsFinite() && matrix.v2.IsFinite() && matrix.v3.IsFinite();
}

} // namespace fuzzchecks
