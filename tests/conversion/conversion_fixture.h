// Conversion fixtures: a polygon object, the mesh made from it and a state whose translation
// tables are filled by hand the way the conversions leave them, from one shape description.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "utils/conversion.h"
#include "veriri/baseselect.h"
#include "veriri/polygonobject.h"

namespace conversiontest
{

using redov::Int32;
using redov::MeshValue;

// One mesh polygon: its outlines (hull first, then holes) and the object polygons made from it
// (a, b, c, d; a triangle repeats c).
struct ShapeFace
{
  std::vector<std::vector<MeshValue>> outlines;
  std::vector<std::array<Int32, 4>> pieces;
};

struct Shape
{
  const char* name;
  std::vector<redov::Vector> points;
  std::vector<ShapeFace> faces;
};

// The shapes of the selection tests.
const Shape& TriangleShape();
const Shape& QuadShape();
const Shape& StripShape();    // two quads sharing the edge (1, 4)
const Shape& PentagonShape(); // one n-gon of a triangle and a quad whose inner edge (0, 2) the mesh lacks
const Shape& RingShape();     // a square with a square hole: four quads, the hole an outline of the n-gon
const Shape& GridShape();     // four by four quads: 25 points, more than eight per point of a small selection

// A polygon object, its mesh (with the standard selections) and a state tying them together.
class ConversionFixture
{
public:
  ConversionFixture(const Shape& shape, SYNCFLAGS flags);
  ~ConversionFixture();
  ConversionFixture(const ConversionFixture&) = delete;
  ConversionFixture& operator=(const ConversionFixture&) = delete;

  PolygonObject* object = nullptr;
  redov::MeshObjectRef mesh;
  PolyMeshState state;
};

// An edge as its two points, smaller first.
using EdgePair = std::pair<Int32, Int32>;

// Point pairs of the edge numbers selected in edges; a triangle's unused side 2 gives (-2, -2).
std::set<EdgePair> SelectedEdgePairs(const PolygonObject& object, const BaseSelect& edges);

// Selects in edges every edge number of object whose two points are one of pairs.
void SelectEdgePairs(const PolygonObject& object, BaseSelect& edges, const std::vector<EdgePair>& pairs);

// Selected indices of a set, ascending.
std::vector<Int32> SelectedIndices(const BaseSelect& select);

// Selects each index in select.
void SelectIndices(BaseSelect& select, const std::vector<Int32>& indices);

// Deselects every one of the object's seven sets.
void ClearObjectSets(PolygonObject& object);

// Selected indices of a mesh index selection, ascending.
std::vector<MeshValue> MeshIndices(const redov::MeshIndexSelection& selection);

// Vertex pairs (smaller first) of the selected edges of a mesh edge selection.
std::set<std::pair<MeshValue, MeshValue>> MeshEdgePairs(const redov::MeshObjectInterface& mesh,
                                                        const redov::MeshEdgeSelection& edges);

// Names a parameterised test case by the name field of its parameter.
struct CaseName
{
  template <typename PARAM>
  std::string operator()(const testing::TestParamInfo<PARAM>& param) const
  {
    return param.param.name;
  }
};

// A new tag of type appended to object's tag list.
BaseTag* AppendTag(PolygonObject& object, Int32 type);

} // namespace conversiontest
