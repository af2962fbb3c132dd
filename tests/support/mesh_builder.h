// MeshBuilder: makes test meshes in a few lines: points, triangles, quads, n-gons with holes, extra
// maps (joined or per corner) and selections.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "redov/mesh/meshobject.h"

namespace testsupport
{

using redov::MeshValue;

class MeshBuilder
{
public:
  // Starts an empty mesh with the position map (map 0).
  MeshBuilder();

  // Appends points (vertices with positions).
  MeshBuilder& Points(std::initializer_list<redov::Vector> positions);
  MeshBuilder& Point(const redov::Vector& position);
  // Appends an nx x ny grid of quads in the z = 0 plane (points (i, j, 0), (nx + 1) x (ny + 1) of them,
  // after the points already there), counter-clockwise seen from +z.
  MeshBuilder& Grid(int nx, int ny);
  // Appends polygons over existing points.
  MeshBuilder& Triangle(MeshValue a, MeshValue b, MeshValue c);
  MeshBuilder& Quad(MeshValue a, MeshValue b, MeshValue c, MeshValue d);
  MeshBuilder& Ngon(std::vector<MeshValue> hull);
  // An n-gon with holes: outlines[0] the hull, the rest holes (wound opposite to the hull).
  MeshBuilder& NgonWithHoles(std::vector<std::vector<MeshValue>> outlines);
  // Appends an empty polygon.
  MeshBuilder& EmptyPolygon();

  // Appends a map of classId whose vertex v holds value(v) as a joined value.
  MeshBuilder& JoinedMap(const char* classId, const std::function<void(MeshValue vertex, void* value)>& value);
  // Appends a map of classId whose vertex v holds value(v, p) at each polygon p around it: one joined
  // value when all agree, else a disjoint block ordered by polygon with equal values joined into the
  // group of their first occurrence (entries of one group are made adjacent).
  MeshBuilder& CornerMap(const char* classId,
                         const std::function<void(MeshValue vertex, MeshValue polygon, void* value)>& value);
  // Typed forms of the two.
  template <typename T>
  MeshBuilder& JoinedMapOf(const char* classId, std::function<T(MeshValue vertex)> value)
  {
    return JoinedMap(classId, [value](MeshValue v, void* out) { *static_cast<T*>(out) = value(v); });
  }
  template <typename T>
  MeshBuilder& CornerMapOf(const char* classId, std::function<T(MeshValue vertex, MeshValue polygon)> value)
  {
    return CornerMap(classId, [value](MeshValue v, MeshValue p, void* out) { *static_cast<T*>(out) = value(v, p); });
  }

  // Appends the selections of a converted mesh: 2 vertex, 4 edge, 2 polygon selections.
  MeshBuilder& StandardSelections();
  // Selects in selection slot (appending empty selections up to it).
  MeshBuilder& SelectVertices(int slot, std::initializer_list<MeshValue> vertices);
  MeshBuilder& SelectPolygons(int slot, std::initializer_list<MeshValue> polygons);
  // Selects the edge joining a and b of polygon.
  MeshBuilder& SelectEdge(int slot, MeshValue polygon, MeshValue a, MeshValue b);

  // Initialises the mesh and returns it, or the first error met while building.
  redov::Result<redov::MeshObjectRef> Build();
  // The mesh as built so far (for steps the builder does not offer).
  redov::MeshObjectInterface& Mesh() { return *_mesh; }

private:
  // Records the first error.
  void Check(const redov::Result<void>& result);
  redov::MeshObjectRef _mesh;
  redov::Error _error;
};

} // namespace testsupport
