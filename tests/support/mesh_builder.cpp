/*
 * Builds a test mesh through chained calls on one mesh object: points first, then polygons over
 * their indices, then maps and selections, and Build last. A step that fails records its error
 * through Check, and each later step that sees an error does nothing, so a chain never stops
 * midway and Build returns that first error instead of the mesh. Build tessellates every polygon
 * and initialises the mesh, so polygons must be appended before it. CornerMap reads the polygons
 * around each vertex, so it must come after the polygons it should cover.
 */
#include "mesh_builder.h"

#include <algorithm>

namespace testsupport
{

using namespace redov;

// If Create fails, _mesh stays unset and the recorded error makes every later call skip the mesh.
MeshBuilder::MeshBuilder()
{
  Result<MeshObjectRef> mesh = MeshObjectRef::Create();
  if (mesh.IsError())
  {
    _error = mesh.GetError();
    return;
  }
  _mesh = mesh.GetValue();
  Check(_mesh->AppendMeshMap(Id(MESHMAPCLASS_DATA3D), MESHMAPTYPE::VERTEX));
}

// Keeps only the first error; later failures are dropped so that Build reports the step that
// failed first.
void MeshBuilder::Check(const Result<void>& result)
{
  if (result.IsError() && !_error)
    _error = result.GetError();
}

MeshBuilder& MeshBuilder::Point(const Vector& position)
{
  if (_error)
    return *this;
  // A vertex whose append fails gets no position, and the error stays recorded.
  Result<MeshValue> vertex = _mesh->AppendVertex();
  Check(vertex);
  if (vertex.IsOk())
    Check(_mesh->SetVertexPosition(vertex.GetValue(), position));
  return *this;
}

MeshBuilder& MeshBuilder::Points(std::initializer_list<Vector> positions)
{
  for (const Vector& position : positions)
    Point(position);
  return *this;
}

MeshBuilder& MeshBuilder::Grid(int nx, int ny)
{
  // Indices of the new points start after the points already there. With an error no mesh is read,
  // and Point and Quad append nothing anyway.
  const MeshValue base = static_cast<MeshValue>(_error ? 0 : _mesh->GetVertexCount());
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i)
      Point(Vector(i, j, 0.0));
  const MeshValue row = static_cast<MeshValue>(nx + 1);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i)
    {
      // Lower-left corner of cell (i, j). The quad goes right, up, then left, which is
      // counter-clockwise from +z. Example: nx = 2 and ny = 1 on an empty mesh give row = 3 and
      // the quads (0, 1, 4, 3) and (1, 2, 5, 4).
      const MeshValue a = base + static_cast<MeshValue>(j) * row + static_cast<MeshValue>(i);
      Quad(a, a + 1, a + row + 1, a + row);
    }
  return *this;
}

MeshBuilder& MeshBuilder::Ngon(std::vector<MeshValue> hull) { return NgonWithHoles({std::move(hull)}); }

MeshBuilder& MeshBuilder::Triangle(MeshValue a, MeshValue b, MeshValue c) { return NgonWithHoles({{a, b, c}}); }

MeshBuilder& MeshBuilder::Quad(MeshValue a, MeshValue b, MeshValue c, MeshValue d)
{
  return NgonWithHoles({{a, b, c, d}});
}

// Copies each outline into a kernel array list, the hull first, and initialises one newly appended
// polygon from all of them.
MeshBuilder& MeshBuilder::NgonWithHoles(std::vector<std::vector<MeshValue>> outlines)
{
  if (_error)
    return *this;
  BaseArray<BaseArray<MeshValue>> lists;
  for (const std::vector<MeshValue>& outline : outlines)
  {
    Result<BaseArray<MeshValue>&> list = lists.Append();
    // On a failed allocation the error is recorded and no polygon is appended.
    if (list.IsError())
      return Check(list), *this;
    Check(list->AppendBlock(outline.data(), static_cast<Int>(outline.size())));
  }
  // If Init fails, the appended polygon stays in the mesh, but the recorded error makes Build
  // return the error instead.
  Result<MeshValue> polygon = _mesh->AppendPolygon();
  Check(polygon);
  if (polygon.IsOk())
    Check(_mesh->GetPolygon(polygon.GetValue())->Init(lists));
  return *this;
}

MeshBuilder& MeshBuilder::EmptyPolygon()
{
  if (!_error)
    Check(_mesh->AppendPolygon());
  return *this;
}

MeshBuilder& MeshBuilder::JoinedMap(const char* classId, const std::function<void(MeshValue, void*)>& value)
{
  if (_error)
    return *this;
  Result<MeshMap*> map = _mesh->AppendMeshMap(Id(classId), MESHMAPTYPE::VERTEX);
  Check(map);
  if (map.IsError())
    return *this;
  // One buffer the size of the map's data type is reused for every vertex, so value must write the
  // whole value; bytes it leaves alone keep the previous vertex's value.
  std::vector<unsigned char> buffer(map.GetValue()->GetDataType()->size);
  // value is called only for the vertices present at this call.
  for (MeshValue v = 0; v < static_cast<MeshValue>(_mesh->GetVertexCount()); ++v)
  {
    value(v, buffer.data());
    Check(map.GetValue()->SetJoinedValue(v, buffer.data()));
  }
  return *this;
}

MeshBuilder& MeshBuilder::CornerMap(const char* classId, const std::function<void(MeshValue, MeshValue, void*)>& value)
{
  if (_error)
    return *this;
  Check(_mesh->Initialize());
  Result<MeshMap*> map = _mesh->AppendMeshMap(Id(classId), MESHMAPTYPE::VERTEX);
  Check(map);
  // Returns on any error so far, including one from Initialize, before the map is used.
  if (_error)
    return *this;
  const DataType* type = map.GetValue()->GetDataType();
  for (MeshValue v = 0; v < static_cast<MeshValue>(_mesh->GetVertexCount()); ++v)
  {
    const MeshPolygonList around = _mesh->GetVertexPolygons(v);
    const size_t n = static_cast<size_t>(around.GetCount());
    // A vertex in no polygon gets no value written here.
    if (n == 0)
      continue;
    std::vector<std::vector<unsigned char>> values(n, std::vector<unsigned char>(type->size));
    std::vector<int> group(n);
    std::vector<size_t> groupFirst;
    // Groups equal values by comparing each value with the first value of every earlier group,
    // through the data type's equal. Example: polygons 3, 5, 7, 9 around v with values A, B, A, C
    // give group 0 (3, 7), group 1 (5) and group 2 (9).
    for (size_t i = 0; i < n; ++i)
    {
      value(v, around[static_cast<Int>(i)], values[i].data());
      group[i] = -1;
      for (size_t g = 0; g < groupFirst.size() && group[i] < 0; ++g)
        if (type->equal(values[groupFirst[g]].data(), values[i].data()))
          group[i] = static_cast<int>(g);
      if (group[i] < 0)
      {
        group[i] = static_cast<int>(groupFirst.size());
        groupFirst.push_back(i);
      }
    }
    Result<GenericVertex> slot = map.GetValue()->GetWritableVertex(v);
    Check(slot);
    if (slot.IsError())
      return *this;
    // When all values are equal, the vertex keeps one joined value and no block.
    if (groupFirst.size() == 1)
    {
      Check(slot->SetJoinedValue(values[0].data()));
      continue;
    }
    // One entry per polygon, written group by group; within a group only the first entry is not
    // joined. In the example the block reads 3, 7, 5, 9 with joined flags false, true, false,
    // false. Entry 0 is always a group's first, so it is never joined.
    Check(slot->AllocDisjoint(static_cast<Int>(n)));
    Int entry = 0;
    for (size_t g = 0; g < groupFirst.size(); ++g)
      for (size_t i = 0; i < n; ++i)
      {
        if (group[i] != static_cast<int>(g))
          continue;
        Check(slot->SetPolygonIndexAtIndex(entry, around[static_cast<Int>(i)]));
        Check(slot->SetPolyDataValueAtIndex(entry, values[i].data()));
        Check(slot->SetJoined(entry, i != groupFirst[g]));
        ++entry;
      }
  }
  return *this;
}

MeshBuilder& MeshBuilder::StandardSelections()
{
  if (!_error)
  {
    Check(_mesh->AppendVertexSelections(2));
    Check(_mesh->AppendEdgeSelections(4));
    Check(_mesh->AppendPolygonSelections(2));
  }
  return *this;
}

MeshBuilder& MeshBuilder::SelectVertices(int slot, std::initializer_list<MeshValue> vertices)
{
  // Appends empty selections until slot exists; for example, slot 2 on a mesh with none appends
  // three.
  while (!_error && _mesh->GetVertexSelectionCount() <= slot)
    Check(_mesh->AppendVertexSelection());
  for (MeshValue v : vertices)
    if (!_error)
      Check(_mesh->GetVertexSelection(slot)->Select(v));
  return *this;
}

MeshBuilder& MeshBuilder::SelectPolygons(int slot, std::initializer_list<MeshValue> polygons)
{
  while (!_error && _mesh->GetPolygonSelectionCount() <= slot)
    Check(_mesh->AppendPolygonSelection());
  for (MeshValue p : polygons)
    if (!_error)
      Check(_mesh->GetPolygonSelection(slot)->Select(p));
  return *this;
}

MeshBuilder& MeshBuilder::SelectEdge(int slot, MeshValue polygon, MeshValue a, MeshValue b)
{
  while (!_error && _mesh->GetEdgeSelectionCount() <= slot)
    Check(_mesh->AppendEdgeSelection());
  if (_error)
    return *this;
  // FindEdge gives the segment index of the edge from a to b and fills in the outline it lies in.
  // A missing polygon or edge is recorded as an argument error.
  const MeshPolygon* p = _mesh->GetPolygon(polygon);
  Int32 outline = -1;
  const Int32 segment = p ? p->FindEdge(a, b, outline) : -1;
  if (segment < 0)
    Check(IllegalArgumentError("MeshBuilder::SelectEdge: no such edge"));
  else
    Check(_mesh->GetEdgeSelection(slot)->Select(MeshEdge{polygon, outline, static_cast<MeshValue>(segment)}));
  return *this;
}

// Tessellates every polygon with one modelling context, stopping at the first failure, then
// initialises the mesh. After any error, including one recorded by an earlier step, the error is
// returned instead of the mesh.
Result<MeshObjectRef> MeshBuilder::Build()
{
  if (!_error)
  {
    ModelingContext context;
    for (Int p = 0; p < _mesh->GetPolygonCount() && !_error; ++p)
      Check(_mesh->TessellatePolygon(context, p, 0));
    Check(_mesh->Initialize());
  }
  if (_error)
    return _error;
  return _mesh;
}

} // namespace testsupport
