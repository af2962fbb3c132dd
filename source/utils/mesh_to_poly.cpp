#include "utils/mesh_to_poly.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

#include "redov/core/parallelfor.h"
#include "redov/core/profiling.h"
#include "redov/mesh/meshvaluetypes.h"
#include "utils/debugpreferences.h"
#include "utils/mesh_to_poly_animation.h"
#include "utils/mesh_to_poly_maps.h"
#include "utils/mesh_to_poly_positions.h"
#include "utils/mesh_to_poly_selections.h"
#include "utils/ngon_edge_codes.h"
#include "veriri/preferences.h"
#include "zoradero_build.h"
#include "utils/steplabels.h"

using namespace redov;

namespace
{
// Whether this build passes the labelled step points of this part of the conversion.
constexpr bool MARKS_STEP_LABELS = zoradero_build::THIS_BUILD.marksMeshToPolyLabels;

constexpr const char kUnit[] = "source/utils/mesh_to_poly";

REDOV_PROFILING_FUNCTION(g_convertProfile, kUnit, "ConvertMeshToPolyObject");
ZORADERO_STEP_LABEL(g_markTranslation, kUnit, "ConvertMeshToPolyObject", "BuildTranslationTable");
ZORADERO_STEP_LABEL(g_markCount, kUnit, "ConvertMeshToPolyObject", "count polygons");
ZORADERO_STEP_LABEL(g_markLists, kUnit, "ConvertMeshToPolyObject", "plain polygon translation tables");
ZORADERO_STEP_LABEL(g_markResize, kUnit, "ConvertMeshToPolyObject", "ResizeObject");
ZORADERO_STEP_LABEL(g_markTables, kUnit, "ConvertMeshToPolyObject", "resize translation tables");
ZORADERO_STEP_LABEL(g_markVertices, kUnit, "ConvertMeshToPolyObject", "ConvertVertices");
ZORADERO_STEP_LABEL(g_markPolygons, kUnit, "ConvertMeshToPolyObject", "ConvertPolygons");
ZORADERO_STEP_LABEL(g_markSelections, kUnit, "ConvertMeshToPolyObject", "ConvertSelections");
ZORADERO_STEP_LABEL(g_markMaps, kUnit, "ConvertMeshToPolyObject", "ConvertMeshMapsToTags");
ZORADERO_STEP_LABEL(g_markUpdate, kUnit, "ConvertMeshToPolyObject", "polyObject->Message(MSG_UPDATE)");
REDOV_PROFILING_FUNCTION(g_verticesProfile, kUnit, "ConvertVertices");
REDOV_PROFILING_FUNCTION(g_polygonsProfile, kUnit, "ConvertPolygons");
ZORADERO_STEP_LABEL(g_markNgonBase, kUnit, "ConvertPolygons", "GetAndBuildNgon, GetNgonBase, GetPolygonW");
ZORADERO_STEP_LABEL(g_markPlain, kUnit, "ConvertPolygons", "Convert triangles and quads");
ZORADERO_STEP_LABEL(g_markNgons, kUnit, "ConvertPolygons", "Convert nGons");
ZORADERO_STEP_LABEL(g_markDump, kUnit, "ConvertPolygons", "Debug traces");
ZORADERO_STEP_LABEL(g_markResetPoints, kUnit, "ConvertPolygons", "NgonBase::InitMap and ResetPoints");

// Mesh polygons (and values) per block of the parallel loops; the stop test runs once per block.
constexpr Int kBlockSize = 1024;

// Number of blocks of kBlockSize that cover count elements.
Int BlockCount(Int count) { return (count + kBlockSize - 1) / kBlockSize; }

// True when a thread is given and it asks the conversion to stop.
Bool StopRequested(BaseThread* thread) { return thread && thread->TestBreak(); }

// The thread-cancelled error of a stop request seen by function.
Error ThreadInterruption(const char* function)
{
  return ThreadCancelledError(FormatString("@: thread interruption", function));
}

// The removal of every n-gon record, as an n-gon translation record.
constexpr NgonTranslateMap kRemoveAllNgons{1, nullptr, 1};

// Empties obj's n-gon records and rebuilds their polygon map (an object without polygons keeps no
// n-gon). Fails for lack of memory.
Result<void> ClearNgonRecords(PolygonObject* obj, const char* function)
{
  NgonBase* ngons = obj->GetNgonBase();
  if (!ngons)
    return OK;
  if (!ngons->Translate(kRemoveAllNgons))
    return OutOfMemoryError(FormatString("@: call to NgonBase Translate failed", function));
  ngons->InitMap();
  return OK;
}

// Numbers the object's points for the mesh's vertices: the point split of the position map, or
// in the immediate path the map's own value count when that is larger (extra points may lie beyond
// it). Answers the number of points the object must hold.
Result<Int32> PrepareTranslationTable(const MeshObjectInterface& mesh, const MeshMap& positionMap,
                                      MeshValue positionMapIndex, PolyMeshState& state)
{
  MeshTranslation& translation = state._translation;
  const Bool immediate = HasAnyFlag(state._flags, SYNCFLAGS::STATE_IMMEDIATE) && positionMapIndex == 0;
  if (!immediate)
  {
    RETURN_IF_ERROR(BuildTranslationTable(translation, mesh, positionMap));
    return translation._pointCount;
  }
  // Kept tables serve only while they still describe this mesh's vertices.
  if (!HasAnyFlag(state._flags, SYNCFLAGS::STATE_PLAINPOLYGONS_SAME) ||
      translation._meshVertexCount != mesh.GetVertexCount())
  {
    translation.Reset();
    RETURN_IF_ERROR(BuildTranslationTable(translation, mesh, positionMap));
  }
  const Int valueCount = positionMap.GetVertexCount();
  if (valueCount > std::numeric_limits<Int32>::max())
    return IllegalArgumentError(FormatString("@: too many vertices", "ConvertMeshToPolyObject"));
  return std::max(static_cast<Int32>(valueCount), translation._pointCount);
}

// Polygon counts of the mesh: one piece per triangle or quad (also per empty polygon), the
// non-degenerate tessellation entries of an n-gon.
struct PieceCounts
{
  BaseArray<UInt32> perPolygon;
  Int total = 0;
  Int ngonCount = 0;
};

// Counts the pieces of every mesh polygon in parallel blocks. Fails on a stop request.
Result<void> CountPieces(BaseThread* thread, const MeshObjectInterface& mesh, PieceCounts& counts)
{
  const Int polygonCount = mesh.GetPolygonCount();
  const Int blockCount = BlockCount(polygonCount);
  RETURN_IF_ERROR(counts.perPolygon.Resize(polygonCount, COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  BaseArray<Int32> blockNgons;
  RETURN_IF_ERROR(blockNgons.Resize(blockCount));
  std::atomic<Bool> anyNgon{false};
  RETURN_IF_ERROR(ParallelFor(0, blockCount, [&](Int block) -> Result<void> {
    if (StopRequested(thread))
      return ThreadInterruption("ConvertMeshToPolyObject");
    const Int end = std::min(polygonCount, (block + 1) * kBlockSize);
    for (Int m = block * kBlockSize; m < end; ++m)
    {
      const MeshPolygon& polygon = *mesh.GetPolygon(m);
      if (!polygon.IsNgon())
      {
        counts.perPolygon[m] = 1;
        continue;
      }
      counts.perPolygon[m] = static_cast<UInt32>(polygon.GetTessellationPolygonCount(false));
      ++blockNgons[block];
      anyNgon.store(true, std::memory_order_relaxed);
    }
    return OK;
  }));
  counts.total = polygonCount;
  counts.ngonCount = 0;
  if (!anyNgon.load())
    return OK;
  counts.total = 0;
  for (const UInt32 pieces : counts.perPolygon)
    counts.total += pieces;
  for (const Int32 ngons : blockNgons)
    counts.ngonCount += ngons;
  return OK;
}

// True when the polygon lists left by the forward conversion still place every piece: one start
// per mesh polygon, one entry per object polygon, each mesh polygon's span its piece count and
// every entry an object polygon.
Bool PolygonListsFit(const MeshTranslation& translation, const PieceCounts& counts)
{
  const Int meshPolygonCount = counts.perPolygon.GetCount();
  if (translation._polygonListStart.GetCount() != meshPolygonCount ||
      translation._polygonList.GetCount() != counts.total)
    return false;
  for (Int m = 0; m < meshPolygonCount; ++m)
  {
    if (translation.GetPieceCount(static_cast<UInt32>(m)) != Int32(counts.perPolygon[m]))
      return false;
  }
  for (const UInt32 polygon : translation._polygonList)
  {
    if (Int(polygon) >= counts.total)
      return false;
  }
  return true;
}

// Makes _polygonListStart the running sum of the piece counts and _polygonList the identity, so that
// the pieces follow mesh polygon order. Runs in parallel blocks: each block's pieces are summed first,
// then every block writes its starts from the sum of the blocks before it, as a serial run does.
// Fails for lack of memory.
Result<void> BuildPolygonLists(MeshTranslation& translation, const PieceCounts& counts)
{
  const Int meshPolygonCount = counts.perPolygon.GetCount();
  RETURN_IF_ERROR(
    translation._polygonListStart.Resize(meshPolygonCount, COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  RETURN_IF_ERROR(translation._polygonList.Resize(counts.total, COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  const Int blockCount = BlockCount(meshPolygonCount);
  BaseArray<UInt32> blockStart; // per block: the pieces of the blocks before it
  RETURN_IF_ERROR(blockStart.Resize(blockCount + 1));
  RETURN_IF_ERROR(ParallelFor(0, blockCount, [&](Int block) -> Result<void> {
    const Int end = std::min(meshPolygonCount, (block + 1) * kBlockSize);
    UInt32 pieces = 0;
    for (Int m = block * kBlockSize; m < end; ++m)
      pieces += counts.perPolygon[m];
    blockStart[block + 1] = pieces;
    return OK;
  }));
  for (Int block = 0; block < blockCount; ++block)
    blockStart[block + 1] += blockStart[block];
  RETURN_IF_ERROR(ParallelFor(0, blockCount, [&](Int block) -> Result<void> {
    const Int end = std::min(meshPolygonCount, (block + 1) * kBlockSize);
    UInt32 start = blockStart[block];
    for (Int m = block * kBlockSize; m < end; ++m)
    {
      translation._polygonListStart[m] = start;
      start += counts.perPolygon[m];
    }
    return OK;
  }));
  return ParallelFor(0, BlockCount(counts.total), [&](Int block) -> Result<void> {
    const Int end = std::min(counts.total, (block + 1) * kBlockSize);
    for (Int k = block * kBlockSize; k < end; ++k)
      translation._polygonList[k] = static_cast<UInt32>(k);
    return OK;
  });
}

// Sizes _polygonTranslate to one entry per object polygon and, when the state writes edges back,
// _edgeTranslate to four per polygon; every entry starts as none. Fails for lack of memory.
Result<void> SizePolygonTables(MeshTranslation& translation, Int objectPolygonCount, SYNCFLAGS flags)
{
  translation._polygonTranslate.Reset();
  translation._edgeTranslate.Reset();
  RETURN_IF_ERROR(ResizeToNone(translation._polygonTranslate, objectPolygonCount));
  if (NeedsEdgeTranslation(flags))
    RETURN_IF_ERROR(ResizeToNone(translation._edgeTranslate, objectPolygonCount * 4));
  return OK;
}

// What ConvertPolygons writes through: the object's arrays, the translation tables and the way a
// mesh vertex's corner at a mesh polygon becomes a point.
struct PolygonWriter
{
  const MeshObjectInterface& mesh;
  const MeshMap& positionMap;
  MeshTranslation& translation;
  CPolygon* polygons;
  Int objectPolygonCount;
  Int32 pointCount;
  Bool edges;
  Bool splitPoints; // the position map gave some vertices several points

  // The point of vertex at meshPolygon: the vertex itself, or the extra point of the position
  // group holding meshPolygon's corner; -1 when there is no such point.
  Int32 CornerPoint(MeshValue vertex, MeshValue meshPolygon) const
  {
    if (Int(vertex) >= mesh.GetVertexCount())
      return -1;
    Int32 point = static_cast<Int32>(vertex);
    if (splitPoints)
    {
      const Result<ConstGenericVertex> slot = positionMap.GetVertex(vertex);
      if (slot.IsOk() && slot->IsDisjoint())
      {
        const Int group = slot->GetGroupStart(slot->FindEntry(meshPolygon));
        if (group > 0)
          point = translation.GetPoint(VertexEntry{vertex, static_cast<UInt32>(group)});
      }
    }
    return point < pointCount ? point : -1;
  }

  // Writes object polygon target from four mesh vertex indices (a triangle repeats c as d or has d
  // INVALID) and records it as made from meshPolygon. Fails when a corner names no point.
  Result<void> Write(UInt32 target, MeshValue meshPolygon, const MeshValue* corners) const
  {
    if (Int(target) >= objectPolygonCount || Int(target) >= translation._polygonTranslate.GetCount())
      return IllegalStateError(FormatString("@: object polygon @ out of range", "ConvertPolygons", target));
    const Bool triangle = corners[3] == MeshConstant::INVALID || corners[3] == corners[2];
    Int32 point[4];
    for (Int32 j = 0; j < (triangle ? 3 : 4); ++j)
    {
      point[j] = CornerPoint(corners[j], meshPolygon);
      if (point[j] < 0)
        return IllegalArgumentError(
          FormatString("@: polygon @ names vertex @ that has no point", "ConvertPolygons", meshPolygon, corners[j]));
    }
    if (triangle)
      point[3] = point[2];
    polygons[target] = CPolygon{point[0], point[1], point[2], point[3]};
    translation._polygonTranslate[target] = meshPolygon;
    if (!edges || Int(target) * 4 + 3 >= translation._edgeTranslate.GetCount())
      return OK;
    UInt64* side = &translation._edgeTranslate[Int(target) * 4];
    side[0] = PackEdge(point[0], point[1]);
    side[1] = PackEdge(point[1], point[2]);
    side[2] = triangle ? PackEdge(point[2], point[0]) : PackEdge(point[2], point[3]);
    side[3] = triangle ? kEdgeNone : PackEdge(point[3], point[0]);
    return OK;
  }

  // Tessellation entry i of an n-gon, checked against the mesh's vertices; null when it names none.
  const MeshValue* Entry(const MeshPolygon& ngon, Int32 i) const
  {
    const MeshValue* entry = ngon.GetTessellationPtr() + Int(i) * 4;
    for (Int32 j = 0; j < 4; ++j)
    {
      if (Int(entry[j]) >= mesh.GetVertexCount())
        return nullptr;
    }
    return entry;
  }
};

// Writes the triangles and quads (and the n-gons of a single piece) in parallel blocks and names the
// mesh polygon of every n-gon piece. Fails on a stop request or a polygon that names no point.
Result<void> ConvertPlainPolygons(BaseThread* thread, const PolygonWriter& writer, const BaseArray<UInt32>& pieceCounts)
{
  const Int polygonCount = writer.mesh.GetPolygonCount();
  const MeshTranslation& translation = writer.translation;
  return ParallelFor(0, BlockCount(polygonCount), [&](Int block) -> Result<void> {
    if (StopRequested(thread))
      return ThreadInterruption("ConvertPolygons");
    const Int end = std::min(polygonCount, (block + 1) * kBlockSize);
    for (Int m = block * kBlockSize; m < end; ++m)
    {
      const Int32 pieces = static_cast<Int32>(pieceCounts[m]);
      const MeshPolygon& polygon = *writer.mesh.GetPolygon(m);
      const MeshValue meshPolygon = static_cast<MeshValue>(m);
      if (pieces >= 2)
      {
        for (Int32 k = 0; k < pieces; ++k)
        {
          const UInt32 target = translation.GetPiece(meshPolygon, k);
          if (Int(target) < translation._polygonTranslate.GetCount())
            writer.translation._polygonTranslate[target] = meshPolygon;
        }
        continue;
      }
      if (pieces == 0 || polygon.IsEmpty())
        continue;
      const UInt32 target = translation.GetPiece(meshPolygon, 0);
      if (!polygon.IsNgon())
      {
        const MeshValue corners[4] = {polygon[0], polygon[1], polygon[2], polygon[3]};
        RETURN_IF_ERROR(writer.Write(target, meshPolygon, corners));
        continue;
      }
      const MeshValue* entry = writer.Entry(polygon, 0);
      if (!entry)
        return IllegalArgumentError(FormatString("@: n-gon @ has an invalid tessellation", "ConvertPolygons", m));
      RETURN_IF_ERROR(writer.Write(target, meshPolygon, entry));
    }
    return OK;
  });
}

// Writes the pieces of every n-gon of two or more pieces and makes its n-gon record, reusing the
// edge-code work data from one n-gon to the next. An n-gon whose outline runs along none of its
// pieces' sides (it was drawn over members of no area, which leave no piece) gets no record, as a
// record without outline edges is no n-gon: its pieces stay plain polygons. Fails for lack of memory, when the host
// refuses a record, or on an n-gon whose tessellation names no vertex.
Result<void> ConvertNgons(const PolygonWriter& writer, const BaseArray<UInt32>& pieceCounts, NgonBase& ngons)
{
  const Int polygonCount = writer.mesh.GetPolygonCount();
  NgonEdgeCodes codes;
  BaseArray<const MeshValue*> entries;
  for (Int m = 0; m < polygonCount; ++m)
  {
    const Int32 pieces = static_cast<Int32>(pieceCounts[m]);
    if (pieces < 2)
      continue;
    const MeshPolygon& ngon = *writer.mesh.GetPolygon(m);
    const MeshValue meshPolygon = static_cast<MeshValue>(m);
    entries.Reset();
    RETURN_IF_ERROR(codes.Start(pieces));
    for (Int32 i = 0; i < pieces; ++i)
    {
      const MeshValue* entry = writer.Entry(ngon, i);
      const UInt32 target = writer.translation.GetPiece(meshPolygon, i);
      if (!entry || Int(target) >= writer.objectPolygonCount)
        return IllegalArgumentError(FormatString("@: n-gon @ has an invalid tessellation", "ConvertPolygons", m));
      RETURN_IF_ERROR(entries.Append(entry));
      RETURN_IF_ERROR(codes.AddPiece(target, entry));
    }
    RETURN_IF_ERROR(codes.WalkOutlines(ngon));
    for (Int32 i = 0; i < pieces; ++i)
      RETURN_IF_ERROR(writer.Write(writer.translation.GetPiece(meshPolygon, i), meshPolygon, entries[i]));
    if (!codes.NamesSomeOutlineSegment())
      continue;
    ASSIGN_OR_RETURN(const BaseArray<UInt32>& list, codes.Finish());
    if (!ngons.Create(list.IsEmpty() ? nullptr : list.GetFirst(), static_cast<Int32>(list.GetCount())))
      return OutOfMemoryError(FormatString("@: call to NgonBase Create failed", "ConvertPolygons"));
  }
  return OK;
}

// Prints the mesh, the written polygons and the polygon and edge tables on the host console.
Result<void> DumpPolygonTranslation(const MeshObjectInterface& mesh, const PolygonObject& obj,
                                    const MeshTranslation& translation, Bool edges)
{
  BaseArray<String> lines;
  RETURN_IF_ERROR(lines.Append(String(52, '-')));
  RETURN_IF_ERROR(lines.Append("\n(MO>PO) ConvertPolygons"));
  const Int vertexCount = mesh.GetVertexCount();
  RETURN_IF_ERROR(lines.Append(FormatString("\n(MO) Dump @ vertices", vertexCount)));
  for (Int v = 0; v < vertexCount; ++v)
  {
    const Vector p = mesh.GetVertexPosition(v);
    RETURN_IF_ERROR(lines.Append(FormatString("- V[@]: (@, @, @)", v, p.x, p.y, p.z)));
  }
  RETURN_IF_ERROR(lines.Append(FormatString("\n(MO) Dump @ polygons", mesh.GetPolygonCount())));
  for (Int m = 0; m < mesh.GetPolygonCount(); ++m)
  {
    const MeshPolygon& polygon = *mesh.GetPolygon(m);
    String line = FormatString("- P[@]: ", m);
    const MeshValue* vertices = polygon.GetAllVertexPtr();
    for (Int32 i = 0; vertices && i < polygon.GetAllVertexCount(); ++i)
      line += FormatString("@ ", vertices[i]);
    RETURN_IF_ERROR(lines.Append(std::move(line)));
  }
  RETURN_IF_ERROR(lines.Append(FormatString("\n(MO) Dump @ vertex polygon lists", vertexCount)));
  for (Int v = 0; v < vertexCount; ++v)
    RETURN_IF_ERROR(lines.Append(FormatString("- V[@]: @", v, mesh.GetVertexPolygons(v).ToString())));
  const Int32 objectPolygonCount = obj.GetPolygonCount();
  const CPolygon* polygons = obj.GetPolygonR();
  RETURN_IF_ERROR(lines.Append(FormatString("\n(PO) Dump @ polygons", objectPolygonCount)));
  for (Int32 q = 0; polygons && q < objectPolygonCount; ++q)
  {
    const CPolygon& p = polygons[q];
    RETURN_IF_ERROR(lines.Append(FormatString("- P[@]: @, @, @, @", q, p.a, p.b, p.c, p.d)));
  }
  RETURN_IF_ERROR(lines.Append("\n(MO>PO) Dump _polygonTranslate and _edgeTranslate tables"));
  for (Int q = 0; q < translation._polygonTranslate.GetCount(); ++q)
  {
    const UInt32 meshPolygon = translation._polygonTranslate[q];
    if (!edges || q * 4 + 3 >= translation._edgeTranslate.GetCount())
    {
      RETURN_IF_ERROR(lines.Append(FormatString("- P[@]: @", q, meshPolygon)));
      continue;
    }
    const UInt64* e = &translation._edgeTranslate[q * 4];
    RETURN_IF_ERROR(lines.Append(FormatString("- P[@]: @, E0: (@, @), E1: (@, @), E2: (@, @), E3: (@, @)", q,
                                              meshPolygon, EdgeLow(e[0]), EdgeHigh(e[0]), EdgeLow(e[1]), EdgeHigh(e[1]),
                                              EdgeLow(e[2]), EdgeHigh(e[2]), EdgeLow(e[3]), EdgeHigh(e[3]))));
  }
  RETURN_IF_ERROR(lines.Append(String()));
  for (const String& line : lines)
    PrintConsoleLine(line);
  return OK;
}

} // namespace

Result<void> ConvertMeshToPolyObject(BaseDocument* doc, BaseThread* thread, MeshObjectInterface& mesh,
                                     PolygonObject* obj, PolyMeshState& state, Vector* center, Vector* halfSize,
                                     MeshValue positionMap, Bool fromMesh, Bool withSelections)
{
  constexpr const char* function = "ConvertMeshToPolyObject";
  ProfilingScope profile(g_convertProfile);
  // The oldest host generation converts only within a document.
  if (zoradero_build::HOST_API == 19064 && !doc)
    return IllegalArgumentError(FormatString("@: invalid BaseDocument", function));
  if (!obj)
    return IllegalArgumentError(FormatString("@: invalid PolygonObject", function));
  if (mesh.GetMeshMapCount() == 0)
    return OK;
  // Read before anything is written, so that unreadable modeling options leave the object as it was.
  ASSIGN_OR_RETURN(const Bool dumpTables,
                   ConversionDumpSwitch(doc, PREFS_DEBUG_TRANSLATION,
                                        "@: unable to get modeling options for current document", "ConvertPolygons"));
  MeshMap* map = Int(positionMap) < mesh.GetMeshMapCount() ? mesh.GetMeshMap(Int(positionMap)) : nullptr;
  if (!map)
    return IllegalArgumentError(FormatString("@: invalid position MeshMap index @", function, positionMap));
  MeshTranslation& translation = state._translation;

  ASSIGN_OR_RETURN(const Int32 pointCount, PrepareTranslationTable(mesh, *map, positionMap, state));
  const Bool force = fromMesh || pointCount != obj->GetPointCount();
  PassStepLabel<MARKS_STEP_LABELS>(g_markTranslation);

  PieceCounts counts;
  RETURN_IF_ERROR(CountPieces(thread, mesh, counts));
  if (counts.total > std::numeric_limits<Int32>::max() / 4)
    return IllegalArgumentError(FormatString("@: too many polygons (@)", function, counts.total));
  const Int32 objectPolygonCount = static_cast<Int32>(counts.total);
  translation._objectPolygonCount = objectPolygonCount;
  PassStepLabel<MARKS_STEP_LABELS>(g_markCount);

  if (!HasAnyFlag(state._flags, SYNCFLAGS::STATE_PLAINPOLYGONS_SAME) || !PolygonListsFit(translation, counts))
    RETURN_IF_ERROR(BuildPolygonLists(translation, counts));
  PassStepLabel<MARKS_STEP_LABELS>(g_markLists);
  if (StopRequested(thread))
    return ThreadInterruption(function);

  // The oldest host generation has no point-level animation to carry across.
  AnimationTrackHandle savedTrack;
  if constexpr (zoradero_build::THIS_BUILD.hasPointLevelAnimation)
  {
    ASSIGN_OR_RETURN(savedTrack, ClonePointAnimationTrack(obj));
  }
  if (!obj->ResizeObject(pointCount, objectPolygonCount, -1, 6))
    return OutOfMemoryError(FormatString("@: call to ResizeObject failed", function));
  PassStepLabel<MARKS_STEP_LABELS>(g_markResize);
  RETURN_IF_ERROR(SizePolygonTables(translation, objectPolygonCount, state._flags));
  PassStepLabel<MARKS_STEP_LABELS>(g_markTables);

  RETURN_IF_ERROR(ConvertVertices(mesh, obj, *map, translation, force, center, halfSize));
  if (StopRequested(thread))
    return ThreadInterruption(function);
  PassStepLabel<MARKS_STEP_LABELS>(g_markVertices);

  if (objectPolygonCount != 0)
    RETURN_IF_ERROR(ConvertPolygons(thread, mesh, obj, *map, counts.perPolygon,
                                    static_cast<MeshValue>(counts.ngonCount), state, dumpTables));
  else
    RETURN_IF_ERROR(ClearNgonRecords(obj, function));
  PassStepLabel<MARKS_STEP_LABELS>(g_markPolygons);

  if (withSelections)
  {
    RETURN_IF_ERROR(ConvertSelections(mesh, obj, *map, state));
    PassStepLabel<MARKS_STEP_LABELS>(g_markSelections);
  }
  RETURN_IF_ERROR(ConvertMeshMapsToTags(doc, thread, mesh, obj, state));
  PassStepLabel<MARKS_STEP_LABELS>(g_markMaps);
  if constexpr (zoradero_build::THIS_BUILD.hasPointLevelAnimation)
    RETURN_IF_ERROR(RemapPointAnimation(mesh, obj, std::move(savedTrack)));

  obj->Message(MSG_UPDATE);
  PassStepLabel<MARKS_STEP_LABELS>(g_markUpdate);
  return OK;
}

Result<void> ConvertVertices(MeshObjectInterface& mesh, PolygonObject* obj, MeshMap& positionMap,
                             MeshTranslation& translation, Bool fromMesh, Vector* center, Vector* halfSize)
{
  ProfilingScope profile(g_verticesProfile);
  if (!obj)
    return IllegalArgumentError(FormatString("@: invalid PolygonObject", "ConvertVertices"));
  if (fromMesh)
    RETURN_IF_ERROR(WriteMapToPoints(mesh, positionMap, translation, *obj));
  else
    RETURN_IF_ERROR(WritePointsToMap(*obj, translation, positionMap));
  if (center && halfSize)
    ComputePointBounds(*obj, *center, *halfSize);
  return OK;
}

Result<void> ConvertPolygons(BaseThread* thread, MeshObjectInterface& mesh, PolygonObject* obj, MeshMap& positionMap,
                             const BaseArray<UInt32>& pieceCounts, const MeshValue& ngonCount, PolyMeshState& state,
                             Bool dumpTables)
{
  constexpr const char* function = "ConvertPolygons";
  ProfilingScope profile(g_polygonsProfile);
  if (!obj)
    return IllegalArgumentError(FormatString("@: invalid PolygonObject", function));
  if (pieceCounts.GetCount() != mesh.GetPolygonCount())
    return IllegalArgumentError(FormatString("@: piece counts do not match the mesh", function));
  RETURN_IF_ERROR(ClearNgonRecords(obj, function));
  (void)obj->GetAndBuildNgon();
  NgonBase* ngons = obj->GetNgonBase();
  if (!ngons)
    return OutOfMemoryError(FormatString("@: call to GetNgonBase failed", function));
  CPolygon* polygons = obj->GetPolygonW();
  if (!polygons)
    return UnknownError(FormatString("@: call to GetPolygonW failed", function));
  PassStepLabel<MARKS_STEP_LABELS>(g_markNgonBase);

  MeshTranslation& translation = state._translation;
  const Int objectPolygonCount = obj->GetPolygonCount();
  if (ngonCount != 0 && !FitsNgonCodes(objectPolygonCount))
    return IllegalArgumentError(
      FormatString("@: @ polygons are too many for n-gon edge codes", function, objectPolygonCount));
  const Bool edges = NeedsEdgeTranslation(state._flags) && !translation._edgeTranslate.IsEmpty();
  const PolygonWriter writer{mesh,
                             positionMap,
                             translation,
                             polygons,
                             objectPolygonCount,
                             obj->GetPointCount(),
                             edges,
                             translation._pointCount > translation._meshVertexCount};
  RETURN_IF_ERROR(ConvertPlainPolygons(thread, writer, pieceCounts));
  PassStepLabel<MARKS_STEP_LABELS>(g_markPlain);
  if (ngonCount != 0)
  {
    RETURN_IF_ERROR(ConvertNgons(writer, pieceCounts, *ngons));
    PassStepLabel<MARKS_STEP_LABELS>(g_markNgons);
  }
  if (StopRequested(thread))
    return ThreadCancelledError(FormatString("@: user interruption", function));

  if (dumpTables)
  {
    RETURN_IF_ERROR(DumpPolygonTranslation(mesh, *obj, translation, edges));
    PassStepLabel<MARKS_STEP_LABELS>(g_markDump);
  }
  ngons->InitMap();
  if (!ngons->ResetPoints(obj))
    return UnknownError(FormatString("@: call to NgonBase ResetPoints failed", function));
  PassStepLabel<MARKS_STEP_LABELS>(g_markResetPoints);
  return OK;
}
