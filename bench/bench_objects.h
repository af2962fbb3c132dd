// Host objects shared by the benchmark programs.
#pragma once

#include <cmath>

#include "bench_support.h"
#include "veriri/polygonobject.h"

namespace benchsupport
{

// Every seam column of quads starts a new UV island: u jumps by 100 there.
inline constexpr int kSeamEvery = 64;

// An n x n grid of unit quads on a gentle wave with a UV tag (u, v from the point, u shifted per
// column band, so that points on a band's border carry two UVs).
inline PolygonObject* WavyGridObject(int n)
{
  const Int32 row = n + 1;
  PolygonObject* object = PolygonObject::Alloc(row * row, n * n);
  if (!object)
    Require(redov::Result<void>(redov::OutOfMemoryError("PolygonObject::Alloc failed")));
  Vector* points = object->GetPointW();
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      points[j * row + i] = Vector(i, j, 0.8 * std::sin(i / 7.0) * std::cos(j / 9.0));
  CPolygon* polygons = object->GetPolygonW();
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
    {
      const Int32 a = j * row + i;
      polygons[j * n + i] = CPolygon{a, a + 1, a + row + 1, a + row};
    }
  BaseTag* uvw = object->CreateDataTag(Tuvw, n * n);
  if (!uvw)
    Require(redov::Result<void>(redov::OutOfMemoryError("CreateDataTag failed")));
  UVWStruct* uvs = uvw->WritableData<Tuvw>();
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
    {
      const double band = 100.0 * (i / kSeamEvery);
      auto uv = [&](int x, int y) { return Vector(band + x / double(n), y / double(n), 0.0); };
      uvs[j * n + i] = UVWStruct{uv(i, j), uv(i + 1, j), uv(i + 1, j + 1), uv(i, j + 1)};
    }
  return object;
}

// Puts source's content back into object (a copy of it); stops the program when it cannot.
inline void CopyBack(const PolygonObject* source, PolygonObject* object)
{
  if (!source->CopyTo(object, COPYFLAGS::NO_HIERARCHY))
    Require(redov::Result<void>(redov::OutOfMemoryError("restoring the object failed")));
}

} // namespace benchsupport
