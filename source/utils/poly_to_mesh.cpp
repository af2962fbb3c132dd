#include "utils/poly_to_mesh.h"

#include <algorithm>
#include <cstring>

#include "redov/core/assert.h"
#include "redov/core/parallelfor.h"
#include "redov/core/profiling.h"
#include "utils/debugpreferences.h"
#include "utils/poly_to_mesh_selections.h"
#include "utils/tags_to_maps.h"
#include "veriri/animation.h"
#include "veriri/modeling.h"
#include "veriri/preferences.h"
#include "zoradero_build.h"
#include "utils/steplabels.h"

namespace redov
{

namespace
{
// Whether this build passes the labelled step points of this part of the conversion.
constexpr bool MARKS_STEP_LABELS = zoradero_build::THIS_BUILD.marksPolyToMeshStepLabels;

constexpr const char kUnit[] = "source/utils/poly_to_mesh";

REDOV_PROFILING_FUNCTION(g_convertPolyToMeshProfile, kUnit, "ConvertPolyToMeshObject");
ZORADERO_STEP_LABEL(g_initializeDone, kUnit, "ConvertPolyToMeshObject", "meshObject Initialize()");
REDOV_PROFILING_FUNCTION(g_convertVerticesProfile, kUnit, "ConvertVertices");
REDOV_PROFILING_FUNCTION(g_convertPolygonsProfile, kUnit, "ConvertPolygons");
ZORADERO_STEP_LABEL(g_tablesPrepared, kUnit, "ConvertPolygons", "Prepared state translation memory");
ZORADERO_STEP_LABEL(g_ngonsDone, kUnit, "ConvertPolygons", "nGon processing");
REDOV_PROFILING_FUNCTION(g_dropSmallNgonsProfile, kUnit, "DropSmallNgons");

// Points copied per block of the parallel point copy.
constexpr Int kPointBlock = 512;
// Source polygons per block of the parallel plain-polygon pass.
constexpr Int kPlainPolygonBlock = 4096;
// Flags of the vertex and polygon appends (accepted by the mesh, changing nothing).
constexpr Int32 kAppendVertexFlags = 6;
constexpr Int32 kAppendPolygonFlags = 2;
// An n-gon whose outline has at most this many edges is dissolved before the conversion.
constexpr Int32 kSmallNgonEdges = 4;
// The data flags handed to the host's n-gon drop and change application.
constexpr Int32 kNoFlags = 0;

// Corner code of a source polygon side: polygon in bits 0 to 29, side in bits 30 and 31.
constexpr UInt32 CornerCode(UInt32 polygon, UInt32 side) { return polygon | side << 30; }

// The four point indices of a source polygon as corners 0..3.
struct PolygonCorners
{
  UInt32 point[4];
  Bool triangle;
};

// The corners of polygon.
PolygonCorners CornersOf(const CPolygon& polygon)
{
  return PolygonCorners{{static_cast<UInt32>(polygon.a), static_cast<UInt32>(polygon.b), static_cast<UInt32>(polygon.c),
                         static_cast<UInt32>(polygon.d)},
                        polygon.c == polygon.d};
}

// Number of codes of an n-gon record; a record without a code array has none.
Int32 CodeCount(const NgonOutline& record) { return record.edges ? std::max(record.count, 0) : 0; }

// True when the first three corners repeat a point: the mesh reads such a tessellation entry as the
// end of the n-gon's pieces, so every entry after it would be lost.
Bool EndsTessellation(const PolygonCorners& corners)
{
  const UInt32* point = corners.point;
  return point[0] == point[1] || point[1] == point[2] || point[2] == point[0];
}

// True when code, of n-gon record `record` in an object of polygonCount polygons, carries an outline
// edge: its no-edge bit is clear, no earlier record took its member and the member has area to hold
// it. owner holds per polygon the record that took it as a member, or NOTOK while none has. A member
// whose entry ends the tessellation leaves no piece, and a member of an earlier n-gon (the first
// mention wins) is no piece of this one, so neither's sides can bound this n-gon. A code naming no
// polygon of the object counts, to be refused when the outline is built.
Bool IsOutlineCode(UInt32 code, Int32 record, const BaseArray<Int32>& owner, const CPolygon* polygons,
                   Int32 polygonCount)
{
  const Int32 q = NgonCodePolygon(code);
  if (code & NGONCODE_NOEDGE)
    return false;
  if (q >= polygonCount)
    return true;
  return (owner[q] == NOTOK || owner[q] == record) && !EndsTessellation(CornersOf(polygons[q]));
}

// The n-gon records in order, which of them are small and which takes each polygon as a member.
struct NgonMembership
{
  BaseArray<Int32> owner; // per polygon: the record that takes it, or NOTOK
  BaseArray<UChar> small; // per record: 1 when it is dissolved as a small n-gon
  Bool anySmall = false;
};

// Decides record by record, in order, which n-gon records of an object of polygonCount polygons are
// small and which record takes each polygon: a record whose outline edges (IsOutlineCode, against
// the members the records before it took) are at most kSmallNgonEdges is small and takes nothing;
// any other takes every polygon it names that is still free. Deciding in order gives the members
// the conversion finds once the small records are gone. Fails only for lack of memory.
Result<void> AssignNgonMembers(const NgonOutline* records, Int32 recordCount, const CPolygon* polygons,
                               Int32 polygonCount, NgonMembership& membership)
{
  if (ResizeToNone(membership.owner, polygonCount).IsError() || membership.small.Resize(recordCount).IsError())
    return OutOfMemoryError();
  membership.anySmall = false;
  for (Int32 k = 0; k < recordCount; ++k)
  {
    const NgonOutline& record = records[k];
    Int32 edgeCount = 0;
    for (Int32 i = 0; i < CodeCount(record); ++i)
      edgeCount += IsOutlineCode(record.edges[i], k, membership.owner, polygons, polygonCount) ? 1 : 0;
    membership.small[k] = edgeCount <= kSmallNgonEdges ? 1 : 0;
    membership.anySmall = membership.anySmall || membership.small[k];
    if (membership.small[k])
      continue;
    for (Int32 i = 0; i < CodeCount(record); ++i)
    {
      const Int32 q = NgonCodePolygon(record.edges[i]);
      if (q < polygonCount && membership.owner[q] == NOTOK)
        membership.owner[q] = k;
    }
  }
  return OK;
}

// Sets the count of table to count; entries beyond the old count are none (all bits set), the
// others are kept. Fails only for lack of memory.
template <typename T>
Result<void> GrowToNone(BaseArray<T>& table, Int count)
{
  const Int oldCount = table.GetCount();
  RETURN_IF_ERROR(table.Resize(count, COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  FillWithNone(table.GetFirst(), std::min(oldCount, count), count);
  return OK;
}

// Every point index of every polygon must name a point of the object; the first one that does not
// is an illegal-state error (the host's polygon array is not trusted).
Result<void> CheckPolygonPoints(const CPolygon* polygons, Int32 polygonCount, Int32 pointCount)
{
  for (Int32 q = 0; q < polygonCount; ++q)
  {
    const CPolygon& polygon = polygons[q];
    const Int32 points[4] = {polygon.a, polygon.b, polygon.c, polygon.d};
    for (Int32 point : points)
    {
      if (point < 0 || point >= pointCount)
        return IllegalStateError(
          FormatString("@: polygon @ names point @ of @", "ConvertPolygons", q, point, pointCount));
    }
  }
  return OK;
}

// The edge entries of source polygon q: its sides as point pairs (smaller point low); a triangle
// has the sides a-b, b-c, c-a and no fourth entry (none).
void WriteEdgePairs(BaseArray<UInt64>& edgeTranslate, Int32 q, const CPolygon& polygon)
{
  const PolygonCorners corners = CornersOf(polygon);
  const UInt32 a = corners.point[0], b = corners.point[1], c = corners.point[2], d = corners.point[3];
  UInt64* entry = &edgeTranslate[4 * Int(q)];
  entry[0] = PackEdge(a, b);
  entry[1] = PackEdge(b, c);
  entry[2] = corners.triangle ? PackEdge(c, a) : PackEdge(c, d);
  entry[3] = corners.triangle ? kEdgeNone : PackEdge(d, a);
}

// Work data of the n-gon pass: the open chain, the finished outlines and one edge note per point.
struct NgonWork
{
  BaseArray<MeshValue> chain;
  BaseArray<BaseArray<MeshValue>> outlines;
  BaseArray<UInt32> notes; // per point: source polygon | side << 30, or none
};

// True when points holds at least three distinct values.
Bool HasThreeDistinctPoints(const BaseArray<MeshValue>& points)
{
  const MeshValue first = points[0];
  const MeshValue* second = nullptr;
  for (const MeshValue& point : points)
  {
    if (point == first || (second && point == *second))
      continue;
    if (second)
      return true;
    second = &point;
  }
  return false;
}

// True when the closed outline (last point not repeated) walks some edge there and straight back:
// a point whose neighbours on both sides are one point.
Bool TurnsBack(const BaseArray<MeshValue>& outline)
{
  const Int count = outline.GetCount();
  for (Int i = 0; i < count; ++i)
  {
    if (outline[(i + count - 1) % count] == outline[(i + 1) % count])
      return true;
  }
  return false;
}

// Moves the chain into the outline list after checking that it returns to its first point (the
// last point, equal to the first, is dropped), passes through at least three distinct points and
// never walks an edge there and straight back; an illegal-state error for an open chain or one
// that encloses nothing there (sides that start and end at one point, spikes of no width).
Result<void> CloseChain(NgonWork& work)
{
  const Int count = work.chain.GetCount();
  if (work.chain[count - 1] != work.chain[0])
    return IllegalStateError(FormatString("@: n-gon outline does not close", "ConvertPolygons"));
  if (!HasThreeDistinctPoints(work.chain))
    return IllegalStateError(FormatString("@: n-gon outline has fewer than 3 points", "ConvertPolygons"));
  work.chain.Pop();
  if (TurnsBack(work.chain))
    return IllegalStateError(FormatString("@: n-gon outline walks an edge there and back", "ConvertPolygons"));
  RETURN_IF_ERROR(work.outlines.Append(std::move(work.chain)));
  work.chain.Reset();
  return OK;
}

// Starts the chain anew with the edge u-v and notes side note at u.
Result<void> StartChain(NgonWork& work, MeshValue u, MeshValue v, UInt32 note)
{
  work.chain.Reset();
  RETURN_IF_ERROR(work.chain.Append(u));
  RETURN_IF_ERROR(work.chain.Append(v));
  if (note != kTranslateNone)
    work.notes[u] = note;
  return OK;
}

// Extends the open chain by the outline edge u-v of a member polygon whose side starting at u is
// note (none when u is no corner of it); a chain that cannot be extended is closed first.
Result<void> ExtendChain(NgonWork& work, MeshValue u, MeshValue v, UInt32 note)
{
  BaseArray<MeshValue>& chain = work.chain;
  if (chain.IsEmpty())
    return StartChain(work, u, v, note);
  if (chain.GetCount() == 2)
  {
    const MeshValue x0 = chain[0], x1 = chain[1];
    if ((u == x0 && u != x1) || (v == x0 && v != x1))
    {
      work.notes[x1] = work.notes[x0];
      chain[0] = x1;
      chain[1] = x0;
    }
  }
  const MeshValue last = chain[chain.GetCount() - 1];
  if (u == last || v == last)
  {
    RETURN_IF_ERROR(chain.Append(u == last ? v : u));
    if (note != kTranslateNone)
      work.notes[last] = note;
    return OK;
  }
  if (chain.GetCount() >= 3)
    RETURN_IF_ERROR(CloseChain(work));
  return StartChain(work, u, v, note);
}

// True when chain has walked at least three edges and is back at its first point.
Bool ReturnedToStart(const BaseArray<MeshValue>& chain)
{
  return chain.GetCount() >= 4 && chain[chain.GetCount() - 1] == chain[0];
}

// Builds the outlines of one n-gon record into work (hull first, as the codes give them); an
// outline ends at a code marked as its last once its chain is back at its first point, so that an
// outline walked again right after it (a hole along the same points) stays an outline of its own.
// Only the codes that carry an outline edge of record k count (IsOutlineCode against owner). Codes
// are checked against the object: a polygon beyond polygonCount or side 2 of a triangle is an
// illegal-state error.
Result<void> BuildRecordOutlines(const NgonOutline& record, Int32 k, const BaseArray<Int32>& owner,
                                 const CPolygon* polygons, Int32 polygonCount, NgonWork& work)
{
  work.chain.Reset();
  work.outlines.Reset();
  for (Int32 i = 0; i < CodeCount(record); ++i)
  {
    const UInt32 code = record.edges[i];
    const Int32 q = NgonCodePolygon(code);
    if (q >= polygonCount)
      return IllegalStateError(FormatString("@: n-gon names polygon @ of @", "ConvertPolygons", q, polygonCount));
    if (!IsOutlineCode(code, k, owner, polygons, polygonCount))
      continue;
    const PolygonCorners corners = CornersOf(polygons[q]);
    const Int32 side = NgonCodeSide(code);
    if (corners.triangle && side == 2)
      return IllegalStateError(FormatString("@: n-gon names side 2 of triangle @", "ConvertPolygons", q));
    const MeshValue u = corners.point[side];
    const MeshValue v = corners.point[(side + 1) & 3];
    UInt32 j = kTranslateNone;
    if (u == corners.point[0])
      j = 0;
    else if (u == corners.point[1])
      j = 1;
    else if (u == corners.point[2] && !corners.triangle)
      j = 2;
    else if (u == corners.point[3])
      j = 3;
    RETURN_IF_ERROR(ExtendChain(work, u, v, j == kTranslateNone ? kTranslateNone : CornerCode(q, j)));
    if ((code & NGONCODE_OUTLINEEND) && ReturnedToStart(work.chain))
      RETURN_IF_ERROR(CloseChain(work));
  }
  if (work.chain.GetCount() >= 3)
    RETURN_IF_ERROR(CloseChain(work));
  return OK;
}

// Sets polygon from the record's finished outlines; it must come out as an n-gon (an outline list
// that makes a plain polygon is no valid n-gon record and has no tessellation to fill).
Result<void> InitNgonPolygon(MeshPolygon& polygon, const NgonWork& work, Int32 record)
{
  RETURN_IF_ERROR(polygon.Init(work.outlines));
  if (!polygon.IsNgon() || !polygon.GetTessellationPtr())
    return IllegalStateError(FormatString("@: n-gon record @ has no n-gon outline", "ConvertPolygons", record));
  return OK;
}

// The running state of the polygon pass: the tables being filled, one member flag per source
// polygon (set once an n-gon took it), the next slot of the polygon list and the members so far.
struct PolygonPass
{
  explicit PolygonPass(MeshTranslation& tables) : translation(tables) {}

  MeshTranslation& translation;
  BaseArray<UChar> member;
  Int slot = 0;
  Int usedCount = 0;
};

// Enters source polygon q, made into mesh polygon m, as slot of the polygon list, with its mesh
// polygon and its sides.
void EnterPolygonAt(MeshTranslation& t, Int slot, Int32 q, MeshValue m, const CPolygon& polygon)
{
  t._polygonList[slot] = static_cast<UInt32>(q);
  t._polygonSlot[q] = static_cast<Int32>(slot);
  t._polygonTranslate[q] = m;
  WriteEdgePairs(t._edgeTranslate, q, polygon);
}

// Enters source polygon q, made into mesh polygon m, as the next slot of the polygon list.
void EnterPolygon(PolygonPass& pass, Int32 q, MeshValue m, const CPolygon& polygon)
{
  EnterPolygonAt(pass.translation, pass.slot, q, m, polygon);
  ++pass.slot;
}

// Enters the members of n-gon record k, mesh polygon m, whose entries end the tessellation or not
// (as endingOnes says) after the t entries so far: every polygon the record names that no earlier
// record made a member (the first mention wins), each entered in the slot list and as a
// tessellation entry; a record with more members than the n-gon has room for is an illegal-state
// error.
Result<void> EnterNgonMembers(const NgonOutline& record, Int32 k, MeshValue m, MeshPolygon& polygon,
                              const CPolygon* polygons, PolygonPass& pass, Bool endingOnes, Int32& t)
{
  BaseArray<UChar>& member = pass.member;
  MeshValue* tessellation = polygon.GetTessellationPtr();
  const Int32 room = polygon.GetTessellationPolygonCount(true);
  for (Int32 i = 0; i < CodeCount(record); ++i)
  {
    const Int32 q = NgonCodePolygon(record.edges[i]);
    const PolygonCorners corners = CornersOf(polygons[q]);
    if (member[q] || EndsTessellation(corners) != endingOnes)
      continue;
    if (t >= room)
      return IllegalStateError(
        FormatString("@: n-gon record @ has more members than its @ places", "ConvertPolygons", k, room));
    member[q] = 1;
    ++pass.usedCount;
    EnterPolygon(pass, q, m, polygons[q]);
    std::memcpy(tessellation + 4 * Int(t), corners.point, sizeof(corners.point));
    ++t;
  }
  return OK;
}

// Records the members of n-gon record k, mesh polygon m, in the order the record names them, those
// whose entries end the tessellation (a point repeated among the first three corners) last, so that
// they cannot cut off the members after them. The entries after the last member are zero-filled.
Result<void> RecordNgonMembers(const NgonOutline& record, Int32 k, MeshValue m, MeshPolygon& polygon,
                               const CPolygon* polygons, PolygonPass& pass)
{
  Int32 t = 0;
  RETURN_IF_ERROR(EnterNgonMembers(record, k, m, polygon, polygons, pass, false, t));
  RETURN_IF_ERROR(EnterNgonMembers(record, k, m, polygon, polygons, pass, true, t));
  MeshValue* tessellation = polygon.GetTessellationPtr();
  const Int32 room = polygon.GetTessellationPolygonCount(true);
  std::fill(tessellation + 4 * Int(t), tessellation + 4 * Int(room), MeshValue(0));
  return OK;
}

// Appends to ngonCornerTranslation the corner codes of n-gon polygon (one per entry of its full
// vertex list: the note of the entry's point), then clears the notes of those points so the next
// n-gon starts from none.
Result<void> RecordNgonCorners(const MeshPolygon& polygon, NgonWork& work, BaseArray<MeshValue*>& ngonCornerTranslation)
{
  const Int32 count = polygon.GetAllVertexCount();
  const MeshValue* vertices = polygon.GetAllVertexPtr();
  MeshValue* corners = static_cast<MeshValue*>(AllocMemory(sizeof(MeshValue) * std::max<Int32>(count, 1)));
  if (!corners)
    return OutOfMemoryError();
  if (ngonCornerTranslation.Append(corners).IsError())
  {
    FreeMemory(corners);
    return OutOfMemoryError();
  }
  for (Int32 i = 0; i < count; ++i)
    corners[i] = work.notes[vertices[i]];
  for (Int32 i = 0; i < count; ++i)
    work.notes[vertices[i]] = kTranslateNone;
  return OK;
}

// Prints the polygon and edge tables on the host console.
Result<void> DumpPolygonTables(const MeshTranslation& translation, Int32 polygonCount)
{
  BaseArray<String> lines;
  RETURN_IF_ERROR(lines.Append(String(52, '-')));
  RETURN_IF_ERROR(lines.Append(String("\n(PO>MO) Dump _polygonTranslate and _edgeTranslate tables")));
  for (Int32 i = 0; i < polygonCount; ++i)
  {
    const UInt64* e = &translation._edgeTranslate[4 * Int(i)];
    RETURN_IF_ERROR(lines.Append(FormatString(
      "- P[@]: @, E0: (@, @), E1: (@, @), E2: (@, @), E3: (@, @)", i, translation._polygonTranslate[i], EdgeLow(e[0]),
      EdgeHigh(e[0]), EdgeLow(e[1]), EdgeHigh(e[1]), EdgeLow(e[2]), EdgeHigh(e[2]), EdgeLow(e[3]), EdgeHigh(e[3]))));
  }
  RETURN_IF_ERROR(lines.Append(String()));
  for (const String& line : lines)
    PrintConsoleLine(line);
  return OK;
}

// Reads the object's polygon array, its count and its n-gon records.
struct PolygonSource
{
  const CPolygon* polygons = nullptr;
  Int32 polygonCount = 0;
  const NgonOutline* records = nullptr;
  Int32 recordCount = 0;
};

PolygonSource ReadPolygonSource(const PolygonObject* obj)
{
  PolygonSource source;
  source.polygonCount = obj->GetPolygonCount();
  source.polygons = obj->GetPolygonR();
  if (!source.polygons)
    source.polygonCount = 0;
  const NgonBase* ngons = obj->GetNgonBase();
  source.records = ngons ? ngons->GetOutlines() : nullptr;
  source.recordCount = source.records ? ngons->GetCount() : 0;
  return source;
}

// Dissolves the small n-gons of obj when any record is small (AssignNgonMembers); the object's
// arrays may move, so the source is read again afterwards.
Result<void> DropSmallNgonsIfAny(PolygonObject* obj, PolygonSource& source)
{
  NgonMembership membership;
  RETURN_IF_ERROR(
    AssignNgonMembers(source.records, source.recordCount, source.polygons, source.polygonCount, membership));
  if (!membership.anySmall)
    return OK;
  RETURN_IF_ERROR(DropSmallNgons(obj));
  source = ReadPolygonSource(obj);
  return OK;
}

// Sizes the per-polygon tables to polygonCount entries of none and the member flags to zero; the
// plain out-of-memory error when one cannot grow.
Result<void> PreparePolygonTables(Int32 polygonCount, PolygonPass& pass)
{
  MeshTranslation& t = pass.translation;
  if (ResizeToNone(t._polygonTranslate, polygonCount).IsError() ||
      ResizeToNone(t._edgeTranslate, 4 * Int(polygonCount)).IsError() ||
      ResizeToNone(t._polygonList, polygonCount).IsError() || ResizeToNone(t._polygonSlot, polygonCount).IsError() ||
      pass.member.Resize(polygonCount).IsError())
    return OutOfMemoryError();
  return OK;
}

// Appends one mesh n-gon per record in order, with its outlines, members and corner codes;
// meshToPolyTranslation gets a none entry for each.
Result<void> ConvertNgonRecords(const PolygonSource& source, Int32 pointCount, MeshObjectInterface* mesh,
                                PolygonPass& pass, BaseArray<MeshValue*>& ngonCornerTranslation,
                                BaseArray<UInt32>& meshToPolyTranslation)
{
  NgonWork work;
  if (ResizeToNone(pass.translation._polygonListStart, mesh->GetPolygonCount() + source.recordCount).IsError() ||
      ResizeToNone(work.notes, pointCount).IsError())
    return OutOfMemoryError();
  NgonMembership membership;
  RETURN_IF_ERROR(
    AssignNgonMembers(source.records, source.recordCount, source.polygons, source.polygonCount, membership));
  for (Int32 k = 0; k < source.recordCount; ++k)
  {
    const NgonOutline& record = source.records[k];
    RETURN_IF_ERROR(BuildRecordOutlines(record, k, membership.owner, source.polygons, source.polygonCount, work));
    ASSIGN_OR_RETURN(const MeshValue m, mesh->AppendPolygon());
    pass.translation._polygonListStart[m] = static_cast<UInt32>(pass.slot);
    MeshPolygon& polygon = mesh->_polygonStructure[m];
    RETURN_IF_ERROR(InitNgonPolygon(polygon, work, k));
    RETURN_IF_ERROR(RecordNgonMembers(record, k, m, polygon, source.polygons, pass));
    RETURN_IF_ERROR(RecordNgonCorners(polygon, work, ngonCornerTranslation));
  }
  if (ResizeToNone(meshToPolyTranslation, mesh->GetPolygonCount()).IsError())
    return OutOfMemoryError();
  return OK;
}

// Makes source polygon q the plain mesh polygon i (a triangle's fourth vertex none) and enters it as
// slot of the polygon list, which starts polygon i's list.
void EnterPlainPolygon(MeshObjectInterface* mesh, MeshTranslation& t, Int slot, Int32 q, MeshValue i,
                       const CPolygon& polygon)
{
  t._polygonListStart[i] = static_cast<UInt32>(slot);
  EnterPolygonAt(t, slot, q, i, polygon);
  mesh->_polygonStructure[i].SetPlain(polygon.a, polygon.b, polygon.c,
                                      polygon.c == polygon.d ? MeshConstant::INVALID : MeshValue(polygon.d));
}

// Appends every source polygon no n-gon took, in ascending order, as a mesh triangle or quad, one
// polygon at a time as the older host generations do: meshToPolyTranslation grows by one entry per
// polygon, so a new polygon's index is always the table's count before its entry.
Result<void> ConvertPlainPolygonsOneByOne(const PolygonSource& source, MeshObjectInterface* mesh, PolygonPass& pass,
                                          BaseArray<UInt32>& meshToPolyTranslation)
{
  MeshTranslation& t = pass.translation;
  const Int plainCount = source.polygonCount - pass.usedCount;
  if (GrowToNone(t._polygonListStart, mesh->GetPolygonCount() + plainCount).IsError() ||
      meshToPolyTranslation.EnsureCapacity(meshToPolyTranslation.GetCount() + plainCount).IsError())
    return OutOfMemoryError();
  for (Int32 q = 0; q < source.polygonCount; ++q)
  {
    if (pass.member[q])
      continue;
    ASSIGN_OR_RETURN(const MeshValue newPolygon, mesh->AppendPolygon());
    DebugAssert(newPolygon == (MeshValue)meshToPolyTranslation.GetCount());
    if (meshToPolyTranslation.Append(static_cast<UInt32>(q)).IsError())
      return OutOfMemoryError();
    EnterPlainPolygon(mesh, t, pass.slot, q, newPolygon, source.polygons[q]);
    ++pass.slot;
  }
  return OK;
}

// Appends every source polygon no n-gon took, in ascending order, as a mesh triangle or quad. The
// polygons run in parallel blocks: a first pass counts each block's plain polygons, so that every
// block knows its first slot and mesh polygon, and a second enters them; each polygon writes only
// its own entries, so the tables come out as a serial run makes them.
Result<void> ConvertPlainPolygons(const PolygonSource& source, MeshObjectInterface* mesh, PolygonPass& pass,
                                  BaseArray<UInt32>& meshToPolyTranslation)
{
  MeshTranslation& t = pass.translation;
  const Int plainCount = source.polygonCount - pass.usedCount;
  const Int listStartCount = mesh->GetPolygonCount() + plainCount;
  if (GrowToNone(t._polygonListStart, listStartCount).IsError() ||
      GrowToNone(meshToPolyTranslation, listStartCount).IsError())
    return OutOfMemoryError();
  ASSIGN_OR_RETURN(const MeshValue firstPolygon, mesh->AppendPolygons(plainCount, kAppendPolygonFlags));
  const Int blockCount = (source.polygonCount + kPlainPolygonBlock - 1) / kPlainPolygonBlock;
  BaseArray<Int> blockFirst; // per block: its plain polygons before it
  if (blockFirst.Resize(blockCount + 1).IsError())
    return OutOfMemoryError();
  const UChar* member = pass.member.GetFirst();
  auto blockRange = [&](Int block) {
    return std::pair<Int32, Int32>(Int32(block * kPlainPolygonBlock),
                                   Int32(std::min<Int>((block + 1) * kPlainPolygonBlock, source.polygonCount)));
  };
  RETURN_IF_ERROR(ParallelFor(0, blockCount, [&](Int block) -> Result<void> {
    const auto [from, to] = blockRange(block);
    blockFirst[block + 1] = to - from - Int(std::count(member + from, member + to, UChar(1)));
    return OK;
  }));
  blockFirst[0] = 0;
  for (Int block = 0; block < blockCount; ++block)
    blockFirst[block + 1] += blockFirst[block];
  const Int firstSlot = pass.slot;
  RETURN_IF_ERROR(ParallelFor(0, blockCount, [&](Int block) -> Result<void> {
    const auto [from, to] = blockRange(block);
    Int plain = blockFirst[block];
    for (Int32 q = from; q < to; ++q)
    {
      if (member[q])
        continue;
      const MeshValue i = firstPolygon + MeshValue(plain);
      EnterPlainPolygon(mesh, t, firstSlot + plain, q, i, source.polygons[q]);
      meshToPolyTranslation[i] = static_cast<UInt32>(q);
      ++plain;
    }
    return OK;
  }));
  pass.slot += plainCount;
  return OK;
}

} // namespace

Result<void> ConvertPolyToMeshObject(BaseDocument* doc, PolygonObject* obj, MeshObjectRef& mesh, PolyMeshState& state)
{
  ProfilingScope profile(g_convertPolyToMeshProfile);
  // The oldest host generation converts only within a document.
  if (zoradero_build::HOST_API == 19064 && !doc)
    return IllegalArgumentError(FormatString("@: invalid BaseDocument", "ConvertPolyToMeshObject"));
  if (!obj)
    return IllegalArgumentError(FormatString("@: invalid PolygonObject", "ConvertPolyToMeshObject"));
  if (!mesh)
    return IllegalArgumentError(FormatString("@: invalid MeshObjectRef", "ConvertPolyToMeshObject"));
  MeshObjectInterface* meshObject = mesh.Get();
  meshObject->_matrix = obj->GetMatrix();
  meshObject->Reset();
  RETURN_IF_ERROR(meshObject->AppendMeshMap(Id(MESHMAPCLASS_DATA3D), MESHMAPTYPE::VERTEX));
  RETURN_IF_ERROR(meshObject->AppendVertexSelections(2));
  RETURN_IF_ERROR(meshObject->AppendEdgeSelections(4));
  RETURN_IF_ERROR(meshObject->AppendPolygonSelections(2));
  RETURN_IF_ERROR(ConvertVertices(obj, meshObject, state));

  // The corner tables live only for this conversion; every way out frees them.
  BaseArray<MeshValue*> ngonCornerTranslation;
  BaseArray<UInt32> meshToPolyTranslation;
  struct FreeCornerArrays
  {
    BaseArray<MeshValue*>& arrays;
    ~FreeCornerArrays()
    {
      for (MeshValue* corners : arrays)
        FreeMemory(corners);
    }
  } freeCornerArrays{ngonCornerTranslation};

  RETURN_IF_ERROR(ConvertPolygons(doc, obj, meshObject, ngonCornerTranslation, meshToPolyTranslation, state));
  RETURN_IF_ERROR(ConvertSelections(obj, *meshObject, state));
  RETURN_IF_ERROR(meshObject->Initialize());
  PassStepLabel<MARKS_STEP_LABELS>(g_initializeDone);
  return ConvertTagsToMeshMaps(doc, obj, meshObject, ngonCornerTranslation, meshToPolyTranslation, state);
}

Result<void> ConvertVertices(PolygonObject* obj, MeshObjectInterface* mesh, PolyMeshState& state)
{
  ProfilingScope profile(g_convertVerticesProfile);
  if (!obj || !mesh)
    return IllegalArgumentError(FormatString("@: invalid PolygonObject", "ConvertVertices"));
  const Int32 pointCount = obj->GetPointCount();
  if (pointCount <= 0)
    return OK;
  const Vector* points = obj->GetPointR();
  if (!points)
    return IllegalArgumentError(FormatString("@: invalid PolygonObject points array", "ConvertVertices"));
  ModelingContext context;
  ASSIGN_OR_RETURN(const MeshValue first, mesh->AppendVertices(pointCount, kAppendVertexFlags, context));
  MeshMap* positions = mesh->GetMeshMap(0);
  Vector* storage = positions ? static_cast<Vector*>(positions->GetWritableValueStorage()) : nullptr;
  if (!storage || positions->GetDataType() != &GetDataType<Vector>())
    return IllegalArgumentError(FormatString("@: invalid MeshObject vertices MeshMap", "ConvertVertices"));
  state._translation._meshVertexCount = pointCount;
  state._translation._pointCount = pointCount;

  MeshMap* vertexIndex = nullptr;
  AnimationTrack* track = obj->FindAnimationTrack(ParamId{ID_POINTANIMATION_TRACK, 0});
  AnimationCurve* curve = track ? track->GetCurve(1, true) : nullptr;
  // The oldest host generation carries no point-level animation (no vertex-index map).
  if (zoradero_build::THIS_BUILD.hasPointLevelAnimation && curve && curve->GetKeyCount() >= 1)
  {
    ASSIGN_OR_RETURN(vertexIndex, mesh->AppendMeshMap(Id(MESHMAPCLASS_VERTEXINDEX), MESHMAPTYPE::VERTEX));
  }

  const Int blocks = (pointCount + kPointBlock - 1) / kPointBlock;
  RETURN_IF_ERROR(ParallelFor(0, blocks, [&](Int block) -> Result<void> {
    const Int from = block * kPointBlock;
    const Int count = std::min<Int>(kPointBlock, pointCount - from);
    std::memcpy(storage + first + from, points + from, sizeof(Vector) * count);
    return OK;
  }));

  for (Int32 i = 0; vertexIndex && i < pointCount; ++i)
    (void)vertexIndex->SetJoinedValueAs<Int32>(first + i, i);
  return OK;
}

Result<void> DropSmallNgons(PolygonObject* obj)
{
  ProfilingScope profile(g_dropSmallNgonsProfile);
  if (!obj || !obj->IsInstanceOf(Opolygon))
    return IllegalArgumentError(String());
  if (obj->CountNgons() <= 0)
    return OK;
  Modeling* modeling = Modeling::Alloc();
  if (!modeling)
    return IllegalStateError(String());
  struct FreeModeling
  {
    Modeling*& modeling;
    ~FreeModeling() { Modeling::Free(modeling); }
  } freeModeling{modeling};
  if (!modeling->InitObject(obj, kNoFlags))
    return IllegalStateError(String());
  const NgonOutline* records = obj->GetAndBuildNgon();
  if (!records)
    return IllegalStateError(String());
  const Int32 polygonCount = obj->GetPolygonCount();
  const Int32 recordCount = obj->CountNgons();
  NgonMembership membership;
  RETURN_IF_ERROR(AssignNgonMembers(records, recordCount, obj->GetPolygonR(), polygonCount, membership));
  for (Int32 i = 0; i < recordCount; ++i)
  {
    if (membership.small[i])
      (void)modeling->DropNgon(obj, polygonCount + i, kNoFlags);
  }
  if (!modeling->ApplyChanges(obj, kNoFlags, nullptr))
    return IllegalStateError(String());
  obj->Message(MSG_UPDATE);
  return OK;
}

Result<void> ConvertPolygons(BaseDocument* doc, PolygonObject* obj, MeshObjectInterface* mesh,
                             BaseArray<MeshValue*>& ngonCornerTranslation, BaseArray<UInt32>& meshToPolyTranslation,
                             PolyMeshState& state)
{
  ProfilingScope profile(g_convertPolygonsProfile);
  if (!obj || !mesh)
    return IllegalArgumentError(FormatString("@: invalid PolygonObject", "ConvertPolygons"));
  // Read before any work, so that unreadable modeling options fail the conversion at once.
  ASSIGN_OR_RETURN(const Bool dumpTables,
                   ConversionDumpSwitch(doc, PREFS_DEBUG_TRANSLATION,
                                        "(PO>MO) @: unable to get modeling options for current document",
                                        "ConvertPolygons"));
  MeshTranslation& translation = state._translation;
  translation._polygonTranslate.Reset();
  translation._edgeTranslate.Reset();
  translation._polygonListStart.Reset();
  translation._polygonList.Reset();

  PolygonSource source = ReadPolygonSource(obj);
  RETURN_IF_ERROR(DropSmallNgonsIfAny(obj, source));
  const Int32 pointCount = obj->GetPointCount();
  RETURN_IF_ERROR(CheckPolygonPoints(source.polygons, source.polygonCount, pointCount));

  PolygonPass pass(translation);
  RETURN_IF_ERROR(PreparePolygonTables(source.polygonCount, pass));
  PassStepLabel<MARKS_STEP_LABELS>(g_tablesPrepared);
  if (source.recordCount >= 1)
  {
    RETURN_IF_ERROR(ConvertNgonRecords(source, pointCount, mesh, pass, ngonCornerTranslation, meshToPolyTranslation));
    PassStepLabel<MARKS_STEP_LABELS>(g_ngonsDone);
  }
  if (pass.usedCount != source.polygonCount)
  {
    if (zoradero_build::THIS_BUILD.appendsPlainPolygonsOneByOne)
      RETURN_IF_ERROR(ConvertPlainPolygonsOneByOne(source, mesh, pass, meshToPolyTranslation));
    else
      RETURN_IF_ERROR(ConvertPlainPolygons(source, mesh, pass, meshToPolyTranslation));
  }

  if (dumpTables)
    RETURN_IF_ERROR(DumpPolygonTables(translation, source.polygonCount));
  return OK;
}

} // namespace redov
