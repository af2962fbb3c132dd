// ZoraderoMesh parallel-border correction: moves the offset vertices along the open borders so that
// each offset border edge runs parallel to its source edge, mitring the corners where two border
// edges meet, and splits a corner where one edge's offset line runs along the neighbour's offset plane.
#include <algorithm>
#include <cmath>

#include "redov/geom/geometryutils.h"
#include "tools/zoradero_mesh.h"
#include "tools/zoradero_utils.h"
#include "zoradero_build.h"

using namespace redov;
using ZoraderoUtils::AreCoplanar;
using ZoraderoUtils::AreParallel;
using ZoraderoUtils::kTolerance;

// One corner of a border record B (the edge from a to b) and the neighbouring record X that meets B
// there: j at a, l at b. Everything is read from the mesh when the corner's turn comes, since
// earlier corrections move offset vertices.
struct ZoraderoBorderCorner
{
  Int record = 0;            // index of B
  UInt32 neighbour = 0;      // index of X
  Bool atStart = true;       // the corner is a (else b)
  Int vertexEntry = 1;       // entry of B's vertex list that a split puts the new vertex into
  Int32 vertex = -1;         // the source vertex at the corner
  Int32 offsetVertex = -1;   // its offset vertex
  Vector corner;             // its position (P0 at a, P1 at b)
  Vector direction;          // E = P1 - P0, B's source direction
  Vector normal;             // N, B's border normal
  Vector ownLinePoint;       // corner + d N, on B's offset line and plane
  Vector farOffset;          // offset position at B's other end (Q1 at a, Q0 at b)
  Vector neighbourNormal;    // M, unit normal of X's polygon
  Vector neighbourPoint;     // corner-side end of X's offset line (C0 of j, C3 of l)
  Vector neighbourDirection; // G, X's source direction
  Vector neighbourEnd;       // source position of X's far end
  Vector neighbourOffsetEnd; // offset position of X's far end
  Bool coplanarTest = false; // the four points of the coplanarity test exist
  Vector coplanar[4];
  Bool lengthTest = false; // the lengths of the long-edge test exist
  Float64 lengthLimit[2] = {0.0, 0.0};
  Bool farEdgeParallel = false; // the record meeting B's other end has its offset edge parallel
};

namespace
{
constexpr UInt32 kNoRecord = UInt32(-1);
// Face normals closer than this are treated as one surface bending slightly.
constexpr Float64 kNearlyFlatDegrees = 25.0;
constexpr Float64 kDegreesPerRadian = 57.29577951308232;
// Candidate corners must differ by more than this in summed angles to be preferred; unit directions
// within this distance count as equal.
constexpr Float64 kCandidateMargin = 0.01;

// Line through linePoint along lineDirection met with a plane; zero (and met false) when they do not meet.
Vector LinePlanePoint(const Vector& linePoint, const Vector& lineDirection, const Vector& planePoint,
                      const Vector& planeNormal, Bool& met)
{
  Vector point;
  met = IntersectLinePlane(linePoint, lineDirection, planePoint, planeNormal, kTolerance, point);
  return point;
}

// The point of three planes, zero when they share no single point.
Vector ThreePlanePoint(const Vector& pa, const Vector& na, const Vector& pb, const Vector& nb, const Vector& pc,
                       const Vector& nc)
{
  Vector point;
  static_cast<void>(ZoraderoUtils::IntersectThreePlanes(pa, na, pb, nb, pc, nc, point));
  return point;
}

// Sum of the angles by which a corner candidate bends the two offset edges meeting at it, taken in
// border order: the edge arriving from before (its far end and direction), then the edge leaving.
Float64 CornerDeviation(const Vector& candidate, const Vector& beforeEnd, const Vector& beforeDirection,
                        const Vector& afterEnd, const Vector& afterDirection)
{
  return std::abs(GetAngle(candidate - beforeEnd, beforeDirection)) +
         std::abs(GetAngle(afterEnd - candidate, afterDirection));
}

// The neighbour of vertex in the outline of polygon that holds the segment from vertex to from, on
// the side away from from; INVALID when no segment joins the two.
MeshValue OtherOutlineNeighbour(const MeshPolygon& polygon, MeshValue vertex, MeshValue from)
{
  Int32 outline = -1;
  const Int32 segment = polygon.FindEdge(vertex, from, outline);
  if (segment < 0)
    return MeshConstant::INVALID;
  const Int32 count = polygon.GetOutlineVertexCount(outline);
  const MeshValue* ring = polygon.GetOutlineVertexPtr(outline);
  return ring[segment] == vertex ? ring[(segment + count - 1) % count] : ring[(segment + 2) % count];
}

// Reads the neighbouring record's polygon normal, source ends and offset line ends.
struct NeighbourBorder
{
  Bool exists = false;
  Vector m, r0, r3, c0, c3, g;
};
} // namespace

Result<Int32> ZoraderoMesh::AppendSplitVertex(Int32 like, const Vector& position)
{
  // The new vertex stands in for the offset vertex like in one offset polygon, so it takes every
  // map value of like and then its own position.
  RETURN_IF_ERROR(_mesh->AppendVertex());
  const Int32 vertex = Int32(_mesh->GetVertexCount() - 1);
  RETURN_IF_ERROR(DuplicateVertex(like, vertex));
  RETURN_IF_ERROR(MoveVertex(vertex, position));
  return vertex;
}

Result<void> ZoraderoMesh::SplitBorderCorner(const ZoraderoBorderCorner& c, const Vector& position,
                                             IndexSet& splitVertices)
{
  // The new vertex takes the offset vertex's place in B's cap. The step from it back to the offset
  // vertex, which the polygons around the corner keep, is a side of the cap across the corner and of
  // B's offset polygon (GenerateOffsetPolygons puts the new vertex in beside the offset vertex).
  ASSIGN_OR_RETURN(const Int32 splitVertex, AppendSplitVertex(c.offsetVertex, position));
  _borderData[c.record]._vertices[c.vertexEntry] = UInt32(splitVertex);
  ASSIGN_OR_RETURN(const UInt32 across, FindCapAcrossCorner(c));
  RETURN_IF_ERROR(_borderData[Int(across)].Append(splitVertex, std::minmax(c.vertex, c.offsetVertex)));
  return splitVertices.Insert(UInt32(c.vertex));
}

Result<UInt32> ZoraderoMesh::FindCapAcrossCorner(const ZoraderoBorderCorner& c) const
{
  // B's cap runs from a up to its offset and down again to b: the cap whose side pairs with it runs the
  // other way, so its record ends at a (base vertex 3) or starts at b (base vertex 0). The processed
  // polygons around the vertex from B's polygon on, each joined to the next across an edge they
  // share, lead to that record within B's sheet where several sheets touch at the vertex.
  const Int end = c.atStart ? 3 : 0;
  const MeshValue vertex = MeshValue(c.vertex);
  MeshValue polygon = MeshValue(_borderData[c.record]._polygon);
  MeshValue from = MeshValue(_borderData[c.record]._baseVertices[end]);
  BaseArray<MeshEdge> edges;
  const Int around = _mesh->GetVertexPolygons(Int(vertex)).GetCount();
  for (Int step = 0; step < around; ++step)
  {
    const MeshValue next = OtherOutlineNeighbour(*_mesh->GetPolygon(Int(polygon)), vertex, from);
    if (next == MeshConstant::INVALID)
      break;
    Int first = 0;
    Int last = 0;
    GetPolygonRecords(Int(polygon), first, last);
    for (Int r = first; r < last; ++r)
    {
      if (_borderData[r]._baseVertices[end] == c.vertex && _borderData[r]._baseVertices[3 - end] == Int32(next))
        return UInt32(r);
    }
    edges.Reset();
    RETURN_IF_ERROR(_mesh->FindEdges(vertex, next, edges));
    MeshValue across = MeshConstant::INVALID;
    for (const MeshEdge& edge : edges)
    {
      if (edge._polygon != polygon && Int(edge._polygon) < _polygonData.GetCount() &&
          _polygonData[Int(edge._polygon)]._selected)
        across = edge._polygon;
    }
    if (across == MeshConstant::INVALID)
      break;
    polygon = across;
    from = next;
  }

  // Sheets wound against each other: the neighbour where it runs the other way, else the last record
  // that does.
  if (_borderData[Int(c.neighbour)]._baseVertices[end] == c.vertex)
    return c.neighbour;
  for (Int i = Int(_borderByVertexStart[c.vertex + 1]) - 1; i >= Int(_borderByVertexStart[c.vertex]); --i)
  {
    const UInt32 record = _borderByVertex[i];
    if (record != UInt32(c.record) && _borderData[Int(record)]._baseVertices[end] == c.vertex)
      return record;
  }
  return c.neighbour;
}

Result<void> ZoraderoMesh::CorrectBorderCorner(const ZoraderoBorderCorner& c, IndexSet& splitVertices)
{
  const Float64 d = _offset;
  const Vector& e = c.direction;
  const Vector& n = c.normal;
  const Vector& m = c.neighbourNormal;
  const Vector& g = c.neighbourDirection;
  Vector v;
  Vector x;
  Bool met = false;

  if (IntersectLines(c.ownLinePoint, e, c.neighbourPoint, g, kTolerance, x))
  {
    // The two offset lines meet at x; t is the corner of the two offset planes and the plane of the
    // two source edges (its normal from the edges scaled, so that it neither overflows nor vanishes
    // on a model of any size; the point does not depend on the normal's length).
    const Vector t = ThreePlanePoint(c.ownLinePoint, n, c.neighbourPoint, m, c.corner, ScaledCross(e, g));
    v = ZoraderoUtils::ChooseCornerPoint(c.corner, x, t);
    if (!(AreParallel(v - c.farOffset, e) && AreParallel(v - c.neighbourOffsetEnd, c.corner - c.neighbourEnd)))
    {
      // Either B's offset edge line meets X's offset plane, or X's offset edge line meets B's plane.
      Bool ownMet = false;
      Bool neighbourMet = false;
      const Vector ownCandidate = LinePlanePoint(c.farOffset, e, c.neighbourPoint, m, ownMet);
      const Vector neighbourCandidate =
        LinePlanePoint(c.neighbourOffsetEnd, c.neighbourEnd - c.corner, c.ownLinePoint, n, neighbourMet);
      auto deviation = [&](const Vector& w) {
        return c.atStart ? CornerDeviation(w, c.neighbourOffsetEnd, g, c.farOffset, e)
                         : CornerDeviation(w, c.farOffset, e, c.neighbourOffsetEnd, g);
      };
      // At a the own candidate is tried first, at b the neighbour's. A candidate that does not
      // exist is not compared (its holder would be the world origin), and neither is one that bends
      // the two edges clearly more than the corner point v does: where the two offset planes are
      // nearly one (a bent polygon's own corner), a line meets the other plane far along the edge
      // and would fold or collapse the offset border there.
      const Float64 cornerDeviation = deviation(v);
      auto usable = [&](Bool exists, const Vector& w) {
        return exists && deviation(w) < cornerDeviation + kCandidateMargin;
      };
      const Vector& first = c.atStart ? ownCandidate : neighbourCandidate;
      const Vector& second = c.atStart ? neighbourCandidate : ownCandidate;
      const Bool firstUsable = usable(c.atStart ? ownMet : neighbourMet, first);
      const Bool secondUsable = usable(c.atStart ? neighbourMet : ownMet, second);
      if (firstUsable && (!secondUsable || deviation(first) < deviation(second) - kCandidateMargin))
        v = first;
      else if (secondUsable)
        v = second;
    }
    return MoveVertex(c.offsetVertex, v);
  }

  if (GetAngle(n, m) * kDegreesPerRadian < kNearlyFlatDegrees)
  {
    // Nearly one surface: move along the sum of the two normals onto B's offset plane. The line
    // misses the plane only where B's normal vanishes (a polygon without area) or the offset is 0:
    // the corner then stays where it is rather than going to the origin.
    v = LinePlanePoint(c.corner, n * d + m * d, c.ownLinePoint, n, met);
    return met ? MoveVertex(c.offsetVertex, v) : Result<void>(OK);
  }

  x = LinePlanePoint(c.ownLinePoint, e, c.neighbourPoint, m, met);
  if (met)
  {
    // B's offset line meets X's offset plane at x; X's offset line meets B's plane at y.
    Bool yMet = false;
    const Vector y = LinePlanePoint(c.neighbourPoint, g, c.ownLinePoint, n, yMet);
    if (!yMet)
      v = x;
    else if (!c.coplanarTest || !AreCoplanar(c.coplanar[0], c.coplanar[1], c.coplanar[2], c.coplanar[3]))
    {
      v = (x - c.corner).GetLength() < (y - c.corner).GetLength() ? x : y;
      const Float64 bothLengths = e.GetLength() + g.GetLength();
      if (c.lengthTest && bothLengths > c.lengthLimit[0] && bothLengths > c.lengthLimit[1])
      {
        const Vector corner3 = ThreePlanePoint(c.ownLinePoint, n, c.neighbourPoint, m, c.corner, ScaledCross(e, g));
        const Vector alongBorder = c.atStart ? c.farOffset - corner3 : corner3 - c.farOffset;
        if ((alongBorder.GetNormalized() - e.GetNormalized()).GetLength() <= kCandidateMargin)
          v = corner3;
      }
    }
    else
    {
      // x is kept when it lies on B's offset plane along E from u1 and on X's offset plane along G
      // from u2. Both points exist here: u1's line runs along G onto B's plane as y's does, u2's along
      // E onto X's plane as x's does.
      Bool u1Met = false;
      Bool u2Met = false;
      const Vector u1 = LinePlanePoint(c.corner, g, c.ownLinePoint, n, u1Met);
      const Vector u2 = LinePlanePoint(c.corner, e, c.neighbourPoint, m, u2Met);
      v = u1Met && u2Met && AreParallel(x - u1, e) && AreParallel(x - u2, g) ? x : y;
    }
    return MoveVertex(c.offsetVertex, v);
  }

  // B's offset line runs along X's offset plane: split the corner, once per source vertex.
  if (splitVertices.Contains(UInt32(c.vertex)) || !c.farEdgeParallel)
    return OK;
  Vector splitPosition;
  if (!IntersectLines(c.ownLinePoint, e, c.corner, g, kTolerance, splitPosition))
    splitPosition = c.ownLinePoint;
  if (!AreParallel(splitPosition - c.farOffset, e))
    return OK;
  return SplitBorderCorner(c, splitPosition, splitVertices);
}

Result<void> ZoraderoMesh::CorrectParallelBorders()
{
  if constexpr (zoradero_build::THIS_BUILD.shortBorderCorrection)
    return CorrectParallelBordersShort();
  const Float64 d = _offset;
  IndexSet splitVertices;

  auto neighbourOf = [&](UInt32 record) {
    NeighbourBorder x;
    if (record == kNoRecord) // not reached: open borders form closed loops, so every corner has a neighbour
      return x;
    const ZoraderoBorderData& border = _borderData[Int(record)];
    x.exists = true;
    x.m = _mesh->CalculatePolygonNormal(border._polygon, true, 0);
    x.r0 = GetPosition(Int32(border._vertices[0]));
    x.r3 = GetPosition(Int32(border._vertices[3]));
    x.c0 = x.r0 + x.m * d;
    x.c3 = x.r3 + x.m * d;
    x.g = x.r3 - x.r0;
    return x;
  };
  // Source position of vertex entry k of record, zero for a missing record.
  auto recordPosition = [&](UInt32 record, Int k) {
    return record == kNoRecord ? Vector() : GetPosition(Int32(_borderData[Int(record)]._vertices[k]));
  };
  // True when the source edge from vertex to the record's entry k and its offset edge are parallel.
  auto edgeStaysParallel = [&](UInt32 record, Int k, const Vector& position, const Vector& offsetPosition) {
    if (record == kNoRecord) // not reached: open borders form closed loops, so every corner has a neighbour
      return false;
    const Int32 end = Int32(_borderData[Int(record)]._vertices[k]);
    const Int32 offsetEnd = GetOffsetVertex(end);
    return offsetEnd >= 0 && AreParallel(position - GetPosition(end), offsetPosition - GetPosition(offsetEnd));
  };

  const Int recordCount = _borderData.GetCount();
  for (Int i = 0; i < recordCount; ++i)
  {
    const UInt32 record = UInt32(i);
    const Int32 a = Int32(_borderData[i]._vertices[0]);
    const Int32 b = Int32(_borderData[i]._vertices[3]);
    const Int32 offsetA = GetOffsetVertex(a);
    const Int32 offsetB = GetOffsetVertex(b);
    if (offsetA < 0 || offsetB < 0)
      continue;
    const Vector p0 = GetPosition(a);
    const Vector p1 = GetPosition(b);
    const Vector q1 = GetPosition(offsetB);
    const Vector e = p1 - p0;
    if (AreParallel(q1 - GetPosition(offsetA), e))
      continue;

    const Vector n = GetBorderNormal(record);
    const UInt32 j = FindBorderByVertex(record, _borderData[i]._baseVertices[0]);
    const UInt32 l = FindBorderByVertex(record, _borderData[i]._baseVertices[3]);
    const UInt32 k = j == kNoRecord ? kNoRecord : FindBorderByVertex(j, _borderData[Int(j)]._baseVertices[0]);
    const UInt32 kPrime = l == kNoRecord ? kNoRecord : FindBorderByVertex(l, _borderData[Int(l)]._baseVertices[3]);
    const NeighbourBorder atA = neighbourOf(j);
    const NeighbourBorder atB = neighbourOf(l);

    // Corner at a, with neighbour j (a missing neighbour or far offset vertex leaves it unchanged).
    const Int32 j0 = atA.exists ? Int32(_borderData[Int(j)]._vertices[0]) : -1;
    const Int32 offsetJ0 = GetOffsetVertex(j0);
    if (atA.exists && offsetJ0 >= 0)
    {
      ZoraderoBorderCorner c;
      c.record = i;
      c.neighbour = j;
      c.atStart = true;
      c.vertexEntry = 1;
      c.vertex = a;
      c.offsetVertex = offsetA;
      c.corner = p0;
      c.direction = e;
      c.normal = n;
      c.ownLinePoint = p0 + n * d;
      c.farOffset = q1;
      c.neighbourNormal = atA.m;
      c.neighbourPoint = atA.c0;
      c.neighbourDirection = atA.g;
      c.neighbourEnd = GetPosition(j0);
      c.neighbourOffsetEnd = GetPosition(offsetJ0);
      c.coplanarTest = k != kNoRecord;
      c.coplanar[0] = p1;
      c.coplanar[1] = p0;
      c.coplanar[2] = atA.r0;
      c.coplanar[3] = recordPosition(k, 0);
      c.lengthTest = k != kNoRecord && atB.exists;
      c.lengthLimit[0] = (p1 - atB.r3).GetLength() + atA.g.GetLength();
      c.lengthLimit[1] = (atA.r0 - recordPosition(k, 0)).GetLength() + e.GetLength();
      c.farEdgeParallel = edgeStaysParallel(l, 3, p1, q1);
      RETURN_IF_ERROR(CorrectBorderCorner(c, splitVertices));
    }

    // Corner at b, with neighbour l; the offset vertex at a is read again after its move.
    const Int32 l3 = atB.exists ? Int32(_borderData[Int(l)]._vertices[3]) : -1;
    const Int32 offsetL3 = GetOffsetVertex(l3);
    if (atB.exists && offsetL3 >= 0)
    {
      const Vector q0 = GetPosition(offsetA);
      ZoraderoBorderCorner c;
      c.record = i;
      c.neighbour = l;
      c.atStart = false;
      c.vertexEntry = 2;
      c.vertex = b;
      c.offsetVertex = offsetB;
      c.corner = p1;
      c.direction = e;
      c.normal = n;
      c.ownLinePoint = p1 + n * d;
      c.farOffset = q0;
      c.neighbourNormal = atB.m;
      c.neighbourPoint = atB.c3;
      c.neighbourDirection = atB.g;
      c.neighbourEnd = GetPosition(l3);
      c.neighbourOffsetEnd = GetPosition(offsetL3);
      c.coplanarTest = kPrime != kNoRecord;
      c.coplanar[0] = p1;
      c.coplanar[1] = p0;
      c.coplanar[2] = recordPosition(kPrime, 0);
      c.coplanar[3] = recordPosition(kPrime, 3);
      c.lengthTest = kPrime != kNoRecord && atA.exists;
      c.lengthLimit[0] = (recordPosition(kPrime, 3) - atB.r3).GetLength() + atB.g.GetLength();
      c.lengthLimit[1] = (p0 - atA.r0).GetLength() + e.GetLength();
      c.farEdgeParallel = edgeStaysParallel(j, 0, p0, q0);
      RETURN_IF_ERROR(CorrectBorderCorner(c, splitVertices));
    }
  }
  return OK;
}

Result<void> ZoraderoMesh::CorrectBorderCornerShort(const ZoraderoBorderCorner& c)
{
  // The two offset lines meet, or else B's offset line meets the neighbour's offset plane.
  Vector meeting;
  if (IntersectLines(c.ownLinePoint, c.direction, c.neighbourPoint, c.neighbourDirection, kTolerance, meeting) ||
      IntersectLinePlane(c.ownLinePoint, c.direction, c.neighbourPoint, c.neighbourNormal, kTolerance, meeting))
    return MoveVertex(c.offsetVertex, meeting);
  // Otherwise, as where the two source edges run parallel, the corner sits on B's own offset line. It is
  // not split: every other corner of this correction moves the one offset vertex that all polygons
  // around the source vertex share, and a new vertex for B alone would open the offset surface between
  // the two (on the nearly flat, nearly straight borders where this is met, a twisted sliver).
  return MoveVertex(c.offsetVertex, c.ownLinePoint);
}

Result<void> ZoraderoMesh::CorrectParallelBordersShort()
{
  const Float64 d = _offset;
  // One corner of record i: its source vertex at entry 0 (a) or 3 (b) and the neighbour meeting it
  // there; a missing neighbour or offset vertex leaves the corner unchanged.
  auto correctCorner = [&](Int i, Bool atStart) -> Result<void> {
    const ZoraderoBorderData& border = _borderData[i];
    const Int32 a = Int32(border._vertices[0]);
    const Int32 b = Int32(border._vertices[3]);
    const Int32 vertex = atStart ? a : b;
    const Int32 offsetVertex = GetOffsetVertex(vertex);
    const UInt32 neighbour = FindBorderByVertex(UInt32(i), border._baseVertices[atStart ? 0 : 3]);
    if (offsetVertex < 0 || neighbour == kNoRecord) // not reached: open borders form closed loops of processed vertices
      return OK;
    const ZoraderoBorderData& other = _borderData[Int(neighbour)];
    const Vector r0 = GetPosition(Int32(other._vertices[0]));
    const Vector r3 = GetPosition(Int32(other._vertices[3]));
    ZoraderoBorderCorner c;
    c.offsetVertex = offsetVertex;
    c.corner = GetPosition(vertex);
    c.direction = GetPosition(b) - GetPosition(a);
    c.normal = GetBorderNormal(UInt32(i));
    c.ownLinePoint = c.corner + c.normal * d;
    c.neighbourNormal = _mesh->CalculatePolygonNormal(other._polygon, true, 0);
    c.neighbourPoint = (atStart ? r0 : r3) + c.neighbourNormal * d;
    c.neighbourDirection = r3 - r0;
    return CorrectBorderCornerShort(c);
  };

  const Int recordCount = _borderData.GetCount();
  for (Int i = 0; i < recordCount; ++i)
  {
    RETURN_IF_ERROR(correctCorner(i, true));
    RETURN_IF_ERROR(correctCorner(i, false));
  }
  return OK;
}
