// Turns a polygon outline with holes into member triangles and quads plus one n-gon
// record, so fixtures (and mesh-file import) can be written as outlines.
#pragma once

#include "redov/core/basearray.h"
#include "redov/core/result.h"
#include "veriri/types.h"

class PolygonObject;

// Appends to object the member polygons of the n-gon whose hull (first outline) and
// holes (further outlines) are point-index lists in order around the outline, and one
// n-gon record naming its outline edges. Outlines are projected onto the plane of the
// hull's normal. A single outline of 3 or 4 points becomes a plain polygon and no record.
// Returns the index of the first appended polygon.
redov::Result<Int32> AddNgonFromOutlines(PolygonObject* object,
                                         const redov::BaseArray<redov::BaseArray<Int32>>& outlines);

// N-gons given as outlines: per n-gon its hull, then its holes, each a list of point indices.
using NgonOutlineList = redov::BaseArray<redov::BaseArray<redov::BaseArray<Int32>>>;

// Appends many n-gons as AddNgonFromOutlines does for one, in order, with one resize of the object
// and one rebuild of its n-gon records, so the cost follows the n-gons' own points rather than the
// object's size. firstPolygons receives each n-gon's first polygon. A bad n-gon fails the call
// before the object changes, with its index in failedNgon (-1 for other failures).
redov::Result<void> AddNgonsFromOutlines(PolygonObject* object, const NgonOutlineList& ngons,
                                         redov::BaseArray<Int32>& firstPolygons, Int* failedNgon = nullptr);

// Whether AddNgonsFromOutlines takes the n-gon of outlines over points[0, pointCount): fails as it
// fails for that n-gon (an illegal-argument error for outlines it refuses, out of memory when the
// cut ran out), changing nothing. Costs what cutting the n-gon costs, n log n in its points.
redov::Result<void> CheckNgonOutlines(const Vector* points, Int32 pointCount,
                                      const redov::BaseArray<redov::BaseArray<Int32>>& outlines);
