// Running the polygon-to-mesh conversion in tests: a fresh mesh and state per conversion, with the
// parallel loops switched on or off by the test parameter.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "redov/core/parallelfor.h"
#include "support/host/customdataclasses.h"
#include "support/host/tagfixtures.h"
#include "utils/conversion.h"

namespace conversiontest
{

// One conversion: its mesh, its state and its outcome.
struct Conversion
{
  redov::MeshObjectRef mesh;
  PolyMeshState state;
  redov::Result<void> result = redov::OK;

  redov::MeshObjectInterface& Mesh() const { return *mesh; }
  // The error text of a failed conversion, empty on success.
  std::string Error() const { return result.IsOk() ? std::string() : result.GetError().ToString(); }
};

// Converts object (pose morphs looked up in doc, which may be null) with flags into a new mesh.
std::unique_ptr<Conversion> ConvertObject(PolygonObject* object, SYNCFLAGS flags, BaseDocument* doc = nullptr);

// Converts object with the debug dump switch for tag records (tags) or translation tables
// (translation) on and returns the console lines printed; the conversion must succeed.
std::vector<std::string> ConvertPrintingDumps(PolygonObject* object, bool tags, bool translation);

// The custom data test classes, their tag types and the tag library, registered for a scope.
class CustomDataClasses
{
public:
  CustomDataClasses();
  ~CustomDataClasses();
  CustomDataClasses(const CustomDataClasses&) = delete;
  CustomDataClasses& operator=(const CustomDataClasses&) = delete;
};

// A Float64 custom data tag (of the test class FLOAT_CLASS_ID) put last on object, storing
// value(point) for every point.
BaseTag* AddCustomPointTag(PolygonObject* object, const std::function<redov::Float64(redov::Int32 point)>& value);

// The same storing value(polygon, corner, point) for every polygon corner.
BaseTag* AddCustomCornerTag(
  PolygonObject* object,
  const std::function<redov::Float64(redov::Int32 polygon, redov::Int32 corner, redov::Int32 point)>& value);

// The all-kinds object with a per-point custom data tag (0.25 * point + 1) and a per-corner one
// (the point, plus 100 from polygon 2 on) after its other tags; needs CustomDataClasses.
testsupport::AllKindsObject MakeAllKindsObjectWithCustomData();

// Runs each test once with the parallel loops on and once with them off.
class ParallelToggle : public testing::TestWithParam<bool>
{
protected:
  void SetUp() override { redov::g_enableParallelFor = GetParam(); }
  void TearDown() override { redov::g_enableParallelFor = true; }
};

// Names the two runs of a ParallelToggle suite.
inline std::string ParallelName(const testing::TestParamInfo<bool>& info) { return info.param ? "Parallel" : "Serial"; }

// The outlines of a mesh polygon (hull first), each rotated to start at its smallest vertex.
std::vector<std::vector<redov::MeshValue>> NormalisedOutlines(const redov::MeshPolygon& polygon);

// The same for outlines given by hand.
std::vector<std::vector<redov::MeshValue>> NormalisedOutlines(std::vector<std::vector<redov::MeshValue>> outlines);

// An n-gon record code naming side of polygon, with the extra bits flags (NGONCODE_...).
redov::UInt32 NgonCode(redov::Int32 polygon, redov::Int32 side, redov::UInt32 flags = 0);

// Appends a raw n-gon record of codes to object.
void AddNgonRecord(PolygonObject* object, const std::vector<redov::UInt32>& codes);

// A polygon object on five points around a pentagon in the xz plane with the given polygons.
testsupport::HostPtr<PolygonObject> PentagonPoints(const std::vector<CPolygon>& polygons = {});

// The pentagon's two member polygons: the quad 0 (0, 1, 2, 4) and the triangle 1 (3, 4, 2), whose
// closing side (side 3, from point 2 to point 3) lies on the outline.
std::vector<CPolygon> TriangleSide3Members();

// The codes naming the pentagon's outline sides of TriangleSide3Members in order (no bit 31).
std::vector<redov::UInt32> TriangleSide3Codes();

// The pentagon of TriangleSide3Members with the record TriangleSide3Codes.
testsupport::HostPtr<PolygonObject> TriangleSide3Pentagon();

} // namespace conversiontest
