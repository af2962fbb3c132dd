// Host objects shared by the benchmark programs.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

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

// The OBJ text of one face of corners corners, each corner with its UV: convex, round a circle; or
// concave, a sawtooth (a straight base under a zigzag of heights 2 and 1 at every whole x, whose
// base corners' ears hold half the zigzag until the teeth near them are cut).
inline std::string LargeFaceText(int corners, bool sawtooth)
{
  std::string text;
  char line[96];
  for (int i = 0; i < corners; ++i)
  {
    const double angle = 2.0 * 3.141592653589793 * i / corners;
    const int tooth = corners - 1 - i;
    const double x = !sawtooth ? std::cos(angle) : (i < 2 ? i * (corners - 3.0) : double(tooth));
    const double y = !sawtooth ? std::sin(angle) : (i < 2 ? 0.0 : (tooth % 2 == 0 ? 2.0 : 1.0));
    std::snprintf(line, sizeof(line), "v %.17g %.17g 0\nvt %.17g 0\n", x, y, static_cast<double>(i) / corners);
    text += line;
  }
  text += "f";
  for (int i = 1; i <= corners; ++i)
    text += " " + std::to_string(i) + "/" + std::to_string(i);
  text += "\n";
  return text;
}

} // namespace benchsupport
