// Outline-to-n-gon helper: cuts the outlines, holes and all, into triangles in the hull's plane
// (a strictly convex outline as a fan, any other by the plane sweep) and writes one n-gon record.
#include "veriri/ngonbuilder.h"

#include <algorithm>
#include <cmath>

#include "outlinenormal.h"
#include "redov/geom/convexring.h"
#include "redov/geom/planetriangulation.h"
#include "veriri/polygonobject.h"

namespace
{
// A point of the projection the n-gon builder cuts in.
using Point2 = redov::PlanePoint;

// Signed area (twice) of the ring of count corners corner(0), ..., corner(count - 1).
template <typename CORNER>
Float RingArea(Int count, const CORNER& corner)
{
  Float area = 0.0;
  for (Int i = 0; i < count; ++i)
  {
    const Point2& a = corner(i);
    const Point2& b = corner((i + 1) % count);
    area += a.x * b.y - b.x * a.y;
  }
  return area;
}

// Signed area (twice) of an outline in the projection.
Float OutlineArea(const redov::BaseArray<Int32>& outline, const redov::BaseArray<Point2>& projected)
{
  return RingArea(outline.GetCount(), [&](Int i) -> const Point2& { return projected[outline[i]]; });
}

// True when outline runs against the wanted orientation in the projection.
Bool RunsAgainst(const redov::BaseArray<Int32>& outline, const redov::BaseArray<Point2>& projected,
                 Bool counterClockwise)
{
  return (OutlineArea(outline, projected) > 0.0) != counterClockwise;
}

// Copies outline into copy, from its last point back to its first when reverse is set.
redov::Result<void> DirectedCopy(const redov::BaseArray<Int32>& outline, Bool reverse, redov::BaseArray<Int32>& copy)
{
  copy.Reset();
  for (Int i = 0; i < outline.GetCount(); ++i)
    RETURN_IF_ERROR(copy.Append(outline[reverse ? outline.GetCount() - 1 - i : i]));
  return redov::OK;
}

// Appends to triangles (point indices) the cut of a strictly convex ring (redov::IsStrictlyConvex):
// the fan around its last point, ending with its last three points in ring order.
redov::Result<void> CutConvexRing(const redov::BaseArray<Int32>& ring, redov::BaseArray<Int32>& triangles)
{
  const Int32 count = static_cast<Int32>(ring.GetCount());
  redov::BaseArray<Int32> fan;
  RETURN_IF_ERROR(redov::AppendConvexFan(count, fan));
  std::rotate(fan.end() - 3, fan.end() - 2, fan.end());
  RETURN_IF_ERROR(triangles.EnsureCapacity(triangles.GetCount() + fan.GetCount()));
  for (Int32 position : fan)
    RETURN_IF_ERROR(triangles.Append(ring[position]));
  return redov::OK;
}

// Appends to triangles (point indices) the cut of the counter-clockwise ring and its clockwise holes
// (loops of point indices into projected) by the plane sweep. Triangles of no area whose corners
// name one point twice are left out: they join corners the outlines share and carry no edge of
// their own. Fails with an illegal-argument error when the outlines cannot be cut.
redov::Result<void> CutRings(const redov::BaseArray<Int32>& ring,
                             const redov::BaseArray<redov::BaseArray<Int32>>& holes,
                             const redov::BaseArray<Point2>& projected, redov::BaseArray<Int32>& triangles)
{
  redov::BaseArray<Int32> cornerPoints;
  redov::BaseArray<Point2> corners;
  redov::BaseArray<Int32> ringSizes;
  RETURN_IF_ERROR(cornerPoints.CopyFrom(ring));
  RETURN_IF_ERROR(ringSizes.Append(static_cast<Int32>(ring.GetCount())));
  for (const redov::BaseArray<Int32>& hole : holes)
  {
    RETURN_IF_ERROR(cornerPoints.AppendBlock(hole.GetFirst(), hole.GetCount()));
    RETURN_IF_ERROR(ringSizes.Append(static_cast<Int32>(hole.GetCount())));
  }
  RETURN_IF_ERROR(corners.Resize(cornerPoints.GetCount()));
  for (Int c = 0; c < cornerPoints.GetCount(); ++c)
    corners[c] = projected[cornerPoints[c]];
  redov::BaseArray<Int32> cut;
  const redov::Result<void> swept = redov::TriangulatePlaneRings(corners.GetFirst(), ringSizes.GetFirst(),
                                                                 static_cast<Int32>(ringSizes.GetCount()), cut);
  if (swept.IsError())
  {
    if (swept.GetError().Is(redov::ERROR_TYPE::OUT_OF_MEMORY))
      return swept;
    return redov::IllegalArgumentError("AddNgonFromOutlines: the outlines cannot be cut into triangles");
  }
  RETURN_IF_ERROR(triangles.EnsureCapacity(triangles.GetCount() + cut.GetCount()));
  for (Int t = 0; t < cut.GetCount(); t += 3)
  {
    const Int32 a = cornerPoints[cut[t]];
    const Int32 b = cornerPoints[cut[t + 1]];
    const Int32 c = cornerPoints[cut[t + 2]];
    if (a == b || b == c || c == a)
      continue;
    RETURN_IF_ERROR(triangles.Append(a));
    RETURN_IF_ERROR(triangles.Append(b));
    RETURN_IF_ERROR(triangles.Append(c));
  }
  return redov::OK;
}

// One n-gon on its way in: its outlines in local point numbers (indices into globalPoints and
// projected), oriented for the members' winding, and its triangles in object point indices.
struct NgonCut
{
  redov::BaseArray<Int32> globalPoints;
  redov::BaseArray<Point2> projected;
  redov::BaseArray<redov::BaseArray<Int32>> oriented;
  redov::BaseArray<Int32> triangles;
};

// The axes of the plane an n-gon is cut in: across the (Newell) normal of its hull. Fails for a hull
// without area.
redov::Result<void> CutAxes(const Vector* points, const redov::BaseArray<Int32>& hull, Vector& axisU, Vector& axisV)
{
  Vector normal = OutlineNormal(points, hull.GetFirst(), hull.GetCount());
  if (normal.IsZero())
    return redov::IllegalArgumentError("AddNgonFromOutlines: the hull has no area");
  normal.Normalize();
  const Vector helper = std::fabs(normal.x) < 0.9 ? Vector(1.0, 0.0, 0.0) : Vector(0.0, 1.0, 0.0);
  axisU = redov::Cross(helper, normal).GetNormalized();
  axisV = redov::Cross(normal, axisU);
  return redov::OK;
}

// Scales projected points by a power of two (exactly) to coordinates of at most 1, where the exact
// orientation tests neither overflow nor lose their rounding errors below the smallest numbers.
// Fails when a coordinate is not finite.
redov::Result<void> ScaleToUnit(redov::BaseArray<Point2>& projected)
{
  Float largest = 0.0;
  for (const Point2& point : projected)
    largest = std::max({largest, std::fabs(point.x), std::fabs(point.y)});
  if (!std::isfinite(largest))
    return redov::IllegalArgumentError("AddNgonFromOutlines: the points are too far apart to be cut");
  int exponent = 0;
  std::frexp(largest, &exponent);
  for (Point2& point : projected)
    point = Point2{std::ldexp(point.x, -exponent), std::ldexp(point.y, -exponent)};
  return redov::OK;
}

// Numbers the distinct points of the outlines from 0 (globalPoints, sorted) and projects them onto
// the plane the n-gon is cut in (CutAxes, ScaleToUnit), so the cut costs what the n-gon's own
// points cost.
redov::Result<void> ProjectPoints(const Vector* points, const redov::BaseArray<redov::BaseArray<Int32>>& outlines,
                                  NgonCut& cut)
{
  Vector axisU;
  Vector axisV;
  RETURN_IF_ERROR(CutAxes(points, outlines[0], axisU, axisV));
  for (const redov::BaseArray<Int32>& outline : outlines)
    RETURN_IF_ERROR(cut.globalPoints.AppendBlock(outline.GetFirst(), outline.GetCount()));
  std::sort(cut.globalPoints.begin(), cut.globalPoints.end());
  const Int32* unique = std::unique(cut.globalPoints.begin(), cut.globalPoints.end());
  RETURN_IF_ERROR(cut.globalPoints.Resize(unique - cut.globalPoints.GetFirst()));
  RETURN_IF_ERROR(cut.projected.Resize(cut.globalPoints.GetCount()));
  for (Int i = 0; i < cut.globalPoints.GetCount(); ++i)
  {
    const Vector& point = points[cut.globalPoints[i]];
    cut.projected[i] = Point2{redov::Dot(point, axisU), redov::Dot(point, axisV)};
  }
  return ScaleToUnit(cut.projected);
}

// The first start of the least rotation of the cyclic sequence entry(0), ..., entry(count - 1):
// two candidate starts are compared entry by entry, and on the first difference every start from
// the larger one up to that entry is passed over (none of them starts a smaller rotation), so the
// search ends after at most 3 * count comparisons. The start found is reduced by the sequence's
// period (period(count, entry)), since every start congruent to it starts the same rotation.
template <typename ENTRY>
Int LeastRotationStart(Int count, Int period, const ENTRY& entry)
{
  Int first = 0;
  Int second = 1;
  Int k = 0;
  while (first < count && second < count && k < count)
  {
    const Int32 a = entry((first + k) % count);
    const Int32 b = entry((second + k) % count);
    if (a == b)
    {
      ++k;
      continue;
    }
    if (a > b)
      first += k + 1;
    else
      second += k + 1;
    second += first == second ? 1 : 0;
    k = 0;
  }
  return std::min(first, second) % period;
}

// The shortest shift that maps the cyclic sequence entry(0), ..., entry(count - 1) onto itself
// (count when none shorter does): from the longest proper prefix that is also a suffix (the
// prefix function of string matching), when its remainder divides count.
template <typename ENTRY>
redov::Result<Int> CyclicPeriod(Int count, const ENTRY& entry)
{
  redov::BaseArray<Int> border;
  RETURN_IF_ERROR(border.Resize(count));
  for (Int i = 1; i < count; ++i)
  {
    Int length = border[i - 1];
    while (length > 0 && entry(i) != entry(length))
      length = border[length - 1];
    border[i] = length + (entry(i) == entry(length) ? 1 : 0);
  }
  const Int shift = count - border[count - 1];
  return count % shift == 0 ? shift : count;
}

// Copies outline into canonical in the order that both of its windings share: the smaller of its
// least rotation and the least rotation of its reverse (each starting at its smallest point index).
// When both are equal, the winding whose first such start comes first in outline wins, forwards
// before backwards at the same start. reversed tells whether that order runs against outline's.
redov::Result<void> CanonicalCopy(const redov::BaseArray<Int32>& outline, redov::BaseArray<Int32>& canonical,
                                  Bool& reversed)
{
  const Int count = outline.GetCount();
  auto forwards = [&](Int k) { return outline[k]; };
  auto backwards = [&](Int k) { return outline[count - 1 - k]; };
  // A smallest point met once starts a single rotation: no shorter shift maps the outline onto itself.
  const Int32 smallest = *std::min_element(outline.begin(), outline.end());
  Int period = count;
  if (std::count(outline.begin(), outline.end(), smallest) > 1)
  {
    ASSIGN_OR_RETURN(period, CyclicPeriod(count, forwards));
  }
  const Int forwardStart = LeastRotationStart(count, period, forwards);
  // Backwards from outline's start s is the reverse from count - 1 - s: the first such start of
  // the least rotation is the last start of the reverse.
  const Int reverseStart = LeastRotationStart(count, period, backwards) + count - period;
  const Int backwardStart = count - 1 - reverseStart;
  Int k = 0;
  while (k < count && outline[(forwardStart + k) % count] == backwards((reverseStart + k) % count))
    ++k;
  reversed = k < count ? backwards((reverseStart + k) % count) < outline[(forwardStart + k) % count]
                       : backwardStart < forwardStart;
  RETURN_IF_ERROR(canonical.Resize(count));
  for (Int j = 0; j < count; ++j)
    canonical[j] = reversed ? backwards((reverseStart + j) % count) : outline[(forwardStart + j) % count];
  return redov::OK;
}

// The local number of an object point of the cut.
Int32 LocalPoint(const NgonCut& cut, Int32 point)
{
  return static_cast<Int32>(std::lower_bound(cut.globalPoints.begin(), cut.globalPoints.end(), point) -
                            cut.globalPoints.begin());
}

// Cuts one n-gon into triangles. Both windings of the outlines give the same triangles, turned
// over: the projection and the cut start from the outlines' canonical order. The triangles then
// follow the given hull's winding and the record's outlines follow the triangles (each keeps its
// given start, or ends there when turned). Oriented outlines and triangles are left in object
// point indices.
redov::Result<void> CutNgon(const Vector* points, const redov::BaseArray<redov::BaseArray<Int32>>& outlines,
                            NgonCut& cut)
{
  const Int outlineCount = outlines.GetCount();
  redov::BaseArray<redov::BaseArray<Int32>> canonical;
  redov::BaseArray<UChar> canonicalReversed;
  RETURN_IF_ERROR(canonical.Resize(outlineCount));
  RETURN_IF_ERROR(canonicalReversed.Resize(outlineCount));
  for (Int i = 0; i < outlineCount; ++i)
  {
    Bool reversed = false;
    RETURN_IF_ERROR(CanonicalCopy(outlines[i], canonical[i], reversed));
    canonicalReversed[i] = reversed;
  }
  RETURN_IF_ERROR(ProjectPoints(points, canonical, cut));
  // The canonical outlines in local point numbers. The ring runs as the hull does: the normal and
  // the area of a nearly degenerate hull are rounded differently and can disagree in sign, so the
  // projection is mirrored (exactly) when the hull runs clockwise in it. Holes are turned clockwise.
  redov::BaseArray<redov::BaseArray<Int32>> loops;
  redov::BaseArray<UChar> turned;
  RETURN_IF_ERROR(loops.Resize(outlineCount));
  RETURN_IF_ERROR(turned.Resize(outlineCount));
  for (Int i = 0; i < outlineCount; ++i)
  {
    redov::BaseArray<Int32> local;
    for (Int32 point : canonical[i])
      RETURN_IF_ERROR(local.Append(LocalPoint(cut, point)));
    if (i == 0 && OutlineArea(local, cut.projected) < 0.0)
    {
      for (Point2& point : cut.projected)
        point.y = -point.y;
    }
    turned[i] = i > 0 && RunsAgainst(local, cut.projected, false);
    RETURN_IF_ERROR(DirectedCopy(local, turned[i], loops[i]));
  }
  redov::BaseArray<Int32> ring;
  ring.Swap(loops[0]);
  RETURN_IF_ERROR(loops.Erase(0));
  const Bool convex = loops.IsEmpty() && redov::IsStrictlyConvex(ring.GetCount(), [&](Int i) -> const Point2& {
                        return cut.projected[ring[i]];
                      });
  RETURN_IF_ERROR(convex ? CutConvexRing(ring, cut.triangles) : CutRings(ring, loops, cut.projected, cut.triangles));

  const Bool hullReversed = canonicalReversed[0];
  for (Int t = 0; hullReversed && t < cut.triangles.GetCount(); t += 3)
    std::swap(cut.triangles[t + 1], cut.triangles[t + 2]);
  for (Int32& point : cut.triangles)
    point = cut.globalPoints[point];
  RETURN_IF_ERROR(cut.oriented.Resize(outlineCount));
  for (Int i = 0; i < outlineCount; ++i)
  {
    const Bool cutAgainstGiven = (turned[i] != 0) != (canonicalReversed[i] != 0);
    const Bool againstGiven = cutAgainstGiven != hullReversed;
    RETURN_IF_ERROR(DirectedCopy(outlines[i], againstGiven, cut.oriented[i]));
  }
  return redov::OK;
}

// Checks an n-gon's outlines against the object's points.
redov::Result<void> CheckOutlines(const redov::BaseArray<redov::BaseArray<Int32>>& outlines, Int32 pointCount)
{
  if (outlines.IsEmpty())
    return redov::IllegalArgumentError("AddNgonFromOutlines: no outline");
  for (const redov::BaseArray<Int32>& outline : outlines)
  {
    if (outline.GetCount() < 3)
      return redov::IllegalArgumentError("AddNgonFromOutlines: an outline has fewer than 3 points");
    for (Int32 point : outline)
    {
      if (point < 0 || point >= pointCount)
        return redov::IllegalArgumentError(redov::FormatString("AddNgonFromOutlines: point @ does not exist", point));
    }
  }
  return redov::OK;
}

// True when an n-gon is a single outline of 3 or 4 points: a plain polygon without a record.
Bool IsPlainPolygon(const redov::BaseArray<redov::BaseArray<Int32>>& outlines)
{
  return outlines.GetCount() == 1 && outlines[0].GetCount() <= 4;
}

// True when the n-gon of one outline certainly cuts: projected as CutNgon projects it (from its
// canonical order, mirrored when it runs clockwise), its ring is strictly convex, where every corner
// is an ear. Each corner is projected on its own, so no point numbering is made. False when in
// doubt (then the cut itself decides); fails only for lack of memory.
redov::Result<Bool> CutsAtOnce(const Vector* points, const redov::BaseArray<redov::BaseArray<Int32>>& outlines)
{
  if (outlines.GetCount() != 1)
    return false;
  redov::BaseArray<Int32> canonical;
  Bool reversed = false;
  RETURN_IF_ERROR(CanonicalCopy(outlines[0], canonical, reversed));
  Vector axisU;
  Vector axisV;
  if (CutAxes(points, canonical, axisU, axisV).IsError())
    return false;
  const Int count = canonical.GetCount();
  redov::BaseArray<Point2> corners;
  RETURN_IF_ERROR(corners.Resize(count));
  for (Int i = 0; i < count; ++i)
    corners[i] = Point2{redov::Dot(points[canonical[i]], axisU), redov::Dot(points[canonical[i]], axisV)};
  if (ScaleToUnit(corners).IsError())
    return false;
  auto corner = [&](Int i) -> const Point2& { return corners[i]; };
  if (RingArea(count, corner) < 0.0)
  {
    for (Point2& point : corners)
      point.y = -point.y;
  }
  return redov::IsStrictlyConvex(count, corner);
}

// True when an n-gon that is no plain polygon names one point twice in a row on an outline (an edge
// of no length; the last point and the first included).
Bool RepeatsPoints(const redov::BaseArray<redov::BaseArray<Int32>>& outlines)
{
  if (IsPlainPolygon(outlines))
    return false;
  for (const redov::BaseArray<Int32>& outline : outlines)
  {
    for (Int i = 0; i < outline.GetCount(); ++i)
    {
      if (outline[i] == outline[(i + 1) % outline.GetCount()])
        return true;
    }
  }
  return false;
}

// Copies the outlines with a point named twice or more in a row named once: an edge of no length
// bounds nothing and takes no member polygon.
redov::Result<void> WithoutRepeatedPoints(const redov::BaseArray<redov::BaseArray<Int32>>& outlines,
                                          redov::BaseArray<redov::BaseArray<Int32>>& kept)
{
  RETURN_IF_ERROR(kept.Resize(outlines.GetCount()));
  for (Int o = 0; o < outlines.GetCount(); ++o)
  {
    const redov::BaseArray<Int32>& outline = outlines[o];
    kept[o].Reset();
    for (Int i = 0; i < outline.GetCount(); ++i)
    {
      if (outline[i] != outline[(i + 1) % outline.GetCount()])
        RETURN_IF_ERROR(kept[o].Append(outline[i]));
    }
    // A point named all round stays once, to be refused as an outline of fewer than 3 points.
    if (kept[o].IsEmpty() && !outline.IsEmpty())
      RETURN_IF_ERROR(kept[o].Append(outline[0]));
  }
  return redov::OK;
}

// Checks an n-gon's outlines against the object's points and, unless it is a plain polygon, cuts it.
redov::Result<void> CheckAndCut(const Vector* points, Int32 pointCount,
                                const redov::BaseArray<redov::BaseArray<Int32>>& outlines, NgonCut& cut)
{
  RETURN_IF_ERROR(CheckOutlines(outlines, pointCount));
  return IsPlainPolygon(outlines) ? redov::Result<void>(redov::OK) : CutNgon(points, outlines, cut);
}

// One directed side of a member polygon: from -> to, the member and the side's number.
struct MemberSide
{
  Int32 from = 0;
  Int32 to = 0;
  Int32 member = 0;
  Int32 side = 0;

  // Ordered by the edge, then member and side, so the first match is the first member's first side.
  Bool operator<(const MemberSide& other) const
  {
    if (from != other.from)
      return from < other.from;
    if (to != other.to)
      return to < other.to;
    return member != other.member ? member < other.member : side < other.side;
  }
};

// The directed sides of the member polygons (a triangle has no side 2), sorted for lookup.
redov::Result<void> SortMemberSides(const CPolygon* polygons, Int32 firstPolygon, Int32 memberCount,
                                    redov::BaseArray<MemberSide>& sides)
{
  sides.Reset();
  RETURN_IF_ERROR(sides.EnsureCapacity(4 * static_cast<Int>(memberCount)));
  for (Int32 m = 0; m < memberCount; ++m)
  {
    const CPolygon& polygon = polygons[firstPolygon + m];
    const Int32 corners[4] = {polygon.a, polygon.b, polygon.c, polygon.d};
    for (Int32 side = 0; side < 4; ++side)
    {
      if (side == 2 && polygon.IsTriangle())
        continue;
      RETURN_IF_ERROR(sides.Append(MemberSide{corners[side], corners[(side + 1) % 4], m, side}));
    }
  }
  std::sort(sides.begin(), sides.end());
  return redov::OK;
}

// The edge code of the directed edge from -> to among the member polygons (the first member's
// first such side), or 0 with found false.
UInt32 FindEdgeCode(const redov::BaseArray<MemberSide>& sides, Int32 firstPolygon, Int32 from, Int32 to, Bool& found)
{
  const MemberSide* match = std::lower_bound(sides.begin(), sides.end(), MemberSide{from, to, 0, 0});
  found = match != sides.end() && match->from == from && match->to == to;
  if (!found)
    return 0;
  return (static_cast<UInt32>(firstPolygon + match->member) << 2) | static_cast<UInt32>(match->side);
}
// The record codes of the n-gon whose members start at firstPolygon: every outline edge in
// outline order, then the members without an outline edge.
redov::Result<void> MakeNgonCodes(const CPolygon* polygons, Int32 firstPolygon, Int32 memberCount,
                                  const redov::BaseArray<redov::BaseArray<Int32>>& oriented,
                                  redov::BaseArray<UInt32>& codes)
{
  codes.Reset();
  redov::BaseArray<MemberSide> sides;
  RETURN_IF_ERROR(SortMemberSides(polygons, firstPolygon, memberCount, sides));
  redov::BaseArray<UChar> named;
  RETURN_IF_ERROR(named.Resize(memberCount));
  for (const redov::BaseArray<Int32>& outline : oriented)
  {
    for (Int i = 0; i < outline.GetCount(); ++i)
    {
      Bool found = false;
      UInt32 code = FindEdgeCode(sides, firstPolygon, outline[i], outline[(i + 1) % outline.GetCount()], found);
      if (!found)
        return redov::IllegalStateError("AddNgonFromOutlines: an outline edge has no member polygon");
      const Int32 member = NgonCodePolygon(code) - firstPolygon;
      if (named[member])
        code |= NGONCODE_REPEATED;
      named[member] = 1;
      if (i == outline.GetCount() - 1)
        code |= NGONCODE_OUTLINEEND;
      RETURN_IF_ERROR(codes.Append(code));
    }
  }
  for (Int32 m = 0; m < memberCount; ++m)
  {
    if (!named[m])
      RETURN_IF_ERROR(codes.Append((static_cast<UInt32>(firstPolygon + m) << 2) | NGONCODE_NOEDGE));
  }
  return redov::OK;
}
} // namespace

redov::Result<void> AddNgonsFromOutlines(PolygonObject* object, const NgonOutlineList& givenNgons,
                                         redov::BaseArray<Int32>& firstPolygons, Int* failedNgon)
{
  if (failedNgon)
    *failedNgon = -1;
  if (!object)
    return redov::IllegalArgumentError("AddNgonFromOutlines: invalid PolygonObject");
  NgonOutlineList kept;
  const Bool anyRepeats = std::any_of(givenNgons.begin(), givenNgons.end(), RepeatsPoints);
  for (Int n = 0; anyRepeats && n < givenNgons.GetCount(); ++n)
  {
    ASSIGN_OR_RETURN(redov::BaseArray<redov::BaseArray<Int32>> & keptNgon, kept.Append());
    RETURN_IF_ERROR(WithoutRepeatedPoints(givenNgons[n], keptNgon));
  }
  const NgonOutlineList& ngons = anyRepeats ? kept : givenNgons;
  const Int32 pointCount = object->GetPointCount();
  const Vector* points = object->GetPointR();
  // Cut every n-gon first: a bad one fails before the object changes.
  redov::BaseArray<NgonCut> cuts;
  RETURN_IF_ERROR(cuts.Resize(ngons.GetCount()));
  Int32 newPolygons = 0;
  for (Int n = 0; n < ngons.GetCount(); ++n)
  {
    const redov::Result<void> cut = CheckAndCut(points, pointCount, ngons[n], cuts[n]);
    if (cut.IsError())
    {
      if (failedNgon)
        *failedNgon = n;
      return cut;
    }
    newPolygons += IsPlainPolygon(ngons[n]) ? 1 : static_cast<Int32>(cuts[n].triangles.GetCount() / 3);
  }

  Int32 next = object->GetPolygonCount();
  if (!object->ResizeObject(pointCount, next + newPolygons))
    return redov::OutOfMemoryError();
  CPolygon* polygons = object->GetPolygonW();
  RETURN_IF_ERROR(firstPolygons.Resize(ngons.GetCount()));
  const Bool anyRecord = std::any_of(ngons.begin(), ngons.end(), [](const auto& n) { return !IsPlainPolygon(n); });
  if (anyRecord && !object->GetAndBuildNgon())
    return redov::OutOfMemoryError("AddNgonFromOutlines: call to GetAndBuildNgon failed");
  redov::BaseArray<UInt32> codes;
  for (Int n = 0; n < ngons.GetCount(); ++n)
  {
    firstPolygons[n] = next;
    if (IsPlainPolygon(ngons[n]))
    {
      const redov::BaseArray<Int32>& hull = ngons[n][0];
      polygons[next++] = CPolygon{hull[0], hull[1], hull[2], hull.GetCount() == 4 ? hull[3] : hull[2]};
      continue;
    }
    const redov::BaseArray<Int32>& triangles = cuts[n].triangles;
    const Int32 memberCount = static_cast<Int32>(triangles.GetCount() / 3);
    for (Int32 m = 0; m < memberCount; ++m)
      polygons[next + m] = CPolygon{triangles[3 * m], triangles[3 * m + 1], triangles[3 * m + 2], triangles[3 * m + 2]};
    RETURN_IF_ERROR(MakeNgonCodes(polygons, next, memberCount, cuts[n].oriented, codes));
    if (!object->GetNgonBase()->Create(codes.GetFirst(), static_cast<Int32>(codes.GetCount())))
      return redov::OutOfMemoryError("AddNgonFromOutlines: call to NgonBase Create failed");
    next += memberCount;
  }
  if (anyRecord)
  {
    NgonBase* records = object->GetNgonBase();
    records->InitMap();
    if (!records->ResetPoints(object))
      return redov::IllegalStateError("AddNgonFromOutlines: call to NgonBase ResetPoints failed");
  }
  return redov::OK;
}

redov::Result<Int32> AddNgonFromOutlines(PolygonObject* object,
                                         const redov::BaseArray<redov::BaseArray<Int32>>& outlines)
{
  NgonOutlineList ngons;
  RETURN_IF_ERROR(ngons.Resize(1));
  RETURN_IF_ERROR(ngons[0].Resize(outlines.GetCount()));
  for (Int i = 0; i < outlines.GetCount(); ++i)
    RETURN_IF_ERROR(ngons[0][i].CopyFrom(outlines[i]));
  redov::BaseArray<Int32> firstPolygons;
  RETURN_IF_ERROR(AddNgonsFromOutlines(object, ngons, firstPolygons));
  return firstPolygons[0];
}

redov::Result<void> CheckNgonOutlines(const Vector* points, Int32 pointCount,
                                      const redov::BaseArray<redov::BaseArray<Int32>>& givenOutlines)
{
  redov::BaseArray<redov::BaseArray<Int32>> kept;
  const Bool repeats = RepeatsPoints(givenOutlines);
  if (repeats)
    RETURN_IF_ERROR(WithoutRepeatedPoints(givenOutlines, kept));
  const redov::BaseArray<redov::BaseArray<Int32>>& outlines = repeats ? kept : givenOutlines;
  RETURN_IF_ERROR(CheckOutlines(outlines, pointCount));
  if (IsPlainPolygon(outlines))
    return redov::OK;
  ASSIGN_OR_RETURN(const Bool convex, CutsAtOnce(points, outlines));
  if (convex)
    return redov::OK;
  NgonCut cut;
  return CutNgon(points, outlines, cut);
}
