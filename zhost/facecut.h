// Whether the reader can cut a face of more than four corners into polygons, judged by the writer
// before it writes the face.
#pragma once

#include "redov/core/basearray.h"
#include "redov/core/result.h"
#include "veriri/types.h"

namespace zhost
{

// Cuts the face through facePoints (indices into points, in order around the face) into polygons
// as the reader cuts a face it reads, or answers at once when that certainly succeeds (a face that
// is strictly convex in the cut's plane, where every corner is an ear: linear time, where a cut
// costs quadratic time in the corners). Fails as the n-gon builder does, setting *refused when it
// refused the face itself (rather than running out of memory).
redov::Result<void> CutAsRead(const Vector* points, const redov::BaseArray<Int32>& facePoints, bool* refused);

} // namespace zhost
