// The face cut of the reader, run on one face alone, with a shortcut for strictly convex faces that
// follows the n-gon builder's projection step by step so that both see the same plane.
#include "facecut.h"

#include <algorithm>
#include <cmath>

#include "hostobject.h"
#include "host/src/orientation2d.h"
#include "host/src/outlinenormal.h"
#include "veriri/ngonbuilder.h"

namespace zhost
{
namespace
{
using redov::BaseArray;
using redov::Result;

struct Point2
{
  Float64 x = 0.0;
  Float64 y = 0.0;
};

// The builder's canonical order of the outline: from its smallest point, the way whose next point
// is smaller. False when the smallest point repeats or both ways start alike (the caller then cuts).
bool CanonicalOrder(const BaseArray<Int32>& outline, BaseArray<Int32>& canonical)
{
  const Int count = outline.GetCount();
  const Int start = std::min_element(outline.begin(), outline.end()) - outline.begin();
  if (std::count(outline.begin(), outline.end(), outline[start]) != 1)
    return false;
  const Int32 next = outline[(start + 1) % count];
  const Int32 previous = outline[(start + count - 1) % count];
  if (next == previous || canonical.Resize(count).IsError())
    return false;
  const Int step = previous < next ? count - 1 : 1;
  for (Int k = 0; k < count; ++k)
    canonical[k] = outline[(start + step * k) % count];
  return true;
}

// True when the builder's cut of the outline certainly succeeds: projected as the builder projects
// it (Newell's normal of the canonical outline, the same two axes, scaled by a power of two), every
// corner turns the same way as the outline's area runs (exactly) and the outline goes round once
// (its x coordinates turn back exactly twice). Such a ring is strictly convex: every corner is an
// ear, so ear clipping never stops. False when in doubt.
bool CertainlyCuts(const Vector* points, const BaseArray<Int32>& outline)
{
  BaseArray<Int32> canonical;
  if (!CanonicalOrder(outline, canonical))
    return false;
  const Int count = canonical.GetCount();
  Vector normal = OutlineNormal(points, canonical.GetFirst(), count);
  if (normal.IsZero())
    return false;
  normal.Normalize();
  const Vector helper = std::fabs(normal.x) < 0.9 ? Vector(1.0, 0.0, 0.0) : Vector(0.0, 1.0, 0.0);
  const Vector axisU = redov::Cross(helper, normal).GetNormalized();
  const Vector axisV = redov::Cross(normal, axisU);
  BaseArray<Point2> projected;
  if (projected.Resize(count).IsError())
    return false;
  Float64 largest = 0.0;
  for (Int k = 0; k < count; ++k)
  {
    const Vector& point = points[canonical[k]];
    projected[k] = Point2{redov::Dot(point, axisU), redov::Dot(point, axisV)};
    largest = std::max({largest, std::fabs(projected[k].x), std::fabs(projected[k].y)});
  }
  if (!std::isfinite(largest))
    return false;
  int exponent = 0;
  std::frexp(largest, &exponent);
  for (Point2& point : projected)
    point = Point2{std::ldexp(point.x, -exponent), std::ldexp(point.y, -exponent)};
  Float64 area = 0.0;
  for (Int k = 0; k < count; ++k)
  {
    const Point2& a = projected[k];
    const Point2& b = projected[(k + 1) % count];
    area += a.x * b.y - b.x * a.y;
  }
  const Int32 wanted = area < 0.0 ? -1 : 1;
  for (Int k = 0; k < count; ++k)
  {
    const Point2& a = projected[(k + count - 1) % count];
    const Point2& b = projected[k];
    const Point2& c = projected[(k + 1) % count];
    if (orientation2d::Orientation(a.x, a.y, b.x, b.y, c.x, c.y) != wanted)
      return false;
  }
  // The edges' directions along x (edges along y left out) change sign twice per round.
  int first = 0;
  int last = 0;
  Int changes = 0;
  for (Int k = 0; k < count; ++k)
  {
    const Float64 from = projected[k].x;
    const Float64 to = projected[(k + 1) % count].x;
    const int direction = to > from ? 1 : (to < from ? -1 : 0);
    if (direction == 0)
      continue;
    changes += last != 0 && direction != last ? 1 : 0;
    first = first == 0 ? direction : first;
    last = direction;
  }
  changes += first != last ? 1 : 0;
  return changes == 2;
}
} // namespace

Result<void> CutAsRead(const Vector* points, const BaseArray<Int32>& facePoints, bool* refused)
{
  *refused = false;
  if (CertainlyCuts(points, facePoints))
    return redov::OK;
  // Alone, numbered in the object's order so the cut runs the same way.
  BaseArray<Int32> distinct;
  RETURN_IF_ERROR(distinct.AppendBlock(facePoints.GetFirst(), facePoints.GetCount()));
  std::sort(distinct.begin(), distinct.end());
  RETURN_IF_ERROR(distinct.Resize(std::unique(distinct.begin(), distinct.end()) - distinct.begin()));
  PolygonObjectPtr face(PolygonObject::Alloc(static_cast<Int32>(distinct.GetCount()), 0));
  if (!face)
    return redov::OutOfMemoryError();
  Vector* facePointValues = face->GetPointW();
  for (Int i = 0; i < distinct.GetCount(); ++i)
    facePointValues[i] = points[distinct[i]];
  NgonOutlineList ngons;
  ASSIGN_OR_RETURN(BaseArray<BaseArray<Int32>> & outlines, ngons.Append());
  ASSIGN_OR_RETURN(BaseArray<Int32> & hull, outlines.Append());
  RETURN_IF_ERROR(hull.Resize(facePoints.GetCount()));
  for (Int i = 0; i < facePoints.GetCount(); ++i)
    hull[i] = static_cast<Int32>(std::lower_bound(distinct.begin(), distinct.end(), facePoints[i]) - distinct.begin());
  BaseArray<Int32> firstPolygons;
  Int failed = -1;
  const Result<void> cut = AddNgonsFromOutlines(face.get(), ngons, firstPolygons, &failed);
  *refused = failed >= 0;
  return cut;
}

} // namespace zhost
