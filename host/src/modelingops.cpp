// Modeling operations: each builds its index translation record, tells the tags that the
// polygons are about to change, changes counts and geometry, then tells them it happened.
#include "veriri/modelingops.h"

#include <algorithm>
#include <cmath>

#include "redov/core/basearray.h"
#include "veriri/basetag.h"
#include "veriri/indextranslation.h"
#include "veriri/polygonobject.h"

namespace
{

// The arrays of one operation's record and the record pointing at them.
struct Translation
{
  // The record handed to the tags; Finish points its arrays at the BaseArrays below, so it is
  // valid only while this Translation lives and nothing more is appended.
  IndexTranslationMaps maps;
  redov::BaseArray<TransMapData> pointMap;
  redov::BaseArray<TransMapData> polygonMap;
  // One entry per point map entry: its new index paired with that entry's position in the sorted
  // point map, sorted by new index.
  redov::BaseArray<TransNewIndex> pointMapByNew;
  redov::BaseArray<TransPointGroup> pointGroups;
  redov::BaseArray<TransEdge> edges;
  redov::BaseArray<TransProjection> projections;
  // False once an append ran out of memory.
  Bool complete = true;
};

// Appends value to array; a failed append marks the translation incomplete.
template <typename T>
void Add(Translation& translation, redov::BaseArray<T>& array, const T& value)
{
  // The append runs before the flag is read, so it is tried even after an earlier failure, yet
  // once the record is incomplete it stays so.
  translation.complete = array.Append(value).IsOk() && translation.complete;
}

// Sorts the point map by old index, builds its by-new-index view and points the record at
// every array; false when an append failed before.
Bool Finish(Translation& t, const PolygonObject& object)
{
  std::stable_sort(t.pointMap.begin(), t.pointMap.end(),
                   [](const TransMapData& x, const TransMapData& y) { return x.oldIndex < y.oldIndex; });
  // Positions are taken after the sort above, so each one names the entry's place in the point map
  // the tags receive.
  for (Int32 i = 0; i < static_cast<Int32>(t.pointMap.GetCount()); ++i)
    Add(t, t.pointMapByNew, TransNewIndex{t.pointMap[i].newIndex, i});
  std::stable_sort(t.pointMapByNew.begin(), t.pointMapByNew.end(),
                   [](const TransNewIndex& x, const TransNewIndex& y) { return x.newIndex < y.newIndex; });
  std::stable_sort(t.pointGroups.begin(), t.pointGroups.end(),
                   [](const TransPointGroup& x, const TransPointGroup& y) { return x.targetPoint < y.targetPoint; });
  IndexTranslationMaps& m = t.maps;
  // Counts are read before any operation resizes or remaps the object, so they describe the
  // geometry as it was before the change.
  m.oldPointCount = object.GetPointCount();
  m.oldPolygonCount = object.GetPolygonCount();
  m.pointMapCount = static_cast<Int32>(t.pointMap.GetCount());
  m.polygonMapCount = static_cast<Int32>(t.polygonMap.GetCount());
  m.pointGroupCount = static_cast<Int32>(t.pointGroups.GetCount());
  m.edgeCount = static_cast<Int32>(t.edges.GetCount());
  m.projectionCount = static_cast<Int32>(t.projections.GetCount());
  m.pointMap = t.pointMap.GetFirst();
  m.polygonMap = t.polygonMap.GetFirst();
  m.pointMapByNew = t.pointMapByNew.GetFirst();
  m.pointGroups = t.pointGroups.GetFirst();
  m.edges = t.edges.GetFirst();
  m.projections = t.projections.GetFirst();
  // On false the arrays still hold what was appended; every caller then returns before touching
  // the object or any tag.
  return t.complete;
}

// Sends message id with the record to every tag of object; false when one refuses.
Bool SendToTags(PolygonObject& object, Int32 id, IndexTranslationMaps& maps)
{
  Bool ok = true;
  for (BaseTag* tag = object.GetFirstTag(); tag; tag = tag->GetNext())
    ok = tag->Message(id, &maps) && ok;
  return ok;
}

// Sends the two messages that follow the change.
Bool SendAfterChange(PolygonObject& object, IndexTranslationMaps& maps)
{
  // Polygon translation is sent before point translation, and both are sent whatever the first
  // answered.
  const Bool polygonsDone = SendToTags(object, MSG_TRANSLATE_POLYGONS, maps);
  return SendToTags(object, MSG_TRANSLATE_POINTS, maps) && polygonsDone;
}

// The corners of polygon as a list of 3 (triangle) or 4 points; returns the count.
Int32 CornersOf(const CPolygon& polygon, Int32 corners[4])
{
  corners[0] = polygon.a;
  corners[1] = polygon.b;
  corners[2] = polygon.c;
  corners[3] = polygon.d;
  return polygon.IsTriangle() ? 3 : 4;
}

// A polygon of the count (3 or 4) corners.
CPolygon PolygonOf(const Int32* corners, Int32 count)
{
  // A triangle stores its third corner again as its fourth.
  return CPolygon{corners[0], corners[1], corners[2], count == 4 ? corners[3] : corners[2]};
}

// The side of polygon whose points are first and second (either way round), or -1.
Int32 FindEdge(const CPolygon& polygon, Int32 first, Int32 second)
{
  Int32 corners[4];
  const Int32 count = CornersOf(polygon, corners);
  for (Int32 k = 0; k < count; ++k)
  {
    const Int32 p = corners[k];
    // Side k runs from corner k to corner k + 1 and the last side wraps back, so side 3 of a quad
    // a b c d is d to a.
    const Int32 q = corners[(k + 1) % count];
    if ((p == first && q == second) || (p == second && q == first))
      return k;
  }
  return -1;
}

Bool IsPoint(const PolygonObject& object, Int32 point) { return point >= 0 && point < object.GetPointCount(); }

} // namespace

// Factor 0 places the new point on first and 1 on second; other finite values are not refused.
// Every polygon with that side is cut; with none, it returns false before any tag is told.
Bool SplitEdge(PolygonObject* object, Int32 first, Int32 second, Float64 factor)
{
  if (!object || !IsPoint(*object, first) || !IsPoint(*object, second) || first == second || !std::isfinite(factor) ||
      !object->GetPointR())
    return false;
  const Int32 pointCount = object->GetPointCount();
  const Int32 polygonCount = object->GetPolygonCount();
  const Int32 newPoint = pointCount;
  Translation t;
  redov::BaseArray<Int32> cut;
  for (Int32 p = 0; p < polygonCount; ++p)
  {
    if (FindEdge(object->GetPolygonR()[p], first, second) < 0)
      continue;
    Add(t, cut, p);
    Add(t, t.polygonMap, TransMapData{p, p, 0, 0});
    // Each cut polygon maps to itself and to one appended triangle at polygonCount plus its place
    // in cut: with 5 polygons and cuts at 1 and 3, polygon 1 also maps to 5 and polygon 3 to 6.
    Add(t, t.polygonMap, TransMapData{p, polygonCount + static_cast<Int32>(cut.GetCount()) - 1, 0, 0});
  }
  Add(t, t.pointMap, TransMapData{newPoint, newPoint, TRANSMAP_POINTFLAG_EDGE, 0});
  Add(t, t.edges, TransEdge{first, second, factor});
  t.maps.pointTransfer = 1;
  if (cut.IsEmpty() || !Finish(t, *object))
    return false;

  const Vector position =
    object->GetPointR()[first] + (object->GetPointR()[second] - object->GetPointR()[first]) * factor;
  // The refusal is remembered but the change goes ahead; the result is false when any tag refused
  // any of the three messages.
  const Bool prepared = SendToTags(*object, MSG_PRETRANSLATE_POLYGONS, t.maps);
  if (!object->ResizeObject(pointCount + 1, polygonCount + static_cast<Int32>(cut.GetCount())))
    return false;
  object->GetPointW()[newPoint] = position;
  CPolygon* polygons = object->GetPolygonW();
  for (Int32 i = 0; i < static_cast<Int32>(cut.GetCount()); ++i)
  {
    // Rotate so the cut side runs from corner 0 to corner 1: the polygon keeps the part from
    // the new point on, the appended triangle the part before it.
    Int32 corners[4];
    const Int32 count = CornersOf(polygons[cut[i]], corners);
    const Int32 side = FindEdge(polygons[cut[i]], first, second);
    Int32 r[4];
    for (Int32 k = 0; k < count; ++k)
      r[k] = corners[(side + k) % count];
    // Quad a b c d cut on side a-b becomes n b c d plus triangle a n d; triangle a b c becomes n b
    // c plus triangle a n c, where n is the new point.
    const Int32 kept[4] = {newPoint, r[1], r[2], count == 4 ? r[3] : r[2]};
    polygons[cut[i]] = PolygonOf(kept, count);
    polygons[polygonCount + i] = CPolygon{r[0], newPoint, r[count - 1], r[count - 1]};
  }
  return SendAfterChange(*object, t.maps) && prepared;
}

// The polygon becomes a fan of count triangles around a new centre point: side k gives corner k,
// corner k + 1, centre, the first reusing the polygon's index and the rest appended, so quad 2 of
// 10 polygons yields 2, 10, 11 and 12.
Bool SubdividePolygon(PolygonObject* object, Int32 polygon)
{
  if (!object || polygon < 0 || polygon >= object->GetPolygonCount() || !object->GetPointR())
    return false;
  const Int32 pointCount = object->GetPointCount();
  const Int32 polygonCount = object->GetPolygonCount();
  Int32 corners[4];
  const Int32 count = CornersOf(object->GetPolygonR()[polygon], corners);
  Vector centre;
  for (Int32 k = 0; k < count; ++k)
  {
    if (!IsPoint(*object, corners[k]))
      return false;
    centre += object->GetPointR()[corners[k]];
  }
  // Count is always 3 or 4 from CornersOf, so the mean never divides by zero.
  centre = centre * (1.0 / count);
  const Int32 newPoint = pointCount;

  // The centre point moved from the first corner to the centre: per corner it blends that
  // corner's value fully towards the polygon's mean; per point it is the corners' mean.
  Translation t;
  Add(t, t.polygonMap, TransMapData{polygon, polygon, 0, 0});
  for (Int32 k = 1; k < count; ++k)
    Add(t, t.polygonMap, TransMapData{polygon, polygonCount + k - 1, 0, 0});
  const Int32 flags = TRANSMAP_POINTFLAG_NOTRANSLATE | TRANSMAP_POINTFLAG_MOVED | TRANSMAP_POINTFLAG_PROJECT;
  Add(t, t.pointMap, TransMapData{corners[0], newPoint, flags, 0});
  const Vector origin = object->GetPointR()[corners[0]];
  Add(t, t.projections, TransProjection{origin, centre - origin});
  // Every corner is grouped onto the new point, which Finish then sorts by target point.
  for (Int32 k = 0; k < count; ++k)
    Add(t, t.pointGroups, TransPointGroup{corners[k], newPoint});
  t.maps.pointTransfer = 1;
  if (!Finish(t, *object))
    return false;

  const Bool prepared = SendToTags(*object, MSG_PRETRANSLATE_POLYGONS, t.maps);
  if (!object->ResizeObject(pointCount + 1, polygonCount + count - 1))
    return false;
  object->GetPointW()[newPoint] = centre;
  CPolygon* polygons = object->GetPolygonW();
  for (Int32 k = 0; k < count; ++k)
  {
    const Int32 target = k == 0 ? polygon : polygonCount + k - 1;
    polygons[target] = CPolygon{corners[k], corners[(k + 1) % count], newPoint, newPoint};
  }
  return SendAfterChange(*object, t.maps) && prepared;
}

// The merged point is removed and every later point moves down one, so kept's new index is
// keptAfter: with 6 points, kept 4 and merged 1 give 0→0, 1→-1, 2→1, 3→2, 4→3, 5→4, with kept 3.
Bool MergePoints(PolygonObject* object, Int32 kept, Int32 merged)
{
  if (!object || !IsPoint(*object, kept) || !IsPoint(*object, merged) || kept == merged)
    return false;
  const Int32 pointCount = object->GetPointCount();
  const Int32 polygonCount = object->GetPolygonCount();
  redov::BaseArray<Int32> pointMap;
  redov::BaseArray<Int32> polygonMap;
  redov::BaseArray<CPolygon> mergedPolygons;
  if (pointMap.Resize(pointCount).IsError() || polygonMap.Resize(polygonCount).IsError() ||
      mergedPolygons.Resize(polygonCount).IsError())
    return false;
  const Int32 keptAfter = kept < merged ? kept : kept - 1;
  Translation t;
  for (Int32 i = 0; i < pointCount; ++i)
  {
    pointMap[i] = i == merged ? -1 : (i < merged ? i : i - 1);
    // Kept and merged both map to keptAfter, to be averaged; points below merged other than kept
    // are not listed, as their index stays.
    if (i == kept || i == merged)
      Add(t, t.pointMap, TransMapData{i, keptAfter, TRANSMAP_POINTFLAG_AVERAGE | TRANSMAP_POINTFLAG_MOVED, 0});
    else if (i > merged)
      Add(t, t.pointMap, TransMapData{i, i - 1, TRANSMAP_POINTFLAG_MOVED, 0});
  }
  // Polygons name kept instead of merged; a side that collapses drops its repeated corner.
  Int32 newPolygonCount = 0;
  for (Int32 p = 0; p < polygonCount; ++p)
  {
    Int32 corners[4];
    const Int32 count = CornersOf(object->GetPolygonR()[p], corners);
    Int32 left[4];
    Int32 leftCount = 0;
    for (Int32 k = 0; k < count; ++k)
    {
      // A corner is dropped when it equals the next corner after renaming: quad k m x y gives k k
      // x y and leaves k x y, while triangle k m x leaves only k x and is deleted.
      const Int32 point = corners[k] == merged ? kept : corners[k];
      const Int32 next = corners[(k + 1) % count] == merged ? kept : corners[(k + 1) % count];
      if (point != next)
        left[leftCount++] = point;
    }
    // Survivors are renumbered in their old order and deleted polygons map to -1 with the deleted
    // flag.
    polygonMap[p] = leftCount >= 3 ? newPolygonCount++ : -1;
    if (leftCount >= 3)
      mergedPolygons[p] = PolygonOf(left, leftCount);
    const Int32 flags = leftCount >= 3 ? 0 : TRANSMAP_POLYFLAG_DELETED;
    Add(t, t.polygonMap, TransMapData{p, polygonMap[p], flags, 0});
  }
  t.maps.pointTransfer = 1;
  if (!Finish(t, *object))
    return false;

  const Bool prepared = SendToTags(*object, MSG_PRETRANSLATE_POLYGONS, t.maps);
  // The new corners are written into the old slots first, since RemapElements then compacts points
  // to pointCount - 1 and polygons to newPolygonCount using the two maps.
  CPolygon* polygons = object->GetPolygonW();
  for (Int32 p = 0; p < polygonCount; ++p)
  {
    if (polygonMap[p] >= 0)
      polygons[p] = mergedPolygons[p];
  }
  if (!object->RemapElements(pointMap.GetFirst(), pointCount - 1, polygonMap.GetFirst(), newPolygonCount))
    return false;
  return SendAfterChange(*object, t.maps) && prepared;
}

// Every index is checked before anything changes; an index listed twice is deleted once, and a
// count of 0 changes nothing but still sends the messages.
Bool DeletePolygons(PolygonObject* object, const Int32* polygons, Int32 count)
{
  if (!object || (!polygons && count != 0) || count < 0)
    return false;
  const Int32 polygonCount = object->GetPolygonCount();
  redov::BaseArray<Int32> polygonMap;
  if (polygonMap.Resize(polygonCount).IsError())
    return false;
  for (Int32 i = 0; i < count; ++i)
  {
    if (polygons[i] < 0 || polygons[i] >= polygonCount)
      return false;
    polygonMap[polygons[i]] = -1;
  }
  Translation t;
  Int32 newPolygonCount = 0;
  for (Int32 p = 0; p < polygonCount; ++p)
  {
    // Unmarked polygons keep their order: deleting 1 and 3 of 5 gives 0→0, 1→-1, 2→1, 3→-1, 4→2
    // and a new count of 3.
    polygonMap[p] = polygonMap[p] < 0 ? -1 : newPolygonCount++;
    const Int32 flags = polygonMap[p] < 0 ? TRANSMAP_POLYFLAG_DELETED : 0;
    Add(t, t.polygonMap, TransMapData{p, polygonMap[p], flags, 0});
  }
  if (!Finish(t, *object))
    return false;

  const Bool prepared = SendToTags(*object, MSG_PRETRANSLATE_POLYGONS, t.maps);
  // A null point map with count 0 leaves the points as they are.
  if (!object->RemapElements(nullptr, 0, polygonMap.GetFirst(), newPolygonCount))
    return false;
  return SendAfterChange(*object, t.maps) && prepared;
}

Bool ReversePoints(PolygonObject* object)
{
  if (!object)
    return false;
  const Int32 pointCount = object->GetPointCount();
  redov::BaseArray<Int32> pointMap;
  if (pointMap.Resize(pointCount).IsError())
    return false;
  Translation t;
  for (Int32 i = 0; i < pointCount; ++i)
  {
    // Point i becomes point pointCount - 1 - i, so with 4 points 0 and 3 trade places, as do 1 and
    // 2; polygons are listed unchanged and remapped only through their point indices.
    pointMap[i] = pointCount - 1 - i;
    Add(t, t.pointMap, TransMapData{i, pointMap[i], TRANSMAP_POINTFLAG_MOVED, 0});
  }
  for (Int32 p = 0; p < object->GetPolygonCount(); ++p)
    Add(t, t.polygonMap, TransMapData{p, p, 0, 0});
  t.maps.pointTransfer = 1;
  if (!Finish(t, *object))
    return false;

  const Bool prepared = SendToTags(*object, MSG_PRETRANSLATE_POLYGONS, t.maps);
  if (!object->RemapElements(pointMap.GetFirst(), pointCount, nullptr, 0))
    return false;
  return SendAfterChange(*object, t.maps) && prepared;
}
