// Automatic edge shading breaks from the angle between neighbouring polygon normals.
#include "veriri/autobreaks.h"

#include <mutex>

#include "outlinenormal.h"
#include "redov/core/hashmap.h"
#include "veriri/polygonobject.h"

namespace
{
// Guards g_calls, g_fixedResult and g_fails against concurrent callers.
std::mutex g_autoBreakMutex;
// Every call to ComputeAutoEdgeBreaks is logged here, including calls that then return null.
redov::BaseArray<AutoBreakCall> g_calls;
// When set, ComputeAutoEdgeBreaks returns a copy of this selection instead of computing one.
BaseSelect* g_fixedResult = nullptr;
Bool g_fails = false;

// Normal of a polygon (Newell's method over its three or four corners), not normalised.
Vector PolygonNormal(const Vector* points, const CPolygon& polygon)
{
  const Int32 corners[4] = {polygon.a, polygon.b, polygon.c, polygon.d};
  return OutlineNormal(points, corners, polygon.IsTriangle() ? 3 : 4);
}

// Key of the undirected edge between points p and q.
UInt64 EdgeKey(Int32 p, Int32 q)
{
  // Ordering the two points makes (p, q) and (q, p) give the same key, so both polygons on an edge
  // meet in one map entry. For example, (7, 3) and (3, 7) both give (7 << 32) | 3.
  const UInt64 low = static_cast<UInt32>(p < q ? p : q);
  const UInt64 high = static_cast<UInt32>(p < q ? q : p);
  return (high << 32) | low;
}

// Marks every edge shared by two polygons whose normals differ by more than angle.
Bool ComputeBreaks(const PolygonObject* object, Float angle, BaseSelect* breaks)
{
  const Vector* points = object->GetPointR();
  const CPolygon* polygons = object->GetPolygonR();
  const Int32 polygonCount = object->GetPolygonCount();
  const Int32 pointCount = object->GetPointCount();
  // Maps an edge key to the index 4 * polygon + side of the first edge seen with that key.
  redov::HashMap<UInt64, Int32> firstEdge;
  // No polygon is visited when the point or polygon array is null, and the result is then true
  // with nothing selected.
  for (Int32 p = 0; p < polygonCount && points && polygons; ++p)
  {
    const CPolygon& polygon = polygons[p];
    const Int32 corners[4] = {polygon.a, polygon.b, polygon.c, polygon.d};
    Bool valid = true;
    for (Int32 corner : corners)
      valid = valid && corner >= 0 && corner < pointCount;
    // A polygon with any corner outside the point range is skipped whole, so it neither records
    // edges nor breaks them.
    if (!valid)
      continue;
    for (Int32 side = 0; side < 4; ++side)
    {
      // Side s joins corners s and (s + 1) % 4, so a triangle keeps sides 0, 1 and 3.
      if (side == 2 && polygon.IsTriangle())
        continue;
      const Int32 edge = 4 * p + side;
      Bool created = false;
      auto entry = firstEdge.FindOrCreateEntry(EdgeKey(corners[side], corners[(side + 1) % 4]), created, edge);
      if (entry.IsError())
        return false;
      // The first polygon to reach an edge only records it; the normal comparison happens when a
      // second polygon reaches the same edge.
      if (created)
        continue;
      // The stored edge index divided by 4 recovers its polygon; for example, edge 23 belongs to
      // polygon 5, side 3.
      const Int32 otherEdge = entry.GetValue().GetValue();
      const Float between =
        redov::GetAngle(PolygonNormal(points, polygon), PolygonNormal(points, polygons[otherEdge / 4]));
      // Both sides of the shared edge are selected. A failed Select aborts the computation, and
      // the caller then frees the selection.
      if (between > angle && (!breaks->Select(edge) || !breaks->Select(otherEdge)))
        return false;
    }
  }
  return true;
}
} // namespace

// The caller owns the returned selection. The thread argument is unused. The call is logged before
// the null and failure checks.
BaseSelect* ComputeAutoEdgeBreaks(PolygonObject* object, BaseThread* thread, Bool useUserBreaks, Bool useNormalTag,
                                  Float normalAngle, Float phongAngle)
{
  (void)thread;
  std::lock_guard<std::mutex> lock(g_autoBreakMutex);
  (void)g_calls.Append(AutoBreakCall{object, useUserBreaks, useNormalTag, normalAngle, phongAngle});
  if (!object || g_fails)
    return nullptr;
  BaseSelect* breaks = BaseSelect::Alloc();
  if (!breaks)
    return nullptr;
  Bool ok = true;
  if (g_fixedResult)
    ok = breaks->CopyFrom(*g_fixedResult);
  else
  {
    // useNormalTag chooses normalAngle as the threshold; otherwise phongAngle is used.
    ok = ComputeBreaks(object, useNormalTag ? normalAngle : phongAngle, breaks);
    BaseSelect* userBreaks = object->GetPhongBreak();
    Int32 first = 0;
    Int32 last = 0;
    // Adds the object's phong-break ranges. GetRange clips them to the 4 * polygonCount edge
    // indices and ends the loop once it runs past the last range.
    for (Int32 seg = 0;
         ok && useUserBreaks && userBreaks && userBreaks->GetRange(seg, 4 * object->GetPolygonCount(), &first, &last);
         ++seg)
      ok = breaks->SelectAll(first, last);
  }
  // Free also nulls breaks, so a failure returns null.
  if (!ok)
    BaseSelect::Free(breaks);
  return breaks;
}

// Stores a private copy, so the caller keeps ownership of result. A null result, or a copy that
// fails, leaves no fixed result.
void SetAutoEdgeBreaksResult(const BaseSelect* result)
{
  std::lock_guard<std::mutex> lock(g_autoBreakMutex);
  BaseSelect::Free(g_fixedResult);
  if (!result)
    return;
  g_fixedResult = BaseSelect::Alloc();
  if (g_fixedResult && !g_fixedResult->CopyFrom(*result))
    BaseSelect::Free(g_fixedResult);
}

void SetAutoEdgeBreaksFails(Bool fails)
{
  std::lock_guard<std::mutex> lock(g_autoBreakMutex);
  g_fails = fails;
}

const redov::BaseArray<AutoBreakCall>& GetAutoEdgeBreakCalls() { return g_calls; }

// Returns the hook to computing real breaks, with an empty call log and no forced failure.
void ResetAutoEdgeBreaks()
{
  std::lock_guard<std::mutex> lock(g_autoBreakMutex);
  g_calls.Reset();
  BaseSelect::Free(g_fixedResult);
  g_fails = false;
}
