// Modeling operations on polygon objects. Each one describes its change in an index
// translation record and tells the object's tags in this order: MSG_PRETRANSLATE_POLYGONS
// (geometry still as before), the count changes (MSG_POINTS_CHANGED, MSG_POLYGONS_CHANGED),
// then MSG_TRANSLATE_POLYGONS and MSG_TRANSLATE_POINTS. Bad arguments answer false and leave
// the object untouched; a tag that refuses a translation message makes the operation answer
// false (the geometry change stays).
#pragma once

#include "veriri/types.h"

class PolygonObject;

// Puts a new point on the edge first-second at factor (0 at first, 1 at second); each
// polygon with that edge is cut into a triangle and a polygon through the new point.
Bool SplitEdge(PolygonObject* object, Int32 first, Int32 second, Float64 factor);
// Puts a new point at the centre of quad or triangle polygon and fans the polygon into
// triangles around it (the first keeps the polygon's index, the others are appended).
Bool SubdividePolygon(PolygonObject* object, Int32 polygon);
// Merges point merged into point kept: polygons naming merged name kept, polygons left with
// fewer than three points are deleted, and the points after merged move down by one.
Bool MergePoints(PolygonObject* object, Int32 kept, Int32 merged);
// Deletes the count polygons listed in polygons; the rest move down and keep their order.
Bool DeletePolygons(PolygonObject* object, const Int32* polygons, Int32 count);
// Renumbers the points in reverse order (point i becomes point count - 1 - i).
Bool ReversePoints(PolygonObject* object);
