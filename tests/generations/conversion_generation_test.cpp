// The conversion as each host generation has it: the mesh-object wrapper, the debug switches in the
// document's modeling options, the document the oldest generation needs, and the write-back of
// selections alone. Expectations follow the generation this binary was built for.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "redov/core/profiling.h"
#include "support/diagnostics.h"
#include "support/host/hostfixtures.h"
#include "support/host/tagfixtures.h"
#include "support/mesh_builder.h"
#include "support/state_cache_fixture.h"
#include "tools/zoradero.h"
#include "utils/mesh_to_poly.h"
#include "utils/meshobject_sync.h"
#include "utils/poly_to_mesh.h"
#include "veriri/basedocument.h"
#include "veriri/meshobjectwrapper.h"
#include "veriri/preferences.h"
#include "veriri/selectiontag.h"
#include "zoradero_build.h"

using namespace redov;
using namespace testsupport;
using testsupport::CaptureDiagnostics;

namespace
{
// The older host generations, 20017 and 19064.
constexpr Bool kOlder = zoradero_build::HOST_API == 20017 || zoradero_build::HOST_API == 19064;
// The oldest, 19064.
constexpr Bool kOldest = zoradero_build::HOST_API == 19064;

using Generation = EmptyStateCacheTest;

// A mesh with the position map and the selections of a converted mesh: one unit quad.
MeshObjectRef QuadMesh()
{
  MeshBuilder builder;
  builder.Grid(1, 1).StandardSelections();
  Result<MeshObjectRef> mesh = builder.Build();
  EXPECT_TRUE(mesh.IsOk());
  return mesh.IsOk() ? *mesh : MeshObjectRef();
}

// A mesh-object wrapper whose polygon data and mesh are both the unit quad.
HostPtr<MeshObjectWrapper> QuadWrapper()
{
  HostPtr<MeshObjectWrapper> wrapper(MeshObjectWrapper::Alloc(QuadMesh()));
  EXPECT_TRUE(wrapper && wrapper->ResizeObject(4, 1));
  Vector* points = wrapper->GetPointW();
  const Vector corners[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  for (Int32 i = 0; i < 4; ++i)
    points[i] = corners[i];
  wrapper->GetPolygonW()[0] = CPolygon{0, 1, 2, 3};
  return wrapper;
}

// The message of an error result, or "ok".
std::string Outcome(const Result<void>& result) { return result.IsError() ? result.GetError().GetMessage() : "ok"; }

// Sets the modeling options' debug switches of doc: the master switch, the translation tables and
// the tag records.
void SetModelingOptionsDump(BaseDocument& doc, Bool enable, Bool tables, Bool tags)
{
  ASSERT_TRUE(doc.GetModelingOptions()->SetBool(MODELINGOPTIONS_DEBUG_ENABLE, enable).IsOk());
  ASSERT_TRUE(doc.GetModelingOptions()->SetBool(MODELINGOPTIONS_DEBUG_TRANSLATION, tables).IsOk());
  ASSERT_TRUE(doc.GetModelingOptions()->SetBool(MODELINGOPTIONS_DEBUG_TAGS, tags).IsOk());
}

// The lines printed on the host console since it was last cleared.
std::vector<std::string> GetGenerationConsole()
{
  std::vector<std::string> lines;
  for (const String& line : GetConsoleLines())
    lines.push_back(std::string(line));
  return lines;
}

// A pentagon n-gon of a quad (0, 1, 2, 4) and a triangle (3, 4, 2) whose record names, in its last
// code, the quad's inner side 2 instead of its closing side 3: the outline chain does not close.
HostPtr<PolygonObject> PentagonWithOpenOutline()
{
  HostPtr<PolygonObject> object = MakePolygonObject({{0, 0, 0}, {0, 0, 2}, {2, 0, 2}, {3, 0, 1}, {2, 0, 0}},
                                                    {CPolygon{0, 1, 2, 4}, CPolygon{3, 4, 2, 2}});
  auto code = [](UInt32 polygon, UInt32 side) { return polygon << 2 | side; };
  const UInt32 codes[] = {code(0, 0), code(0, 1), code(1, 3), code(1, 0), code(0, 2)};
  EXPECT_NE(object->GetAndBuildNgon(), nullptr);
  EXPECT_TRUE(object->GetNgonBase()->Create(codes, 5));
  return object;
}

} // namespace

TEST_F(Generation, WrapperMeshServesTheOlderGenerations)
{
  HostPtr<BaseDocument> doc = MakeDocument();
  struct Row
  {
    const char* name;
    Bool dropNodeData;
    std::string expected; // outcome of GetMeshObject
  };
  const Row rows[] = {
    {"wrapper with node data", false, "ok"},
    {"wrapper without node data", true, kOlder ? "PolyMeshState::GetMeshObject: MeshObjectWrapper not found" : "ok"},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    HostPtr<MeshObjectWrapper> wrapper = QuadWrapper();
    MeshObjectRef own = static_cast<MeshObjectWrapperData*>(wrapper->GetNodeData())->_mesh;
    if (row.dropNodeData)
      wrapper->DropNodeData();
    Result<PolyMeshState*> state = GetPolyMeshState(doc.get(), wrapper.get(), true, true, SYNCFLAGS::SYNCFLAGS_ALL);
    ASSERT_TRUE(state.IsOk()) << state.GetError().ToString();
    // The oldest generation builds no mesh for a wrapper: its own mesh serves.
    EXPECT_EQ((*state)->_object.IsNull(), kOldest);
    Result<MeshObjectRef&> mesh = (*state)->GetMeshObject();
    EXPECT_EQ(mesh.IsError() ? mesh.GetError().GetMessage() : "ok", row.expected);
    if (mesh.IsOk())
    {
      EXPECT_EQ(mesh->Get() == own.Get(), kOlder && !row.dropNodeData);
    }
    else
    {
      EXPECT_EQ(mesh.GetError().GetType(), ERROR_TYPE::ILLEGAL_ARGUMENT);
    }
    PolyMeshState* made = *state;
    ASSERT_TRUE(ReleasePolyMeshState(made, true).IsOk());
  }
}

TEST_F(Generation, DriverThickensTheWrapperMesh)
{
  // The older generations thicken the wrapper's own mesh and write it into the object; the reference
  // converts the object and leaves the wrapper's mesh alone. The object ends a closed shell of the
  // quad either way: two faces and four caps.
  HostPtr<BaseDocument> doc = MakeDocument();
  BaseContainer parameters;
  HostPtr<MeshObjectWrapper> wrapper = QuadWrapper();
  MeshObjectRef own = static_cast<MeshObjectWrapperData*>(wrapper->GetNodeData())->_mesh;
  ZoraderoSettings settings;
  settings.offset = 0.25;
  const Result<void> result = Zoradero(wrapper.get(), doc.get(), &parameters, settings, SelectionIndexList());
  ASSERT_TRUE(result.IsOk()) << result.GetError().ToString();
  EXPECT_EQ(wrapper->GetPolygonCount(), 6);
  EXPECT_EQ(wrapper->GetPointCount(), 8);
  EXPECT_EQ(own->GetPolygonCount(), kOlder ? 6 : 1);
}

TEST_F(Generation, DebugDumpFollowsTheModelingOptions)
{
  // One quad with a vertex map tag, converted and written back: the translation tables are dumped
  // on the way in and on the way back, the tag records on the way in and each map on the way back.
  // The older generations take both switches from the document's modeling options (1551 with 1555
  // for tables, 1554 for tag records), the reference from the host preferences (1002 with 1005,
  // 1004).
  const std::string rule(52, '-');
  const std::vector<std::string> tablesIn = {rule, "\n(PO>MO) Dump _polygonTranslate and _edgeTranslate tables",
                                             "- P[0]: 0, E0: (0, 1), E1: (1, 3), E2: (2, 3), E3: (0, 2)", ""};
  const std::vector<std::string> recordsIn = {
    rule, "Dumping 1 MapSyncInfo instances",
    "mapSyncInfo[0], tagType: unknown type, index (unused): 0, Morph node index: -1, data index: -1, data "
    "subIndex: -1"};
  const std::vector<std::string> tablesBack = {rule,
                                               "\n(MO>PO) ConvertPolygons",
                                               "\n(MO) Dump 4 vertices",
                                               "- V[0]: (0, 0, 0)",
                                               "- V[1]: (0, 0, 1)",
                                               "- V[2]: (1, 0, 0)",
                                               "- V[3]: (1, 0, 1)",
                                               "\n(MO) Dump 1 polygons",
                                               "- P[0]: 0 1 3 2 ",
                                               "\n(MO) Dump 4 vertex polygon lists",
                                               "- V[0]: [0]",
                                               "- V[1]: [0]",
                                               "- V[2]: [0]",
                                               "- V[3]: [0]",
                                               "\n(PO) Dump 1 polygons",
                                               "- P[0]: 0, 1, 3, 2",
                                               "\n(MO>PO) Dump _polygonTranslate and _edgeTranslate tables",
                                               "- P[0]: 0, E0: (0, 1), E1: (1, 3), E2: (2, 3), E3: (0, 2)",
                                               ""};
  const std::vector<std::string> mapBack = {rule, "MeshMap net.redov.mesh.meshmapclass.weight type 0, 4 vertices, 4 "
                                                  "slots\n- V[0]: 0.5\n- V[1]: 1.5\n- V[2]: 2.5\n- V[3]: 3.5"};
  struct Row
  {
    const char* name;
    Bool optionsMissing;
    Bool optionsTables; // modeling options: master switch and 1555
    Bool optionsTags;   // modeling options: master switch and 1554
    Bool preferencesTables;
    Bool preferencesTags;
    std::string expected; // outcome of the conversion
    Bool dumpsTables;
    Bool dumpsTags;
  };
  const std::string unreadable = "(PO>MO) ConvertPolygons: unable to get modeling options for current document";
  const Row rows[] = {
    {"modeling options switched on", false, true, true, false, false, "ok", kOlder, kOlder},
    {"modeling options: tables only", false, true, false, false, false, "ok", kOlder, false},
    {"modeling options: tag records only", false, false, true, false, false, "ok", false, kOlder},
    {"preferences switched on", false, false, false, true, true, "ok", !kOlder, !kOlder},
    {"preferences: tables only", false, false, false, true, false, "ok", !kOlder, false},
    {"preferences: tag records only", false, false, false, false, true, "ok", false, !kOlder},
    {"modeling options unreadable", true, false, false, false, false, kOlder ? unreadable : "ok", false, false},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    HostPtr<BaseDocument> doc = MakeDocument();
    SetModelingOptionsDump(*doc, row.optionsTables || row.optionsTags, row.optionsTables, row.optionsTags);
    doc->SetModelingOptionsMissing(row.optionsMissing);
    SetDebugPreferences(row.preferencesTables || row.preferencesTags, row.preferencesTags, row.preferencesTables);
    ClearConsole();
    HostPtr<PolygonObject> object = MakeQuadStrip(1);
    ASSERT_NE(AddVertexMapTag(object.get(), [](Int32 point) { return 0.5f + point; }), nullptr);
    Result<PolyMeshState*> state = GetPolyMeshState(doc.get(), object.get(), true, true, SYNCFLAGS::SYNCFLAGS_ALL);
    EXPECT_EQ(state.IsError() ? state.GetError().GetMessage() : "ok", row.expected);
    if (state.IsError())
    {
      EXPECT_EQ(state.GetError().GetType(), ERROR_TYPE::UNKNOWN);
    }
    std::vector<std::string> expected;
    if (row.dumpsTables)
      expected.insert(expected.end(), tablesIn.begin(), tablesIn.end());
    if (row.dumpsTags)
      expected.insert(expected.end(), recordsIn.begin(), recordsIn.end());
    EXPECT_EQ(GetGenerationConsole(), expected) << "on the way in";
    EXPECT_EQ(GetPolyMeshStateCacheCount(), state.IsOk() ? 1 : 0);
    if (state.IsOk())
    {
      PolyMeshState* made = *state;
      ASSERT_EQ(made->_mapSyncInfo.GetCount(), 1);
      ClearConsole();
      made->_object->SetChangeFlags(MESHCHANGEFLAGS::GEOMETRY);
      const Result<void> written = SyncPolyMeshState(doc.get(), nullptr, made, false);
      EXPECT_EQ(Outcome(written), "ok");
      expected.clear();
      if (row.dumpsTables)
        expected.insert(expected.end(), tablesBack.begin(), tablesBack.end());
      if (row.dumpsTags)
        expected.insert(expected.end(), mapBack.begin(), mapBack.end());
      EXPECT_EQ(GetGenerationConsole(), expected) << "on the way back";
      ASSERT_TRUE(ReleasePolyMeshState(made, true).IsOk());
    }
    ClearDebugPreferences();
  }
}

TEST_F(Generation, WriteBackNeedsReadableModelingOptions)
{
  // The way back reads the switches before it writes anything: an older generation's failure
  // leaves the object as it was.
  HostPtr<BaseDocument> doc = MakeDocument();
  HostPtr<PolygonObject> object = MakeQuadStrip(2);
  Result<PolyMeshState*> state = GetPolyMeshState(doc.get(), object.get(), true, true, SYNCFLAGS::SYNCFLAGS_ALL);
  ASSERT_TRUE(state.IsOk());
  MeshObjectRef mesh = (*state)->_object;
  ASSERT_TRUE(mesh->AppendPolygon().IsOk());
  mesh->SetChangeFlags(MESHCHANGEFLAGS::GEOMETRY);
  doc->SetModelingOptionsMissing(true);
  const Result<void> written = SyncPolyMeshState(doc.get(), nullptr, *state, false);
  EXPECT_EQ(Outcome(written), kOlder ? "ConvertPolygons: unable to get modeling options for current document" : "ok");
  EXPECT_EQ(object->GetPolygonCount(), kOlder ? 2 : 3);
  PolyMeshState* made = *state;
  ASSERT_TRUE(ReleasePolyMeshState(made, true).IsOk());
}

TEST_F(Generation, OldestGenerationNeedsADocument)
{
  // A new state is refused before anything enters the cache: an empty state left there would be
  // thickened and written back by the next request, wiping the object.
  HostPtr<BaseDocument> doc = MakeDocument();
  HostPtr<PolygonObject> object = MakeQuadStrip(2);
  const std::string refused = "GetPolyMeshState: invalid BaseDocument";
  Result<PolyMeshState*> state = GetPolyMeshState(nullptr, object.get(), true, true, SYNCFLAGS::SYNCFLAGS_ALL);
  EXPECT_EQ(state.IsError() ? state.GetError().GetMessage() : "ok", kOldest ? refused : "ok");
  EXPECT_EQ(GetPolyMeshStateCacheCount(), kOldest ? 0 : 1);
  if (state.IsOk())
  {
    PolyMeshState* made = *state;
    ASSERT_TRUE(ReleasePolyMeshState(made, true).IsOk());
  }

  // A cached state is found without a document; the conversions themselves need one.
  state = GetPolyMeshState(doc.get(), object.get(), true, true, SYNCFLAGS::SYNCFLAGS_ALL);
  ASSERT_TRUE(state.IsOk());
  Result<PolyMeshState*> found = GetPolyMeshState(nullptr, object.get(), false, false, SYNCFLAGS::SYNCFLAGS_ALL);
  ASSERT_TRUE(found.IsOk());
  EXPECT_EQ(*found, *state);
  PolyMeshState* made = *state;
  EXPECT_EQ(Outcome(ConvertPolyToMeshObject(nullptr, object.get(), made->_object, *made)),
            kOldest ? "ConvertPolyToMeshObject: invalid BaseDocument" : "ok");
  made->_object->SetChangeFlags(MESHCHANGEFLAGS::GEOMETRY);
  EXPECT_EQ(Outcome(ConvertMeshToPolyObject(nullptr, nullptr, *made->_object, object.get(), *made, nullptr, nullptr, 0,
                                            true, true)),
            kOldest ? "ConvertMeshToPolyObject: invalid BaseDocument" : "ok");
  EXPECT_EQ(object->GetPolygonCount(), 2);
  ASSERT_TRUE(ReleasePolyMeshState(made, true).IsOk());
}

TEST_F(Generation, OldestGenerationCachesEveryState)
{
  HostPtr<BaseDocument> doc = MakeDocument();
  HostPtr<PolygonObject> object = MakeQuadStrip(1);
  Result<PolyMeshState*> state = GetPolyMeshState(doc.get(), object.get(), true, true, SYNCFLAGS::STATE_IMMEDIATE);
  ASSERT_TRUE(state.IsOk());
  EXPECT_EQ((*state)->_key != 0, kOldest);
  EXPECT_EQ(GetPolyMeshStateCacheCount(), kOldest ? 1 : 0);
  PolyMeshState* made = *state;
  ASSERT_TRUE(ReleasePolyMeshState(made, true).IsOk());
}

TEST_F(Generation, OldestGenerationCarriesNoPointAnimation)
{
  HostPtr<BaseDocument> doc = MakeDocument();
  HostPtr<PolygonObject> object = MakeQuadStrip(1);
  ASSERT_NE(AddPointAnimation(object.get(), 2), nullptr);
  Result<PolyMeshState*> state = GetPolyMeshState(doc.get(), object.get(), true, true, SYNCFLAGS::SYNCFLAGS_ALL);
  ASSERT_TRUE(state.IsOk());
  // The position map, and the vertex-index map where point-level animation is carried.
  EXPECT_EQ((*state)->_object->GetMeshMapCount(), kOldest ? 1 : 2);
  PolyMeshState* made = *state;
  ASSERT_TRUE(ReleasePolyMeshState(made, true).IsOk());
}

TEST_F(Generation, SelectionWriteBackKeepsTheLastPolygon)
{
  // The object's polygon count is set before the selections are written in every generation, so the
  // last polygon's selection arrives; the oldest generation does not mark the object dirty and
  // refreshes only the select count.
  HostPtr<BaseDocument> doc = MakeDocument();
  HostPtr<PolygonObject> object = MakeQuadStrip(2);
  Result<PolyMeshState*> state = GetPolyMeshState(doc.get(), object.get(), true, true, SYNCFLAGS::SYNCFLAGS_ALL);
  ASSERT_TRUE(state.IsOk());
  PolyMeshState* made = *state;
  made->_translation._objectPolygonCount = 0;
  ASSERT_TRUE(made->_object->GetPolygonSelection(0)->Select(1).IsOk());
  made->_object->SetChangeFlags(MESHCHANGEFLAGS::SELECTION);
  const UInt32 data = object->GetDirty(DIRTYFLAGS::DATA);
  const UInt32 select = object->GetDirty(DIRTYFLAGS::SELECT);
  ASSERT_TRUE(SyncPolyMeshState(doc.get(), nullptr, made, false).IsOk());
  EXPECT_TRUE(object->GetPolygonS()->IsSelected(1));
  EXPECT_EQ(object->GetDirty(DIRTYFLAGS::DATA), data + (kOldest ? 0 : 1));
  EXPECT_EQ(object->GetDirty(DIRTYFLAGS::SELECT), select + (kOldest ? 0 : 1));
  EXPECT_EQ(made->_dataDirtyCount, kOldest ? -1 : Int32(data + 1));
  EXPECT_EQ(made->_selectDirtyCount, Int32(object->GetDirty(DIRTYFLAGS::SELECT)));
  ASSERT_TRUE(ReleasePolyMeshState(made, true).IsOk());
}

TEST_F(Generation, OpenOutlineIsAnErrorInEveryGeneration)
{
  // An n-gon record whose outline chain does not return to its first point would corrupt the
  // n-gon: the conversion refuses it, and no state is left in the cache.
  HostPtr<BaseDocument> doc = MakeDocument();
  HostPtr<PolygonObject> object = PentagonWithOpenOutline();
  Result<PolyMeshState*> state = GetPolyMeshState(doc.get(), object.get(), true, true, SYNCFLAGS::SYNCFLAGS_ALL);
  ASSERT_TRUE(state.IsError());
  EXPECT_EQ(state.GetError().GetType(), ERROR_TYPE::ILLEGAL_STATE);
  EXPECT_EQ(GetPolyMeshStateCacheCount(), 0);
}

TEST_F(Generation, StateListFunctionsAreNotOfferedIn20017)
{
  HostPtr<BaseDocument> doc = MakeDocument();
  BaseArray<PolyMeshState*> none;
  struct Row
  {
    const char* name;
    std::function<Result<void>()> run;
  };
  const Row rows[] = {
    {"GetPolyMeshStatesFromObjects",
     [&]() -> Result<void> {
       return GetPolyMeshStatesFromObjects(doc.get(), nullptr, SYNCFLAGS::SYNCFLAGS_ALL).GetError();
     }},
    {"GetPolyMeshStatesFromSelection",
     [&]() -> Result<void> {
       Result<BaseArray<PolyMeshState*>> states = GetPolyMeshStatesFromSelection(doc.get(), SYNCFLAGS::SYNCFLAGS_ALL);
       return states.IsError() ? Result<void>(states.GetError()) : Result<void>(OK);
     }},
    {"ChangeSourceOnPolyMeshState",
     []() -> Result<void> { return ChangeSourceOnPolyMeshState(nullptr, nullptr).GetError(); }},
    {"ReindexPolyMeshStateTags", [&] { return ReindexPolyMeshStateTags(doc.get(), nullptr); }},
    {"RelinkPolyMeshStateTags", [&] { return RelinkPolyMeshStateTags(doc.get(), nullptr, nullptr); }},
    {"SyncPolyMeshStates", [&] { return SyncPolyMeshStates(doc.get(), none, SYNCFLAGS::NONE); }},
    {"ReleasePolyMeshStates", [&] { return ReleasePolyMeshStates(none); }},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    const Result<void> result = row.run();
    EXPECT_EQ(result.IsError() && result.GetError().Is(ERROR_TYPE::FUNCTION_NOT_IMPLEMENTED),
              zoradero_build::HOST_API == 20017);
  }
}

TEST_F(Generation, JointBeyondTheTagIsRefusedByTheOldest)
{
  // A joint weights record naming a joint the tag does not have writes nothing; the oldest
  // generation refuses it instead.
  HostPtr<BaseDocument> doc = MakeDocument();
  HostPtr<PolygonObject> object = MakeQuadStrip(1);
  ASSERT_NE(AddJointWeightTag(object.get(), 2, {0, 1}, [](Int32 point) { return 0.1f * point; }), nullptr);
  Result<PolyMeshState*> state = GetPolyMeshState(doc.get(), object.get(), true, true, SYNCFLAGS::SYNCFLAGS_ALL);
  ASSERT_TRUE(state.IsOk()) << state.GetError().ToString();
  PolyMeshState* made = *state;
  Int beyond = 0;
  for (MapSyncInfo* record : made->_mapSyncInfo)
  {
    if (record->tagType == Tweights)
    {
      record->index = 7;
      ++beyond;
    }
  }
  ASSERT_GT(beyond, 0);
  made->_object->SetChangeFlags(MESHCHANGEFLAGS::GEOMETRY);
  EXPECT_EQ(Outcome(SyncPolyMeshState(doc.get(), nullptr, made, false)),
            kOldest ? "ConvertMeshMapToTag: invalid tag data" : "ok");
  ASSERT_TRUE(ReleasePolyMeshState(made, true).IsOk());
}

TEST_F(Generation, SelectionTagRecordsFromSlotOneIn20017)
{
  // A polygon selection tag's record that names slot 1 (the hidden polygons): the 20017 generation
  // writes that slot into the tag, the others skip a record below slot 2.
  HostPtr<BaseDocument> doc = MakeDocument();
  HostPtr<PolygonObject> object = MakeQuadStrip(2);
  SelectionTag* tag = AddPolygonSelectionTag(object.get(), {0});
  ASSERT_NE(tag, nullptr);
  Result<PolyMeshState*> state = GetPolyMeshState(doc.get(), object.get(), true, true, SYNCFLAGS::SYNCFLAGS_ALL);
  ASSERT_TRUE(state.IsOk()) << state.GetError().ToString();
  PolyMeshState* made = *state;
  ASSERT_EQ(made->_selSyncInfo.GetCount(), 1);
  made->_selSyncInfo[0]->selectionIndex = 1;
  ASSERT_TRUE(made->_object->GetPolygonSelection(1)->Select(1).IsOk());
  made->_object->SetChangeFlags(MESHCHANGEFLAGS::SELECTION);
  ASSERT_TRUE(SyncPolyMeshState(doc.get(), nullptr, made, false).IsOk());
  const Bool anySlot = zoradero_build::HOST_API == 20017;
  EXPECT_EQ(tag->GetBaseSelect()->IsSelected(0), !anySlot);
  EXPECT_EQ(tag->GetBaseSelect()->IsSelected(1), anySlot);
  ASSERT_TRUE(ReleasePolyMeshState(made, true).IsOk());
}

namespace
{
// The parts of the conversion whose labelled steps a generation passes or leaves out.
enum class LabelPart
{
  POLY_TO_MESH, // the way in: points, polygons, n-gons
  TAGS_TO_MAPS, // the tags collected and converted into mesh maps
  SELECTIONS,   // the selections' way in
  MESH_TO_POLY, // the way back: points, polygons, n-gons
  MAPS_TO_TAGS, // a mesh map written back into its tag
  STATE,        // the conversion state's reset (the same in every generation)
};

// True when this binary's generation passes the labels of part: the reference all of them; 20017
// those of the way back; 19064 none.
Bool GenerationMarks(LabelPart part)
{
  if (part == LabelPart::STATE)
    return true;
  if (kOldest)
    return false;
  if (kOlder)
    return part == LabelPart::MESH_TO_POLY || part == LabelPart::MAPS_TO_TAGS;
  return true;
}
} // namespace

TEST_F(Generation, LabelledStepsOfAConversionFollowTheGeneration)
{
  // A driver run on a strip of quads with an n-gon, a UVW tag and a polygon selection tag passes
  // every labelled step below in the reference generation (the auto breaks and the dumps need more).
  struct Row
  {
    const char* function;
    const char* label;
    LabelPart part;
  };
  const Row rows[] = {
    {"ConvertPolyToMeshObject", "meshObject Initialize()", LabelPart::POLY_TO_MESH},
    {"ConvertPolygons", "Prepared state translation memory", LabelPart::POLY_TO_MESH},
    {"ConvertPolygons", "nGon processing", LabelPart::POLY_TO_MESH},
    {"ConvertTagsToMeshMaps", "Created supported tags information", LabelPart::TAGS_TO_MAPS},
    {"ConvertTagsToMeshMaps", "Collected supported tags information", LabelPart::TAGS_TO_MAPS},
    {"ConvertTagsToMeshMaps", "Collected morph tags information", LabelPart::TAGS_TO_MAPS},
    {"ConvertTagsToMeshMaps", "Converted BaseTags to MeshMaps", LabelPart::TAGS_TO_MAPS},
    {"ConvertSelections", "Converted current component selections", LabelPart::SELECTIONS},
    {"ConvertSelections", "Converted current component visibility", LabelPart::SELECTIONS},
    {"ConvertSelections", "ConvertEdgeSelectionPOMO", LabelPart::SELECTIONS},
    {"ConvertSelections", "Converted component selection tags", LabelPart::SELECTIONS},
    {"ConvertMeshToPolyObject", "BuildTranslationTable", LabelPart::MESH_TO_POLY},
    {"ConvertMeshToPolyObject", "count polygons", LabelPart::MESH_TO_POLY},
    {"ConvertMeshToPolyObject", "plain polygon translation tables", LabelPart::MESH_TO_POLY},
    {"ConvertMeshToPolyObject", "ResizeObject", LabelPart::MESH_TO_POLY},
    {"ConvertMeshToPolyObject", "resize translation tables", LabelPart::MESH_TO_POLY},
    {"ConvertMeshToPolyObject", "ConvertVertices", LabelPart::MESH_TO_POLY},
    {"ConvertMeshToPolyObject", "ConvertPolygons", LabelPart::MESH_TO_POLY},
    {"ConvertMeshToPolyObject", "ConvertSelections", LabelPart::MESH_TO_POLY},
    {"ConvertMeshToPolyObject", "ConvertMeshMapsToTags", LabelPart::MESH_TO_POLY},
    {"ConvertMeshToPolyObject", "polyObject->Message(MSG_UPDATE)", LabelPart::MESH_TO_POLY},
    {"ConvertPolygons", "GetAndBuildNgon, GetNgonBase, GetPolygonW", LabelPart::MESH_TO_POLY},
    {"ConvertPolygons", "Convert triangles and quads", LabelPart::MESH_TO_POLY},
    {"ConvertPolygons", "Convert nGons", LabelPart::MESH_TO_POLY},
    {"ConvertPolygons", "NgonBase::InitMap and ResetPoints", LabelPart::MESH_TO_POLY},
    {"ConvertMeshMapToTag", "preparation", LabelPart::MAPS_TO_TAGS},
    {"ConvertMeshMapToTag", "after get data types", LabelPart::MAPS_TO_TAGS},
    {"ConvertMeshMapToTag", "after first loops", LabelPart::MAPS_TO_TAGS},
    {"ConvertMeshMapToTag", "after second loops", LabelPart::MAPS_TO_TAGS},
    {"PolyMeshState::Reset", "_mapSyncInfo.Reset()", LabelPart::STATE},
    {"PolyMeshState::Reset", "_selSyncInfo.Reset()", LabelPart::STATE},
    {"PolyMeshState::Reset", "_source->SetLink(nullptr)", LabelPart::STATE},
  };
  HostPtr<BaseDocument> doc = MakeDocument();
  HostPtr<PolygonObject> object = MakeQuadStrip(3);
  AddOutlineNgon(object.get(), {{0, 1, 3, 5, 7, 6, 4, 2}});
  AddUVWTag(object.get(), [](Int32, Int32 corner, Int32 point) { return Vector(point, corner, 0); });
  AddPolygonSelectionTag(object.get(), {0});
  std::set<std::string> passed;
  std::mutex passedMutex;
  const ProfilingRecorder previous = SetProfilingRecorder([&](const ProfilingPoint& point, std::string_view) {
    if (point.GetKind() != PROFILING_POINT_KIND::INNER)
      return;
    const std::lock_guard lock(passedMutex);
    passed.insert(std::string(point.GetFunction()) + ": " + point.GetLabel());
  });
  BaseContainer parameters;
  ZoraderoSettings settings;
  settings.offset = 0.25;
  const Result<void> result = Zoradero(object.get(), doc.get(), &parameters, settings, SelectionIndexList());
  SetProfilingRecorder(previous);
  ASSERT_TRUE(result.IsOk()) << result.GetError().ToString();

  // A generation that does not pass a label does not have it either: the profiler's list of points
  // holds exactly the labels the generation passes.
  std::set<std::string> linked;
  ForEachProfilingPoint([&](const ProfilingPoint& point) {
    if (point.GetKind() == PROFILING_POINT_KIND::INNER)
      linked.insert(std::string(point.GetFunction()) + ": " + point.GetLabel());
  });

  std::set<std::string> listed;
  for (const Row& row : rows)
  {
    const std::string name = std::string(row.function) + ": " + row.label;
    SCOPED_TRACE(name);
    listed.insert(name);
    EXPECT_EQ(passed.count(name) == 1, GenerationMarks(row.part));
    EXPECT_EQ(linked.count(name) == 1, GenerationMarks(row.part)) << "in the list of profiling points";
  }
  // Nothing labelled is passed beyond the table (the older generations' other parts included).
  for (const std::string& name : passed)
  {
    EXPECT_EQ(listed.count(name), 1u) << name << " is passed but not in the table";
  }
}

TEST_F(Generation, PlainPolygonsAreAppendedAfterTheNgonsInSourceOrder)
{
  // The reference appends the plain polygons in one block, the older generations one at a time with
  // the check that each new polygon's number is the count of the mesh-to-object corner table: both
  // give the same mesh polygons, tables and corner values, and the check holds.
  struct Row
  {
    const char* name;
    std::function<HostPtr<PolygonObject>()> make;
    Int32 ngons; // mesh polygons made from n-gon records, before the plain ones
    Int32 plain; // the object's first polygons, which no n-gon takes
  };
  const Row rows[] = {
    {"quads only", [] { return MakeQuadStrip(3); }, 0, 3},
    {"an n-gon record before the quads",
     [] {
       HostPtr<PolygonObject> object = MakeQuadStrip(3);
       AddOutlineNgon(object.get(), {{0, 1, 3, 5, 7, 6, 4, 2}});
       return object;
     },
     1, 3},
    {"a triangle and a quad",
     [] {
       return MakePolygonObject({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {2, 0, 0}},
                                {CPolygon{0, 1, 2, 2}, CPolygon{1, 4, 2, 3}});
     },
     0, 2},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    HostPtr<BaseDocument> doc = MakeDocument();
    HostPtr<PolygonObject> object = row.make();
    ASSERT_NE(AddUVWTag(object.get(), [](Int32 polygon, Int32 corner, Int32) { return Vector(polygon, corner, 0); }),
              nullptr);
    CaptureDiagnostics diagnostics;
    Result<PolyMeshState*> state = GetPolyMeshState(doc.get(), object.get(), true, true, SYNCFLAGS::SYNCFLAGS_ALL);
    ASSERT_TRUE(state.IsOk()) << state.GetError().ToString();
    EXPECT_FALSE(diagnostics.Contains("Assertion failed")) << diagnostics.Lines().front();
    PolyMeshState* made = *state;
    const MeshObjectInterface& mesh = *made->_object;
    const MeshTranslation& t = made->_translation;
    ASSERT_EQ(mesh.GetPolygonCount(), row.ngons + row.plain);
    ASSERT_EQ(made->_mapSyncInfo.GetCount(), 1);
    const MeshMap* uvs = mesh.GetMeshMap(made->_mapSyncInfo[0]->meshMapIndex);
    ASSERT_NE(uvs, nullptr);
    for (Int32 q = 0; q < row.plain; ++q)
    {
      SCOPED_TRACE("source polygon " + std::to_string(q));
      const CPolygon source = object->GetPolygonR()[q];
      const MeshValue m = t._polygonTranslate[q];
      EXPECT_EQ(m, MeshValue(row.ngons + q));
      const Int slot = t._polygonListStart[m];
      EXPECT_EQ(t._polygonList[slot], UInt32(q));
      EXPECT_EQ(t._polygonSlot[q], Int32(slot));
      const MeshPolygon& polygon = *mesh.GetPolygon(m);
      const MeshValue expected[4] = {MeshValue(source.a), MeshValue(source.b), MeshValue(source.c),
                                     source.c == source.d ? MeshConstant::INVALID : MeshValue(source.d)};
      for (Int32 j = 0; j < 4; ++j)
      {
        EXPECT_EQ(polygon[j], expected[j]) << "corner " << j;
        if (expected[j] == MeshConstant::INVALID)
          continue;
        const Float32* uv = static_cast<const Float32*>(uvs->GetValueAtPolygon(expected[j], m));
        ASSERT_NE(uv, nullptr) << "corner " << j;
        EXPECT_EQ(uv[0], Float32(q)) << "corner " << j;
        EXPECT_EQ(uv[1], Float32(j)) << "corner " << j;
      }
    }
    ASSERT_TRUE(ReleasePolyMeshState(made, true).IsOk());
  }
}
