#include "utils/mesh_to_poly_selections.h"

#include <limits>

#include "redov/core/hashmap.h"
#include "veriri/selectiontag.h"
#include "zoradero_build.h"

using namespace redov;

namespace
{

// Highest object polygon whose four edge numbers fit into an Int32.
constexpr Int32 kMaxEdgePolygon = (std::numeric_limits<Int32>::max() - 3) / 4;

// The 20017 host generation writes back whatever tag record names a slot from 1 on, and only into a
// mesh that holds all the standard slots.
constexpr Bool kAnyTagSlot = zoradero_build::HOST_API == 20017;
// The first mesh selection slot, per kind, that a selection tag's record may name: the slots below
// hold the current, hidden and shading-break selections.
constexpr Int kFirstVertexTagSlot = kAnyTagSlot ? 1 : 2;
constexpr Int kFirstEdgeTagSlot = kAnyTagSlot ? 1 : 4;
constexpr Int kFirstPolygonTagSlot = kAnyTagSlot ? 1 : 2;

// Which kinds of mesh selection take part in the write-back.
struct TakingPart
{
  Bool vertices = false;
  Bool edges = false;
  Bool polygons = false;
};

// Writes the extra mesh selection of each SelSyncInfo record into its selection tag; a record whose
// tag changed type, whose flag is off or whose index lies outside its kind's extra slots is skipped.
Result<void> ConvertSelectionTags(MeshObjectInterface& mesh, PolygonObject* polyObject, MeshMap& positionMap,
                                  PolyMeshState& state, const TakingPart& part)
{
  const SYNCFLAGS flags = state._flags;
  for (const SelSyncInfo* record : state._selSyncInfo)
  {
    BaseList2D* node = record && record->tagLink ? record->tagLink->GetLink() : nullptr;
    if (!node)
      return IllegalArgumentError(FormatString("@: invalid BaseTag reference", "ConvertSelections"));
    if (node->GetType() != record->tagType)
      continue;
    const SelectionTag* tag = dynamic_cast<const SelectionTag*>(node);
    if (!tag)
      continue;
    const Int k = record->selectionIndex;
    if (record->tagType == Tpointselection && part.vertices && HasAnyFlag(flags, SYNCFLAGS::SEL_V_USER) &&
        k >= kFirstVertexTagSlot && k < mesh.GetVertexSelectionCount())
      RETURN_IF_ERROR(ConvertVertexSelection(mesh, polyObject, positionMap, state, *mesh.GetVertexSelection(k),
                                             tag->GetBaseSelect()));
    else if (record->tagType == Tedgeselection && part.edges && HasAnyFlag(flags, SYNCFLAGS::SEL_E_USER) &&
             k >= kFirstEdgeTagSlot && k < mesh.GetEdgeSelectionCount())
      RETURN_IF_ERROR(ConvertEdgeSelection(mesh, polyObject, state, *mesh.GetEdgeSelection(k), tag->GetBaseSelect()));
    else if (record->tagType == Tpolygonselection && part.polygons && HasAnyFlag(flags, SYNCFLAGS::SEL_P_USER) &&
             k >= kFirstPolygonTagSlot && k < mesh.GetPolygonSelectionCount())
      RETURN_IF_ERROR(ConvertPolygonSelection(polyObject, state, *mesh.GetPolygonSelection(k), tag->GetBaseSelect()));
  }
  return OK;
}

// Mesh vertices per selected vertex up to which a selection is written back as a byte per vertex.
constexpr Int kBulkVerticesPerSelected = 8;

// Selects in target every selected vertex below the vertex count: a selection of at least one vertex
// in kBulkVerticesPerSelected as one byte per mesh vertex at once, a sparser one vertex by vertex in
// ascending order (each joins the end of the target's ranges), so that the cost stays in proportion
// to the selection, however many vertex selections the mesh has.
Result<void> SelectVerticesInBulk(const MeshObjectInterface& mesh, const MeshVertexSelection& source,
                                  BaseSelect& target)
{
  const Int vertexCount = mesh.GetVertexCount();
  if (source.GetCount() * kBulkVerticesPerSelected < vertexCount)
  {
    for (const UInt32 vertex : source)
    {
      if (Int(vertex) >= vertexCount)
        break;
      if (!target.Select(static_cast<Int32>(vertex)))
        return OutOfMemoryError();
    }
    return OK;
  }
  BaseArray<UChar> selected;
  RETURN_IF_ERROR(selected.Resize(vertexCount));
  for (const UInt32 vertex : source)
  {
    if (Int(vertex) < vertexCount)
      selected[vertex] = 1;
  }
  if (!target.FromArray(selected.GetFirst(), static_cast<Int32>(vertexCount)))
    return UnknownError(FormatString("@: call to BaseSelect::FromArray failed", "ConvertVertexSelection"));
  return OK;
}

// True when the point of a selected vertex is selected: a disjoint vertex with a corner list only
// when the polygon of its first disjoint entry is one of its selected corners.
Bool IsVertexPointSelected(const MeshMap& positionMap, const MeshVertexSelection& source, UInt32 vertex)
{
  const Result<ConstGenericVertex> slot = positionMap.GetVertex(vertex);
  MeshPolygonList corners;
  if (slot.IsError() || !slot->IsDisjoint() || !source.GetCornerList(vertex, corners))
    return true;
  return corners.Contains(slot->GetPolygonIndexAtIndex(0));
}

} // namespace

Result<void> ConvertSelections(MeshObjectInterface& mesh, PolygonObject* polyObject, MeshMap& positionMap,
                               PolyMeshState& state)
{
  constexpr const char* function = "ConvertSelections";
  if (mesh.GetVertexSelectionCount() <= 1 && mesh.GetEdgeSelectionCount() <= 2 && mesh.GetPolygonSelectionCount() <= 1)
    return OK;
  if (kAnyTagSlot &&
      (mesh.GetVertexSelectionCount() < 2 || mesh.GetEdgeSelectionCount() < 4 || mesh.GetPolygonSelectionCount() < 2))
    return OK;
  if (!polyObject)
    return IllegalArgumentError(FormatString("@: invalid PolygonObject", function));
  const TakingPart part{mesh.GetVertexSelectionCount() >= 2, mesh.GetEdgeSelectionCount() >= 3,
                        mesh.GetPolygonSelectionCount() >= 2};

  BaseSelect* selectedPoints = polyObject->GetPointS();
  BaseSelect* selectedEdges = polyObject->GetEdgeS();
  BaseSelect* selectedPolygons = polyObject->GetPolygonS();
  if (!selectedPoints || !selectedEdges || !selectedPolygons)
    return IllegalArgumentError(FormatString("@: invalid PolygonObject component selection", function));
  BaseSelect* hiddenPoints = polyObject->GetPointH();
  BaseSelect* hiddenEdges = polyObject->GetEdgeH();
  BaseSelect* hiddenPolygons = polyObject->GetPolygonH();
  if (!hiddenPoints || !hiddenEdges || !hiddenPolygons)
    return IllegalArgumentError(FormatString("@: invalid PolygonObject component visibility", function));

  // Current selections first, then hidden states: slot 0 and slot 1 of each kind.
  const SYNCFLAGS flags = state._flags;
  struct Stage
  {
    SYNCFLAGS vertexFlag, edgeFlag, polygonFlag;
    BaseSelect *points, *edges, *polygons;
    Int slot;
  };
  const Stage stages[] = {
    {SYNCFLAGS::SEL_V_CURRENT, SYNCFLAGS::SEL_E_CURRENT, SYNCFLAGS::SEL_P_CURRENT, selectedPoints, selectedEdges,
     selectedPolygons, 0},
    {SYNCFLAGS::HID_V_CURRENT, SYNCFLAGS::HID_E_CURRENT, SYNCFLAGS::HID_P_CURRENT, hiddenPoints, hiddenEdges,
     hiddenPolygons, 1},
  };
  for (const Stage& stage : stages)
  {
    if (part.vertices && HasAnyFlag(flags, stage.vertexFlag))
      RETURN_IF_ERROR(ConvertVertexSelection(mesh, polyObject, positionMap, state, *mesh.GetVertexSelection(stage.slot),
                                             stage.points));
    if (part.edges && HasAnyFlag(flags, stage.edgeFlag))
      RETURN_IF_ERROR(ConvertEdgeSelection(mesh, polyObject, state, *mesh.GetEdgeSelection(stage.slot), stage.edges));
    if (part.polygons && HasAnyFlag(flags, stage.polygonFlag))
      RETURN_IF_ERROR(
        ConvertPolygonSelection(polyObject, state, *mesh.GetPolygonSelection(stage.slot), stage.polygons));
  }

  if (part.edges && HasAnyFlag(flags, SYNCFLAGS::USERBREAKS_E_CURRENT))
  {
    BaseSelect* userBreaks = polyObject->GetPhongBreak();
    if (!userBreaks)
      return IllegalArgumentError(FormatString("@: invalid PolygonObject edge shading breaks", function));
    RETURN_IF_ERROR(ConvertEdgeSelection(mesh, polyObject, state, *mesh.GetEdgeSelection(2), userBreaks));
  }

  if (!HasAnyFlag(flags, SYNCFLAGS::SEL_ALL_USER))
    return OK;
  return ConvertSelectionTags(mesh, polyObject, positionMap, state, part);
}

Result<void> ConvertVertexSelection(MeshObjectInterface& mesh, PolygonObject*, MeshMap& positionMap,
                                    PolyMeshState& state, const MeshVertexSelection& source, BaseSelect* target)
{
  if (!target)
    return IllegalArgumentError(FormatString("@: invalid BaseSelect", "ConvertVertexSelection"));
  target->DeselectAll();
  if (source.IsEmpty())
    return OK;
  const MeshTranslation& translation = state._translation;
  if (HasAnyFlag(state._flags, SYNCFLAGS::STATE_IMMEDIATE) || translation._pointCount == translation._meshVertexCount)
    return SelectVerticesInBulk(mesh, source, *target);

  const Int vertexCount = mesh.GetVertexCount();
  for (const UInt32 vertex : source)
  {
    if (Int(vertex) >= vertexCount)
      break;
    if (IsVertexPointSelected(positionMap, source, vertex) && !target->Select(static_cast<Int32>(vertex)))
      return OutOfMemoryError();
  }
  return OK;
}

Result<void> ConvertEdgeSelection(MeshObjectInterface& mesh, PolygonObject* polyObject, PolyMeshState& state,
                                  const MeshEdgeSelection& source, BaseSelect* target)
{
  constexpr const char* function = "ConvertEdgeSelection";
  if (!target)
    return IllegalArgumentError(FormatString("@: invalid BaseSelect", function));
  target->DeselectAll();
  if (source.IsEmpty())
    return OK;
  const CPolygon* polygons = polyObject ? polyObject->GetPolygonR() : nullptr;
  if (!polygons)
    return NullptrError(FormatString("@: PolygonObject corrupted", function));
  const Int objectPolygonCount = polyObject->GetPolygonCount();

  const MeshTranslation& translation = state._translation;
  const BaseArray<UInt64>& edgeTranslate = translation._edgeTranslate;
  const Int listedPolygonCount = translation._polygonListStart.GetCount();
  BaseArray<MeshVertexPair> meshEdges;
  HashSet<UInt64> selectedPairs;
  for (Int meshPolygon = source.FindNextPolygon(0); meshPolygon >= 0 && meshPolygon < mesh.GetPolygonCount();
       meshPolygon = source.FindNextPolygon(meshPolygon + 1))
  {
    // GetPieceCount reports a mesh polygon beyond the list starts (and gives 0); the polygons come
    // ascending, so every later one lies beyond them as well.
    const Int32 pieceCount = translation.GetPieceCount(static_cast<UInt32>(meshPolygon));
    if (meshPolygon >= listedPolygonCount)
      break;
    meshEdges.Reset();
    selectedPairs.Reset();
    RETURN_IF_ERROR(source.GetPolygonEdgeVertexPairs(mesh, static_cast<MeshValue>(meshPolygon), meshEdges));
    for (const MeshVertexPair& pair : meshEdges)
      RETURN_IF_ERROR(selectedPairs.Insert(PackEdge(pair._first, pair._second)));

    for (Int32 piece = 0; piece < pieceCount; ++piece)
    {
      const UInt32 polygon = translation.GetPiece(static_cast<UInt32>(meshPolygon), piece);
      if (Int(polygon) >= objectPolygonCount || Int(polygon) > kMaxEdgePolygon ||
          Int(polygon) * 4 + 3 >= edgeTranslate.GetCount())
        continue;
      const Bool triangle = polygons[polygon].IsTriangle();
      for (Int32 side = 0; side < 4; ++side)
      {
        if (triangle && side == 2)
          continue;
        const UInt64 edge = edgeTranslate[Int(polygon) * 4 + (triangle && side == 3 ? 2 : side)];
        if (EdgeLow(edge) == kTranslateNone || EdgeHigh(edge) == kTranslateNone)
          continue;
        const UInt32 v1 = translation.GetPointVertex(EdgeLow(edge));
        const UInt32 v2 = translation.GetPointVertex(EdgeHigh(edge));
        if (v1 == kTranslateNone || v2 == kTranslateNone)
          continue;
        if (selectedPairs.Contains(PackEdge(v1, v2)) && !target->Select(static_cast<Int32>(polygon) * 4 + side))
          return OutOfMemoryError();
      }
    }
  }
  return OK;
}

Result<void> ConvertPolygonSelection(PolygonObject* polyObject, PolyMeshState& state,
                                     const MeshPolygonSelection& source, BaseSelect* target)
{
  if (!target)
    return IllegalArgumentError(FormatString("@: invalid BaseSelect", "ConvertPolygonSelection"));
  target->DeselectAll();
  const MeshTranslation& translation = state._translation;
  const Int meshPolygonCount = translation._polygonListStart.GetCount();
  const Int objectPolygonCount = polyObject ? polyObject->GetPolygonCount() : 0;
  for (const UInt32 meshPolygon : source)
  {
    // GetPieceCount reports a mesh polygon beyond the list starts (and gives 0); the polygons come
    // ascending, so every later one lies beyond them as well.
    const Int32 pieceCount = translation.GetPieceCount(meshPolygon);
    if (Int(meshPolygon) >= meshPolygonCount)
      break;
    for (Int32 piece = 0; piece < pieceCount; ++piece)
    {
      const UInt32 polygon = translation.GetPiece(meshPolygon, piece);
      if (Int(polygon) < objectPolygonCount && !target->Select(static_cast<Int32>(polygon)))
        return OutOfMemoryError();
    }
  }
  return OK;
}
