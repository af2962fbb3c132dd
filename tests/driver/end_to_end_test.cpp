// The driver from end to end: the engine's shells through the polygon object, every tag kind
// carried, the update messages and the cache left empty.
#include <functional>
#include <string>

#include "driver_fixture.h"
#include "engine/engine_fixtures.h"
#include "support/host/tagfixtures.h"
#include "tools/zoradero.h"
#include "tools/zoradero_thicken.h"
#include "utils/meshobject_sync.h"

using namespace redov;
using namespace drivertest;
using testsupport::HostPtr;

namespace
{

// A named shell factory. make builds a fresh engine mesh each call, so every run below starts from
// an unthickened mesh.
struct ShellRow
{
  const char* name;
  std::function<MeshObjectRef()> make;
};

// Lambdas wrap the factories that take an argument so every row fits the same signature.
const ShellRow kShells[] = {
  {"single quad", enginetest::SingleQuad},
  {"flat grid", [] { return enginetest::FlatGrid(3); }},
  {"fold", enginetest::Fold},
  {"bent grid", enginetest::BentGrid},
  {"open box", enginetest::OpenBox},
  {"open frustum", enginetest::OpenFrustum},
  {"closed cube", enginetest::ClosedCube},
  {"square with hole", enginetest::SquareWithHole},
  {"curved strip", enginetest::CurvedStrip},
  {"saddle strip", enginetest::SaddleStrip},
  {"open hexagonal pyramid", [] { return enginetest::Pyramid(6); }},
};

using EndToEnd = DriverTest;

} // namespace

TEST_F(EndToEnd, DriverGivesTheEnginesShells)
{
  // Each of the 11 shells runs for both offset signs and both parallel settings, 44 runs in all.
  for (const ShellRow& row : kShells)
    for (const double offset : {0.2, -0.2})
      for (const bool parallel : {false, true})
      {
        SCOPED_TRACE(std::string(row.name) + " offset " + std::to_string(offset) + (parallel ? " parallel" : ""));
        const ZoraderoSettings settings = enginetest::Settings(offset, parallel);
        MeshObjectRef engineMesh = row.make();
        // The host object is copied from the mesh before ThickenMesh changes engineMesh in place.
        // The object therefore holds the input and engineMesh the expected shell.
        HostPtr<PolygonObject> object = PolygonObjectFromMesh(*engineMesh);
        ASSERT_TRUE(ThickenMesh(engineMesh, settings, SelectionIndexList()).IsOk());
        const testsupport::ShellReport expected = testsupport::CheckShell(*engineMesh);

        HostPtr<BaseDocument> doc = testsupport::MakeDocument();
        BaseContainer parameters;
        // The driver gets the same settings and an empty selection as the engine, so their shells
        // must match.
        const Result<void> result = Zoradero(object.get(), doc.get(), &parameters, settings, SelectionIndexList());
        ASSERT_TRUE(result.IsOk()) << result.GetError().ToString();

        const testsupport::ShellReport report = ObjectShell(*object);
        EXPECT_TRUE(report.IsWatertight()) << report.firstProblem;
        // Volume must be positive for both offset signs, so faces point outward either way.
        EXPECT_GT(report.signedVolume, 0.0);
        EXPECT_NEAR(report.signedVolume, expected.signedVolume, 1e-9);
        EXPECT_EQ(report.polygonCount, expected.polygonCount);
        EXPECT_EQ(report.edgeCount, expected.edgeCount);
        // Checked inside the loop, so a state left by any single run is caught.
        EXPECT_EQ(GetPolyMeshStateCacheCount(), 0);
      }
}

TEST_F(EndToEnd, EveryTagKindIsCarried)
{
  testsupport::AllKindsObject allKinds = testsupport::MakeAllKindsObject();
  PolygonObject* object = allKinds.object;
  // Taken before the driver runs, for comparison with the object afterwards.
  const ObjectCopy before = CopyObject(*object);
  BaseContainer parameters;
  const Result<void> result =
    Zoradero(object, allKinds.doc.get(), &parameters, SettingsWithOffset(0.25), SelectionIndexList());
  ASSERT_TRUE(result.IsOk()) << result.GetError().ToString();

  const ObjectCopy after = CopyObject(*object);
  // Tags are compared by position, so the driver must keep their count and order, not just their
  // kinds.
  ASSERT_EQ(after.tags.size(), before.tags.size());
  for (size_t i = 0; i < before.tags.size(); ++i)
  {
    SCOPED_TRACE(before.tags[i].type);
    EXPECT_EQ(after.tags[i].type, before.tags[i].type);
  }
  // The source is kept and an offset copy made: twice the points and more than twice the polygons.
  EXPECT_EQ(after.points.size(), 2 * before.points.size());
  EXPECT_GT(after.polygons.size(), 2 * before.polygons.size());
  const testsupport::ShellReport report = ObjectShell(*object);
  EXPECT_TRUE(report.IsWatertight()) << report.firstProblem;
}

// Counts the update messages the conversions send without the driver, then checks the driver sends
// exactly one more, last.
TEST_F(EndToEnd, TheDriversUpdateComesLast)
{
  // The conversions send their own updates; the driver adds one, after all of them.
  HostPtr<BaseDocument> doc = testsupport::MakeDocument();
  HostPtr<PolygonObject> object = testsupport::MakeQuadStrip(3);
  // An identical strip that goes through the conversion steps by hand for comparison.
  HostPtr<PolygonObject> twin = testsupport::MakeQuadStrip(3);
  const ZoraderoSettings settings = SettingsWithOffset(0.5);

  // The same steps without the driver: the conversions' own count.
  PolygonObject* twinObject = twin.get();
  Result<PolyMeshState*> state = GetPolyMeshState(doc.get(), twinObject, true, true, SYNCFLAGS::SYNCFLAGS_ALL);
  ASSERT_TRUE(state.IsOk());
  PolyMeshState* twinState = *state;
  ASSERT_TRUE(ThickenMesh(twinState->_object, settings, SelectionIndexList()).IsOk());
  // The geometry flag is set before the sync that writes the thickened mesh back to twin.
  twinState->_object->SetChangeFlags(MESHCHANGEFLAGS::GEOMETRY);
  ASSERT_TRUE(SyncPolyMeshState(doc.get(), nullptr, twinState, true).IsOk());
  const Int32 conversionUpdates = CountUpdates(*twin);

  BaseContainer parameters;
  ASSERT_TRUE(Zoradero(object.get(), doc.get(), &parameters, settings, SelectionIndexList()).IsOk());
  const BaseArray<Int32>& log = object->GetMessageLog();
  ASSERT_GT(log.GetCount(), 0);
  // The driver's own update is the last message in the log.
  EXPECT_EQ(log[log.GetCount() - 1], MSG_UPDATE);
  EXPECT_EQ(CountUpdates(*object), conversionUpdates + 1);
  // The driver's result matches the manual steps, so it changes nothing beyond them.
  EXPECT_EQ(CopyObject(*object), CopyObject(*twin));
}
