// The thickening command: its checks, the settings it reads from command data, and the run over
// several meshes with a failure midway.
#include <cmath>
#include <limits>
#include <vector>

#include "command_fixture.h"
#include "engine/engine_fixtures.h"
#include "redov/command/modelingcontextids.h"
#include "tools/zoradero_command.h"
#include "tools/zoradero_command_ids.h"

using namespace redov;
using namespace commandtest;
using namespace enginetest;

namespace
{
// A mesh object array data value of meshes (null elements included).
Data MeshArray(std::initializer_list<MeshObjectRef> meshes)
{
  // NewDataArray gets the list's contiguous storage and its count. If creation fails, an empty
  // Data is returned so the caller can go on storing, and the EXPECT has already failed the test.
  Result<MeshObjectArrayRef> array = NewDataArray(std::data(meshes), Int(meshes.size()));
  EXPECT_TRUE(array.IsOk());
  return array.IsOk() ? Data(*array) : Data();
}

// Command data holding meshes as input objects.
CommandDataRef InputData(std::initializer_list<MeshObjectRef> meshes)
{
  // The meshes are stored under the modeling-context input id, which Execute reads. An empty list
  // still stores an empty array, and that is why EmptyInputSucceeds passes while the row with
  // nothing stored is refused.
  CommandDataRef data = NewCommandData();
  Store(*data, MODELING_CONTEXT_INPUTOBJECTS_ID, MeshArray(meshes));
  return data;
}

// A mesh that the engine's first step after Initialize refuses: no maps, no polygons.
MeshObjectRef MeshWithoutMaps()
{
  // A freshly created mesh has no maps and no polygons, so the failure row expects the engine's
  // message about missing MeshMaps from it.
  Result<MeshObjectRef> mesh = MeshObjectRef::Create();
  EXPECT_TRUE(mesh.IsOk());
  return mesh.IsOk() ? *mesh : MeshObjectRef();
}

class ZoraderoCommandTest : public CommandTest
{
protected:
  // One command object serves every row of a test, so no row's outcome may depend on what an
  // earlier Execute call did.
  ZoraderoCommand command;
};
} // namespace

TEST_F(ZoraderoCommandTest, IsAlwaysEnabled)
{
  // ENABLED is expected both without data and with empty data.
  EXPECT_EQ(command.GetState(nullptr), COMMANDSTATE::ENABLED);
  EXPECT_EQ(command.GetState(NewCommandData().Get()), COMMANDSTATE::ENABLED);
}

TEST_F(ZoraderoCommandTest, RefusesMissingDataAndMissingInput)
{
  struct Row
  {
    const char* name;
    CommandDataRef data;
    ERROR_TYPE type;
  };
  // Input stored as a UInt32 array instead of a mesh array must be refused in the same way as
  // missing input.
  CommandDataRef wrongType = NewCommandData();
  Store(*wrongType, MODELING_CONTEXT_INPUTOBJECTS_ID, Data(UInt32s({1})));
  const Row rows[] = {{"null data", CommandDataRef(), ERROR_TYPE::NULLPTR},
                      {"no input objects", NewCommandData(), ERROR_TYPE::ILLEGAL_ARGUMENT},
                      {"input of another type", wrongType, ERROR_TYPE::ILLEGAL_ARGUMENT}};
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    // Null data is reported as NULLPTR. Data without a mesh array under the input id gives
    // ILLEGAL_ARGUMENT, whether the id is absent or holds another type.
    const Result<COMMANDRESULT> result = command.Execute(row.data.Get());
    ASSERT_TRUE(result.IsError());
    EXPECT_EQ(result.GetError().GetType(), row.type);
  }
}

TEST_F(ZoraderoCommandTest, SettingsFromTheDataDecideTheResult)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Row
  {
    const char* name;
    std::vector<std::pair<const char*, Data>> settings;
    bool fails;
    Int polygons; // of a single quad afterwards
  };
  // Counts are built from one quad. The source gives 1 when kept, the offset surface adds 1 and
  // the caps add 4, so the defaults give 1+1+4 = 6. A zero or non-finite offset leaves the single
  // polygon. A Float64 stored under the caps id is ignored and the default applies. A selection
  // list whose first entry is 0xFFFFFFFF ends at once, so nothing is thickened.
  const Row rows[] = {
    {"nothing stored: offset 25, source, offset polygons and caps", {}, false, 1 + 1 + 4},
    {"offset 0", {{SETTING_OFFSETLENGTH, Data(0.0)}}, false, 1},
    {"offset -0", {{SETTING_OFFSETLENGTH, Data(-0.0)}}, false, 1},
    {"offset NaN", {{SETTING_OFFSETLENGTH, Data(nan)}}, true, 1},
    {"offset infinite", {{SETTING_OFFSETLENGTH, Data(inf)}}, true, 1},
    {"offset negative infinite", {{SETTING_OFFSETLENGTH, Data(-inf)}}, true, 1},
    {"source removed", {{SETTING_OFFSETLENGTH, Data(-0.5)}, {SETTING_KEEPSOURCE, Data(false)}}, false, 1 + 4},
    {"no caps", {{SETTING_OFFSETLENGTH, Data(0.5)}, {SETTING_CREATECAPS, Data(false)}}, false, 1 + 1},
    {"caps flag of another type reads as its default",
     {{SETTING_OFFSETLENGTH, Data(0.5)}, {SETTING_CREATECAPS, Data(0.0)}},
     false,
     1 + 1 + 4},
    {"selections end at once",
     {{SETTING_OFFSETLENGTH, Data(0.5)}, {SETTING_POLYGONSELECTIONS, Data(UInt32s({0xFFFFFFFF}))}},
     false,
     1},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    // Each row gets a fresh quad, because a successful run changes the mesh in place and the row
    // counts its polygons.
    const MeshObjectRef mesh = SingleQuad();
    const CommandDataRef data = InputData({mesh});
    // Settings are stored after the input and only add to it. A row without settings therefore
    // shows what the command reads when nothing is stored.
    for (const auto& [id, value] : row.settings)
      Store(*data, id, value);
    const Result<COMMANDRESULT> result = command.Execute(data.Get());
    // Only the rows with a NaN or infinite offset fail.
    EXPECT_EQ(result.IsError(), row.fails) << ErrorOf(result);
    if (result.IsOk())
    {
      EXPECT_EQ(*result, COMMANDRESULT::OK);
    }
    // Failing rows must leave the quad with its one polygon.
    EXPECT_EQ(mesh->GetPolygonCount(), row.polygons);
  }
}

TEST_F(ZoraderoCommandTest, EmptyInputSucceeds)
{
  // An empty mesh array is valid input: there is nothing to thicken and the result is OK.
  const Result<COMMANDRESULT> result = command.Execute(InputData({}).Get());
  ASSERT_TRUE(result.IsOk()) << ErrorOf(result);
  EXPECT_EQ(*result, COMMANDRESULT::OK);
}

TEST_F(ZoraderoCommandTest, FailureMidwayKeepsEarlierMeshesAndLeavesLaterOnesAndReleasesAll)
{
  struct Row
  {
    const char* name;
    MeshObjectRef middle;
    ERROR_TYPE type;
    const char* message;
  };
  // A null message marks the success row, and for that row the error type is not checked.
  const Row rows[] = {
    {"every mesh fine", SingleQuad(), ERROR_TYPE::ILLEGAL_ARGUMENT, nullptr},
    {"null element", MeshObjectRef(), ERROR_TYPE::ILLEGAL_STATE, "meshObject is nullptr"},
    {"mesh without maps", MeshWithoutMaps(), ERROR_TYPE::UNKNOWN, "ZoraderoMesh GenerateOffset: no MeshMaps found"},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    const MeshObjectRef first = SingleQuad();
    const MeshObjectRef last = SingleQuad();
    {
      // The data lives only inside this block so that its release can be checked afterwards. The
      // meshes are processed as first, middle, last.
      const CommandDataRef data = InputData({first, row.middle, last});
      const Result<COMMANDRESULT> result = command.Execute(data.Get());
      if (!row.message)
      {
        EXPECT_TRUE(result.IsOk()) << ErrorOf(result);
        // In the success row the last quad is thickened like the first: 1+1+4 = 6 polygons.
        EXPECT_EQ(last->GetPolygonCount(), 6);
      }
      else
      {
        ASSERT_TRUE(result.IsError());
        EXPECT_EQ(result.GetError().GetType(), row.type);
        EXPECT_EQ(result.GetError().GetMessage(), row.message);
        // A failure at the middle mesh stops the run before the last quad, which keeps its single
        // polygon.
        EXPECT_EQ(last->GetPolygonCount(), 1);
      }
      // The first mesh keeps its finished thickening even when a later mesh fails, so earlier work
      // is not undone.
      EXPECT_EQ(first->GetPolygonCount(), 6);
    }
    // With the data gone only the test's own references are left.
    EXPECT_EQ(first.GetReferenceCount(), 1);
    // A count of 1 means that neither the data nor its mesh array kept a reference once the block
    // ended, whether the run failed or not.
    EXPECT_EQ(last.GetReferenceCount(), 1);
  }
}
