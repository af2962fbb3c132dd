/*
 * Carries the current selections, hidden states, user and automatic shading breaks and the
 * selection tags of a polygon object into the mesh's selections, each step gated by bits of
 * state._flags. ConvertSelections runs the steps in a fixed order: slot 0 of each kind from the
 * current selections, slot 1 from the hidden states, edge slot 2 from the user breaks, edge slot 3
 * from the automatic breaks, then one appended selection per carried tag. Every kind goes through
 * one of the three POMO converters, which reset their target and walk the source's selected
 * ranges. Edges and polygons are mapped through state._translation._polygonTranslate, and entries
 * beyond that table are dropped.
 */
#include "utils/poly_to_mesh_selections.h"

#include <algorithm>
#include <limits>
#include <numbers>

#include "redov/core/profiling.h"
#include "veriri/autobreaks.h"
#include "veriri/selectiontag.h"
#include "utils/steplabels.h"
#include "zoradero_build.h"

using namespace redov;

namespace
{
// Whether this build passes the labelled step points of this part of the conversion.
constexpr bool MARKS_STEP_LABELS = zoradero_build::THIS_BUILD.marksSelectionLabels;

// Unit name shared by the profiling function and every step label below, so they are listed under
// the same unit.
constexpr const char kUnit[] = "source/utils/poly_to_mesh";

REDOV_PROFILING_FUNCTION(g_convertSelectionsProfile, kUnit, "ConvertSelections");
// Each label is passed once its step has finished; with MARKS_STEP_LABELS false the labels hold
// nothing and passing them does nothing.
ZORADERO_STEP_LABEL(g_currentDone, kUnit, "ConvertSelections", "Converted current component selections");
ZORADERO_STEP_LABEL(g_visibilityDone, kUnit, "ConvertSelections", "Converted current component visibility");
ZORADERO_STEP_LABEL(g_userBreaksDone, kUnit, "ConvertSelections", "ConvertEdgeSelectionPOMO");
ZORADERO_STEP_LABEL(g_autoBreaksDone, kUnit, "ConvertSelections", "Converted auto edge breaks");
ZORADERO_STEP_LABEL(g_tagsDone, kUnit, "ConvertSelections", "Converted component selection tags");

// Angle arguments of the automatic break computation: 5 degrees and a half turn, in radians.
constexpr Float kFiveDegrees = 0.0872664626;
constexpr Float kHalfTurn = std::numbers::pi;

// Edge numbers of an object with polygonCount polygons: 4 per polygon, held to the Int32 range.
Int32 EdgeNumberCount(Int32 polygonCount)
{
  // Widened to Int64 before multiplying so that a large count cannot overflow, and a negative
  // count gives 0. Example: 3 polygons have edge numbers 0..11, so the count is 12.
  const Int64 count = Int64(std::max(polygonCount, 0)) * 4;
  // Clamped so that an object with more than 536870911 polygons yields the Int32 maximum instead
  // of a wrapped value.
  return static_cast<Int32>(std::min<Int64>(count, std::numeric_limits<Int32>::max()));
}

// Calls visit(first, last) for every selected range of select clipped to [0, bound - 1], in
// ascending order; the first error stops the walk and is returned.
template <typename VISIT>
Result<void> ForEachSelectedRange(const BaseSelect& select, Int32 bound, VISIT&& visit)
{
  Int32 first = 0;
  Int32 last = 0;
  // The walk stops at the first seg for which GetRange returns false; first and last are read only
  // after a true return.
  for (Int32 seg = 0; select.GetRange(seg, bound, &first, &last); ++seg)
    RETURN_IF_ERROR(visit(first, last));
  return OK;
}

// The error for a null selection set handed to one of the helpers.
Error InvalidSelectError(const char* function)
{
  return IllegalArgumentError(FormatString("@: invalid BaseSelect", function));
}

// Records in state._selSyncInfo that tag (at tagIndex of its object) became mesh selection
// selectionIndex of its kind; nothing for an index below 1.
Result<void> RecordSelectionTag(PolyMeshState& state, BaseTag* tag, Int32 tagIndex, Int selectionIndex)
{
  // The indices ConvertSelectionTags passes are count - 1 after an append to a mesh that
  // ConvertSelections requires to hold at least 2 selections of each kind, so real indices are at
  // least 1 and index 0 is never recorded.
  if (selectionIndex < 1)
    return OK;
  SelSyncInfo* record = AllocSelSyncInfo();
  if (!record)
    return OutOfMemoryError(FormatString("@: failed to allocate SelSyncInfo instance", "ConvertSelections"));
  record->selectionIndex = selectionIndex;
  record->tagIndex = tagIndex;
  record->tagType = tag->GetType();
  SetSyncInfoLink(*record, tag);
  // If the append fails, the record is freed here because nothing else points to it; on success
  // state._selSyncInfo holds the pointer.
  if (state._selSyncInfo.Append(record).IsError())
  {
    FreeSyncInfo(record);
    return OutOfMemoryError();
  }
  return OK;
}

// The selection an append made, or the error for an append that succeeded without one.
template <typename SELECTION>
Result<SELECTION*> CheckAppended(Result<SELECTION*> appended, const char* kind)
{
  // An ok result with a null value becomes an error, so callers can dereference the selection; an
  // error result passes through unchanged.
  if (appended.IsOk() && !appended.GetValue())
    return IllegalArgumentError(FormatString("@: failed to append @ selection", "ConvertSelections", kind));
  return appended;
}

// Carries every point, edge and polygon selection tag of polyObject whose flag is set into a new
// mesh selection of its kind; the tag index counts every tag of the object.
Result<void> ConvertSelectionTags(PolygonObject* polyObject, MeshObjectInterface& mesh, PolyMeshState& state)
{
  const SYNCFLAGS flags = state._flags;
  Int32 tagIndex = 0;
  // tagIndex advances with every tag, selection tag or not, so it is the tag's position on the
  // object. Example: with a phong tag first and a point selection tag second, the record gets
  // tagIndex 1.
  for (BaseTag* tag = polyObject->GetFirstTag(); tag; tag = tag->GetNext(), ++tagIndex)
  {
    // Only SelectionTag instances are considered; the tag type then picks the kind.
    const SelectionTag* selectionTag = dynamic_cast<const SelectionTag*>(tag);
    if (!selectionTag)
      continue;
    const Int32 type = tag->GetType();
    Int selectionIndex = 0;
    // Each branch appends an empty selection, fills it and takes the last index as the new
    // selection's index. A tag whose kind has its USER bit off reaches continue and leaves neither
    // a selection nor a record.
    if (type == Tpointselection && HasAnyFlag(flags, SYNCFLAGS::SEL_V_USER))
    {
      ASSIGN_OR_RETURN(MeshVertexSelection * selection, CheckAppended(mesh.AppendVertexSelection(), "vertex"));
      RETURN_IF_ERROR(ConvertVertexSelectionPOMO(polyObject, mesh, selectionTag->GetBaseSelect(), *selection));
      selectionIndex = mesh.GetVertexSelectionCount() - 1;
    }
    else if (type == Tedgeselection && HasAnyFlag(flags, SYNCFLAGS::SEL_E_USER))
    {
      ASSIGN_OR_RETURN(MeshEdgeSelection * selection, CheckAppended(mesh.AppendEdgeSelection(), "edge"));
      RETURN_IF_ERROR(ConvertEdgeSelectionPOMO(polyObject, mesh, state, selectionTag->GetBaseSelect(), *selection));
      selectionIndex = mesh.GetEdgeSelectionCount() - 1;
    }
    else if (type == Tpolygonselection && HasAnyFlag(flags, SYNCFLAGS::SEL_P_USER))
    {
      ASSIGN_OR_RETURN(MeshPolygonSelection * selection, CheckAppended(mesh.AppendPolygonSelection(), "polygon"));
      RETURN_IF_ERROR(ConvertPolygonSelectionPOMO(polyObject, mesh, state, selectionTag->GetBaseSelect(), *selection));
      selectionIndex = mesh.GetPolygonSelectionCount() - 1;
    }
    else
      continue;
    // When a fill fails, the error returns before this line, so the appended selection stays in
    // the mesh with no record.
    RETURN_IF_ERROR(RecordSelectionTag(state, tag, tagIndex, selectionIndex));
  }
  return OK;
}

// The automatic shading breaks of polygonObject as a new set the caller frees: the host's
// computation as the phong tag asks, every edge without a phong tag. Null (with success) when the
// phong tag's angle limit is off and there is no normal tag: there are no automatic breaks then.
Result<BaseSelect*> ComputeAutoBreaks(PolygonObject* polyObject)
{
  constexpr const char* function = "ConvertSelections";
  // Only the first phong tag is read.
  BaseTag* phongTag = polyObject->GetTag(Tphong, 0);
  const BaseContainer* phongData = phongTag ? phongTag->GetDataInstance() : nullptr;
  // No phong tag, or one without data: every edge number of the object becomes a break. Example:
  // 10 polygons select 0..39.
  if (!phongData)
  {
    BaseSelect* all = BaseSelect::Alloc();
    if (!all)
      return OutOfMemoryError(FormatString("@: failed to allocate BaseSelect instance", function));
    const Int32 edgeCount = EdgeNumberCount(polyObject->GetPolygonCount());
    // With no polygons the set stays empty and is still returned; if selecting fails, the set is
    // freed before the error.
    if (edgeCount > 0 && !all->SelectAll(0, edgeCount - 1))
    {
      BaseSelect::Free(all);
      return IllegalArgumentError(FormatString("@: failed to select all auto break edges", function));
    }
    return all;
  }

  BaseSelect* breaks = nullptr;
  // A normal tag overrides the phong tag's settings. The breaks are then computed with the fixed
  // five-degree and half-turn arguments, whatever the angle limit says.
  if (polyObject->GetTag(Tnormal, 0))
    breaks = ComputeAutoEdgeBreaks(polyObject, nullptr, false, true, kFiveDegrees, kHalfTurn);
  else if (!phongData->GetBool(PHONGTAG_ANGLELIMIT))
    return static_cast<BaseSelect*>(nullptr);
  else
    breaks = ComputeAutoEdgeBreaks(polyObject, nullptr, phongData->GetBool(PHONGTAG_USEEDGES), false, kHalfTurn,
                                   phongData->GetFloat(PHONGTAG_ANGLE));
  // A null from either computation is an error here.
  if (!breaks)
    return IllegalArgumentError(FormatString("@: invalid PolygonObject auto edge shading breaks", function));
  return breaks;
}

} // namespace

Result<void> ConvertSelections(PolygonObject* polyObject, MeshObjectInterface& mesh, PolyMeshState& state)
{
  constexpr const char* function = "ConvertSelections";
  ProfilingScope profile(g_convertSelectionsProfile);
  // Checked before the object because the standard slots are addressed directly below, so a mesh
  // without them fails even when the object is null.
  if (mesh.GetVertexSelectionCount() < 2 || mesh.GetEdgeSelectionCount() < 4 || mesh.GetPolygonSelectionCount() < 2)
    return IllegalArgumentError(FormatString("@: invalid MeshObject component selection", function));
  if (!polyObject)
    return IllegalArgumentError(FormatString("@: invalid PolygonObject", function));
  const SYNCFLAGS flags = state._flags;

  // Current selections, then hidden states: slot 0 and slot 1 of each kind.
  struct Stage
  {
    SYNCFLAGS vertexFlag, edgeFlag, polygonFlag;
    BaseSelect *points, *edges, *polygons;
    Int slot;
    const char* message;
    const StepLabel<MARKS_STEP_LABELS>& done;
  };
  // A missing set is an error only when its bit is set, so an object without hidden-state sets
  // converts with the HID bits off.
  const Stage stages[] = {
    {SYNCFLAGS::SEL_V_CURRENT, SYNCFLAGS::SEL_E_CURRENT, SYNCFLAGS::SEL_P_CURRENT, polyObject->GetPointS(),
     polyObject->GetEdgeS(), polyObject->GetPolygonS(), 0, "@: invalid PolygonObject component selection",
     g_currentDone},
    {SYNCFLAGS::HID_V_CURRENT, SYNCFLAGS::HID_E_CURRENT, SYNCFLAGS::HID_P_CURRENT, polyObject->GetPointH(),
     polyObject->GetEdgeH(), polyObject->GetPolygonH(), 1, "@: invalid PolygonObject component visibility",
     g_visibilityDone},
  };
  for (const Stage& stage : stages)
  {
    if (HasAnyFlag(flags, stage.vertexFlag))
    {
      if (!stage.points)
        return IllegalArgumentError(FormatString(stage.message, function));
      RETURN_IF_ERROR(ConvertVertexSelectionPOMO(polyObject, mesh, stage.points, *mesh.GetVertexSelection(stage.slot)));
    }
    if (HasAnyFlag(flags, stage.edgeFlag))
    {
      if (!stage.edges)
        return IllegalArgumentError(FormatString(stage.message, function));
      RETURN_IF_ERROR(
        ConvertEdgeSelectionPOMO(polyObject, mesh, state, stage.edges, *mesh.GetEdgeSelection(stage.slot)));
    }
    if (HasAnyFlag(flags, stage.polygonFlag))
    {
      if (!stage.polygons)
        return IllegalArgumentError(FormatString(stage.message, function));
      RETURN_IF_ERROR(
        ConvertPolygonSelectionPOMO(polyObject, mesh, state, stage.polygons, *mesh.GetPolygonSelection(stage.slot)));
    }
    // Passed even when none of the stage's bits is set.
    PassStepLabel<MARKS_STEP_LABELS>(stage.done);
  }

  if (HasAnyFlag(flags, SYNCFLAGS::USERBREAKS_E_CURRENT))
  {
    BaseSelect* userBreaks = polyObject->GetPhongBreak();
    if (!userBreaks)
      return IllegalArgumentError(FormatString("@: invalid PolygonObject user edge shading breaks", function));
    RETURN_IF_ERROR(ConvertEdgeSelectionPOMO(polyObject, mesh, state, userBreaks, *mesh.GetEdgeSelection(2)));
    PassStepLabel<MARKS_STEP_LABELS>(g_userBreaksDone);
  }

  if (HasAnyFlag(flags, SYNCFLAGS::AUTOBREAKS_E_CURRENT))
  {
    ASSIGN_OR_RETURN(BaseSelect * autoBreaks, ComputeAutoBreaks(polyObject));
    // Null means there are no automatic breaks; the step label is still passed.
    if (autoBreaks)
    {
      const Result<void> converted =
        ConvertEdgeSelectionPOMO(polyObject, mesh, state, autoBreaks, *mesh.GetEdgeSelection(3));
      // Freed before the result is checked, so the set is released on failure too.
      BaseSelect::Free(autoBreaks);
      RETURN_IF_ERROR(converted);
    }
    PassStepLabel<MARKS_STEP_LABELS>(g_autoBreaksDone);
  }

  // Any one of the three USER bits starts the tag walk; each tag kind is then checked against its
  // own bit.
  if (HasAnyFlag(flags, SYNCFLAGS::SEL_ALL_USER))
  {
    RETURN_IF_ERROR(ConvertSelectionTags(polyObject, mesh, state));
    PassStepLabel<MARKS_STEP_LABELS>(g_tagsDone);
  }
  return OK;
}

Result<void> ConvertVertexSelectionPOMO(PolygonObject* polyObject, MeshObjectInterface& mesh, BaseSelect* source,
                                        MeshVertexSelection& target)
{
  // Reset first, so the target is emptied even when the call then fails on a null argument or
  // returns early.
  target.Reset();
  if (!source)
    return InvalidSelectError("ConvertVertexSelectionPOMO");
  if (!polyObject)
    return IllegalArgumentError(FormatString("@: invalid PolygonObject", "ConvertVertexSelectionPOMO"));
  // Clamped to both counts because mesh vertex i is point i. Example: with 8 points and 6
  // vertices, only indices 0..5 can be selected.
  const Int32 pointCount = static_cast<Int32>(std::min<Int>(polyObject->GetPointCount(), mesh.GetVertexCount()));
  if (source->GetCount() == 0 || pointCount <= 0)
    return OK;
  return ForEachSelectedRange(*source, pointCount, [&target](Int32 first, Int32 last) {
    return target.SelectRange(static_cast<MeshValue>(first), static_cast<MeshValue>(last));
  });
}

Result<void> ConvertEdgeSelectionPOMO(PolygonObject* polyObject, MeshObjectInterface& mesh, PolyMeshState& state,
                                      BaseSelect* source, MeshEdgeSelection& target)
{
  constexpr const char* function = "ConvertEdgeSelectionPOMO";
  target.Reset();
  if (!source)
    return InvalidSelectError(function);
  if (!polyObject)
    return IllegalArgumentError(FormatString("@: invalid PolygonObject", function));
  const Int32 polygonCount = polyObject->GetPolygonCount();
  if (source->GetCount() == 0 || polygonCount <= 0)
    return OK;
  const CPolygon* polygons = polyObject->GetPolygonR();
  if (!polygons)
    return UnknownError(FormatString("@: polygon object has no polygons", function));

  const BaseArray<UInt32>& polygonTranslate = state._translation._polygonTranslate;
  const Int meshPolygonCount = mesh.GetPolygonCount();
  // Edge numbers are clipped to 4 * polygonCount - 1, and each one decodes as polygon = edge / 4,
  // side = edge % 4. Example: edge 13 is side 1 of polygon 3, from its point b to its point c.
  return ForEachSelectedRange(*source, EdgeNumberCount(polygonCount), [&](Int32 first, Int32 last) -> Result<void> {
    for (Int32 edge = first; edge <= last; ++edge)
    {
      const Int32 polygon = edge / 4;
      const Int32 side = edge % 4;
      const CPolygon& points = polygons[polygon];
      // Side 2 of a triangle is not an edge and is skipped.
      if (side == 2 && points.IsTriangle())
        continue;
      const Int32 corners[4] = {points.a, points.b, points.c, points.d};
      const Int32 p1 = corners[side];
      const Int32 p2 = corners[(side + 1) % 4];
      // A -1 corner stops the whole walk with an error instead of skipping just that edge.
      if (p1 == -1 || p2 == -1)
        return UnknownError(
          FormatString("@: polygon object has invalid edge vertices (p1: @, p2: @)", function, p1, p2));
      // Polygons beyond the translation table, or translated to an index past the mesh's polygons,
      // are dropped without error.
      if (polygon >= polygonTranslate.GetCount())
        continue;
      const UInt32 meshPolygon = polygonTranslate[polygon];
      if (Int(meshPolygon) >= meshPolygonCount)
        continue;
      Int32 outline = 0;
      // FindEdge looks the two points up in the mesh polygon. A negative segment means that
      // polygon has no such edge, as with an n-gon's inner edges, and the edge is dropped;
      // otherwise the edge is selected as polygon, outline (filled by the call) and segment.
      const Int32 segment =
        mesh.GetPolygon(meshPolygon)->FindEdge(static_cast<MeshValue>(p1), static_cast<MeshValue>(p2), outline);
      if (segment >= 0)
        RETURN_IF_ERROR(target.Select(MeshEdge{meshPolygon, outline, static_cast<MeshValue>(segment)}));
    }
    return OK;
  });
}

Result<void> ConvertPolygonSelectionPOMO(PolygonObject* polyObject, const MeshObjectInterface& mesh,
                                         PolyMeshState& state, BaseSelect* source, MeshPolygonSelection& target)
{
  target.Reset();
  if (!source)
    return InvalidSelectError("ConvertPolygonSelectionPOMO");
  if (!polyObject)
    return IllegalArgumentError(FormatString("@: invalid PolygonObject", "ConvertPolygonSelectionPOMO"));
  const BaseArray<UInt32>& polygonTranslate = state._translation._polygonTranslate;
  // Also bounded by the translation table, so the lookup below never reads past it; selected
  // polygons beyond either count are dropped.
  const Int32 polygonCount =
    static_cast<Int32>(std::min<Int>(polyObject->GetPolygonCount(), polygonTranslate.GetCount()));
  if (source->GetCount() == 0 || polygonCount <= 0)
    return OK;
  const Int meshPolygonCount = mesh.GetPolygonCount();
  return ForEachSelectedRange(*source, polygonCount, [&](Int32 first, Int32 last) -> Result<void> {
    for (Int32 polygon = first; polygon <= last; ++polygon)
    {
      // Translated entries at or beyond the mesh's polygon count are skipped.
      const UInt32 meshPolygon = polygonTranslate[polygon];
      if (Int(meshPolygon) < meshPolygonCount)
        RETURN_IF_ERROR(target.Select(meshPolygon));
    }
    return OK;
  });
}
