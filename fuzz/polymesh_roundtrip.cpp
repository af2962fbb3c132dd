// Fuzzes the conversion of a polygon object into a mesh object and back. The bytes describe a small
// object: its point and polygon counts, each polygon's four point indices (which may name points
// the object lacks), n-gon records of arbitrary edge codes, then point positions.
//
// What must hold: a conversion either fails or gives a mesh that converts back into
// an object whose polygons name existing points and whose n-gon records name existing polygons;
// that object converts there and back again to the same points, polygons and n-gon outlines.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_checks.h"
#include "utils/conversion.h"
#include "utils/mesh_to_poly.h"
#include "utils/poly_to_mesh.h"
#include "veriri/basedocument.h"
#include "veriri/polygonobject.h"

namespace
{
using fuzzchecks::Check;
using fuzzchecks::NamesOnlyOwnElements;

// The input bytes, read front to back; zeros once they run out.
class ByteReader
{
public:
  ByteReader(const std::uint8_t* data, std::size_t size) : _data(data), _size(size) {}
  // The next byte, or 0 past the end.
  std::uint8_t Next() { return _next < _size ? _data[_next++] : 0; }
  // True while bytes remain.
  bool HasMore() const { return _next < _size; }

private:
  const std::uint8_t* _data;
  std::size_t _size;
  std::size_t _next = 0;
};

// An edge code from two bytes: the member polygon (up to one past the last), then the side and the
// three flags in the low bits of the second.
UInt32 EdgeCode(ByteReader& bytes, Int32 polygonCount)
{
  const UInt32 polygon = bytes.Next() % UInt32(polygonCount + 1);
  const UInt32 bits = bytes.Next();
  UInt32 code = (polygon << 2) | (bits & NGONCODE_SIDEMASK);
  if (bits & 4)
    code |= NGONCODE_OUTLINEEND;
  if (bits & 8)
    code |= NGONCODE_NOEDGE;
  if (bits & 16)
    code |= NGONCODE_REPEATED;
  return code;
}

// The object the bytes describe; null when the host cannot make it.
PolygonObject* DecodeObject(ByteReader& bytes)
{
  const Int32 pointCount = bytes.Next() % 33;
  const Int32 polygonCount = bytes.Next() % 33;
  PolygonObject* object = PolygonObject::Alloc(pointCount, polygonCount);
  if (!object)
    return nullptr;
  CPolygon* polygons = object->GetPolygonW();
  for (Int32 q = 0; q < polygonCount; ++q)
  {
    Int32 corners[4];
    for (Int32& corner : corners)
      corner = Int32(bytes.Next()) % (pointCount + 3) - 1;
    polygons[q] = CPolygon{corners[0], corners[1], corners[2], corners[3]};
  }
  const Int32 recordCount = bytes.Next() % 4;
  if (recordCount > 0)
    Check(object->GetAndBuildNgon() != nullptr || object->GetNgonBase() != nullptr);
  for (Int32 r = 0; r < recordCount && object->GetNgonBase(); ++r)
  {
    std::vector<UInt32> codes(bytes.Next() % 16);
    for (UInt32& code : codes)
      code = EdgeCode(bytes, polygonCount);
    Check(object->GetNgonBase()->Create(codes.data(), Int32(codes.size())));
  }
  Vector* points = object->GetPointW();
  for (Int32 p = 0; p < pointCount; ++p)
  {
    const Float64 x = bytes.HasMore() ? Float64(bytes.Next() % 16) : Float64(p % 4);
    const Float64 y = bytes.HasMore() ? Float64(bytes.Next() % 16) : Float64(p / 4);
    points[p] = Vector(x, y, Float64(bytes.Next() % 4));
  }
  return object;
}

// Points, polygons and n-gon outlines of an object, for comparing two conversions. What a
// conversion may change is left out: the order of the polygons (an n-gon's members follow its
// tessellation) and where each outline cycle starts; so polygons are kept sorted, each outline as
// its smallest rotation and each record's outlines sorted.
struct Snapshot
{
  std::vector<Vector> points;
  std::vector<std::vector<Int32>> polygons;
  std::vector<std::vector<std::vector<Int32>>> ngons;
  bool operator==(const Snapshot&) const = default;
};

// cycle turned to start where its smallest rotation does.
std::vector<Int32> SmallestRotation(const std::vector<Int32>& cycle)
{
  std::vector<Int32> best = cycle;
  std::vector<Int32> turned = cycle;
  for (std::size_t k = 1; k < cycle.size(); ++k)
  {
    std::rotate(turned.begin(), turned.begin() + 1, turned.end());
    best = std::min(best, turned);
  }
  return best;
}

// The outline cycles of record r of object (whose outline points are built), sorted.
std::vector<std::vector<Int32>> OutlinesOf(const NgonBase& ngons, Int32 r)
{
  std::vector<std::vector<Int32>> outlines;
  std::vector<Int32> cycle;
  for (Int32 point : *ngons.GetOutlinePoints(r))
  {
    if (point != NOTOK)
    {
      cycle.push_back(point);
      continue;
    }
    outlines.push_back(SmallestRotation(cycle));
    cycle.clear();
  }
  std::sort(outlines.begin(), outlines.end());
  return outlines;
}

// The snapshot of object, whose n-gon records must build against its polygons.
Snapshot TakeSnapshot(PolygonObject& object)
{
  Snapshot snapshot;
  for (Int32 p = 0; p < object.GetPointCount(); ++p)
    snapshot.points.push_back(object.GetPointR()[p]);
  for (Int32 q = 0; q < object.GetPolygonCount(); ++q)
  {
    const CPolygon& polygon = object.GetPolygonR()[q];
    snapshot.polygons.push_back({polygon.a, polygon.b, polygon.c, polygon.d});
  }
  std::sort(snapshot.polygons.begin(), snapshot.polygons.end());
  NgonBase* ngons = object.GetNgonBase();
  Check(!ngons || ngons->ResetPoints(&object));
  for (Int32 r = 0; ngons && r < ngons->GetCount(); ++r)
    snapshot.ngons.push_back(OutlinesOf(*ngons, r));
  std::sort(snapshot.ngons.begin(), snapshot.ngons.end());
  return snapshot;
}

// Converts object into a mesh and writes the mesh back into object; false when the way there
// fails (some refusals, as of the modeling object dissolving small n-gons, carry no message). The
// way back must succeed.
bool RoundTrip(BaseDocument* doc, PolygonObject* object)
{
  PolyMeshState state;
  Check(state.Init().IsOk());
  state._flags = SYNCFLAGS::SYNCFLAGS_ALL;
  Check(state.SetSource(object).IsOk());
  redov::Result<redov::MeshObjectRef> created = redov::MeshObjectRef::Create();
  Check(created.IsOk());
  redov::MeshObjectRef mesh = std::move(created).GetValue();
  const redov::Result<void> there = redov::ConvertPolyToMeshObject(doc, object, mesh, state);
  if (there.IsError())
    return false;
  state._object = mesh;
  Check(ConvertMeshToPolyObject(doc, nullptr, *mesh, object, state, nullptr, nullptr, 0, true, true).IsOk());
  return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  ByteReader bytes(data, size);
  PolygonObject* object = DecodeObject(bytes);
  BaseDocument* doc = BaseDocument::Alloc();
  Check(object && doc);
  doc->InsertObjectLast(object);
  if (RoundTrip(doc, object))
  {
    Check(NamesOnlyOwnElements(*object));
    const Snapshot once = TakeSnapshot(*object);
    Check(RoundTrip(doc, object));
    Check(NamesOnlyOwnElements(*object));
    Check(TakeSnapshot(*object) == once);
  }
  BaseDocument::Free(doc);
  return 0;
}
