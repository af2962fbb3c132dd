/*
 * Checks a mesh's internal consistency in four passes over polygons, vertex polygon lists, maps
 * and selections. Each pass returns the text of its first failure or an empty string.
 * CheckMeshInvariants runs the passes in that order and returns the first failure. Fail builds the
 * text, appending in brackets each index that is not negative.
 */
#include "mesh_invariants.h"

#include <set>
#include <sstream>
#include <vector>

namespace testsupport
{

using namespace redov;

namespace
{
// Text of the first failing check, or "".
std::string Fail(const std::string& what, Int a = -1, Int b = -1)
{
  // Example: Fail("x", 3, 7) gives "x [3] [7]", and Fail("x", 3) gives "x [3]".
  std::ostringstream text;
  text << what;
  if (a >= 0)
    text << " [" << a << "]";
  if (b >= 0)
    text << " [" << b << "]";
  return text.str();
}

std::string CheckPolygons(const MeshObjectInterface& mesh)
{
  const Int vertexCount = mesh.GetVertexCount();
  for (Int p = 0; p < mesh.GetPolygonCount(); ++p)
  {
    const MeshPolygon& polygon = *mesh.GetPolygon(p);
    const MeshValue* vertices = polygon.GetAllVertexPtr();
    // Collects every vertex of the polygon, hull and holes, to check the tessellation against.
    std::set<MeshValue> own;
    for (Int32 i = 0; i < polygon.GetAllVertexCount(); ++i)
    {
      if (vertices[i] >= static_cast<MeshValue>(vertexCount))
        return Fail("polygon vertex out of range", p, vertices[i]);
      own.insert(vertices[i]);
    }
    if (!polygon.IsNgon())
      continue;
    // Each tessellation polygon takes four entries, and each of them must be a vertex of this
    // polygon.
    const MeshValue* entries = polygon.GetTessellationPtr();
    for (Int32 t = 0; t < polygon.GetTessellationPolygonCount(false); ++t)
      for (Int32 k = 0; k < 4; ++k)
        if (!own.count(entries[4 * t + k]))
          return Fail("tessellation entry names a vertex outside its polygon", p, t);
  }
  return "";
}

std::string CheckPolygonLists(const MeshObjectInterface& mesh)
{
  // Rebuilds each vertex's list by visiting polygons in increasing order, so every list comes out
  // ascending. A vertex repeated within one polygon lists that polygon once, because it is already
  // the last entry. Example: polygons 0 (0, 1, 2) and 1 (2, 1, 3) give vertex 1 the list 0, 1.
  std::vector<std::vector<MeshValue>> expected(static_cast<size_t>(mesh.GetVertexCount()));
  for (Int p = 0; p < mesh.GetPolygonCount(); ++p)
  {
    const MeshPolygon& polygon = *mesh.GetPolygon(p);
    for (Int32 i = 0; i < polygon.GetAllVertexCount(); ++i)
    {
      // Indexing by vertex without a bound check relies on CheckPolygons having passed first.
      std::vector<MeshValue>& list = expected[polygon.GetAllVertexPtr()[i]];
      if (list.empty() || list.back() != static_cast<MeshValue>(p))
        list.push_back(static_cast<MeshValue>(p));
    }
  }
  for (Int v = 0; v < mesh.GetVertexCount(); ++v)
  {
    const MeshPolygonList list = mesh.GetVertexPolygons(v);
    // The kernel's list must match the rebuild exactly, order included.
    if (std::vector<MeshValue>(list.begin(), list.end()) != expected[static_cast<size_t>(v)])
      return Fail("vertex polygon list differs from a rebuild", v);
  }
  return "";
}

std::string CheckMaps(const MeshObjectInterface& mesh)
{
  for (Int m = 0; m < mesh.GetMeshMapCount(); ++m)
  {
    const MeshMap& map = *mesh.GetMeshMap(m);
    if (map.GetVertexCount() != mesh.GetVertexCount())
      return Fail("map vertex count differs from the mesh's", m);
    for (Int v = 0; v < map.GetVertexCount(); ++v)
    {
      // Slots that cannot be read, or that hold a joined value, are not checked further.
      Result<ConstGenericVertex> slot = map.GetVertex(v);
      if (slot.IsError() || !slot->IsDisjoint())
        continue;
      const MeshPolygonList around = mesh.GetVertexPolygons(v);
      std::set<MeshValue> seen;
      for (Int e = 0; e < slot->GetEntryCount(); ++e)
      {
        const MeshValue p = slot->GetPolygonIndexAtIndex(e);
        if (!around.Contains(p))
          return Fail("block entry names a polygon not around its vertex", m, v);
        if (!seen.insert(p).second)
          return Fail("block names a polygon twice", m, v);
      }
      // Entry 0 starts the first group, so it must never be joined to an entry before it.
      if (slot->GetJoined(0))
        return Fail("entry 0 is joined", m, v);
    }
  }
  return "";
}

std::string CheckSelections(const MeshObjectInterface& mesh)
{
  const MeshValue vertexCount = static_cast<MeshValue>(mesh.GetVertexCount());
  const MeshValue polygonCount = static_cast<MeshValue>(mesh.GetPolygonCount());
  // Each failure names the selection slot and the offending index; for an edge, it names the
  // polygon the edge refers to.
  for (Int s = 0; s < mesh.GetVertexSelectionCount(); ++s)
    for (MeshValue v : *mesh.GetVertexSelection(s))
      if (v >= vertexCount)
        return Fail("selected vertex out of range", s, v);
  for (Int s = 0; s < mesh.GetPolygonSelectionCount(); ++s)
    for (MeshValue p : *mesh.GetPolygonSelection(s))
      if (p >= polygonCount)
        return Fail("selected polygon out of range", s, p);
  for (Int s = 0; s < mesh.GetEdgeSelectionCount(); ++s)
    for (const MeshEdge& edge : *mesh.GetEdgeSelection(s))
      if (edge.GetVertices(mesh).IsError())
        return Fail("selected edge does not exist", s, edge._polygon);
  return "";
}
} // namespace

std::string CheckMeshInvariants(const MeshObjectInterface& mesh)
{
  // The order matters: CheckPolygonLists indexes its lists by polygon vertex without a bound, and
  // only CheckPolygons checks that bound.
  for (auto check : {CheckPolygons, CheckPolygonLists, CheckMaps, CheckSelections})
  {
    const std::string failure = check(mesh);
    if (!failure.empty())
      return failure;
  }
  return "";
}

} // namespace testsupport
