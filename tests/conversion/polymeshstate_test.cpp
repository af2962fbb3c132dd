/*
 * These tests cover PolyMeshState and its helpers: what a new state and new sync records hold, how
 * allocation failures are reported, how SetSource relinks records to another object's tags by
 * position, what Reset clears and what it keeps, and what the two set-up functions build.
 * TaggedObject and AddRecords make a polygon object with numbered tags and append matching map and
 * selection records to a state, so each test can check which tag a record's link points at
 * afterwards. Most tests call Init before SetSource; one test shows that SetSource does nothing
 * without Init. The SetUpFunctions fixture frees the polygon object that the set-up functions hand
 * back.
 */
#include <gtest/gtest.h>

#include "conversion_fixture.h"
#include "redov/core/alloc.h"
#include "redov/core/profiling.h"
#include "utils/conversion.h"

using namespace redov;
using namespace conversiontest;

namespace
{

// A polygon object with count plain tags of types 1000 + i, freed with the fixture.
class TaggedObject
{
public:
  explicit TaggedObject(Int32 count) : object(PolygonObject::Alloc(0, 0))
  {
    // Tag types 1000, 1001, … make each tag distinct, so a relink can be checked by pointer.
    for (Int32 i = 0; i < count; ++i)
      AppendTag(*object, 1000 + i);
  }
  ~TaggedObject()
  {
    BaseObject* doomed = object;
    BaseObject::Free(doomed);
  }
  // Tag number position of the tag list.
  BaseTag* Tag(Int32 position) const
  {
    BaseTag* tag = object->GetFirstTag();
    // A list shorter than position ends the walk early and gives nullptr, e.g. Tag(1) on a one-tag
    // object.
    for (Int32 i = 0; i < position && tag; ++i)
      tag = tag->GetNext();
    return tag;
  }

  // Owned by this wrapper and freed in the destructor; tests borrow it as a SetSource target.
  PolygonObject* object;
};

// Appends to state a map record with tagIndex pointing at tag, and a selection record likewise.
void AddRecords(PolyMeshState& state, Int32 tagIndex, BaseTag* tag)
{
  MapSyncInfo* map = AllocMapSyncInfo();
  // A fatal assertion here returns only from AddRecords, not from the calling test, which then
  // goes on with fewer records.
  ASSERT_NE(map, nullptr);
  ASSERT_TRUE(map->Set(0, tag, tagIndex, tag->GetType(), 0).IsOk());
  ASSERT_TRUE(state._mapSyncInfo.Append(map).IsOk());
  SelSyncInfo* selection = AllocSelSyncInfo();
  ASSERT_NE(selection, nullptr);
  selection->tagIndex = tagIndex;
  SetSyncInfoLink(*selection, tag);
  ASSERT_TRUE(state._selSyncInfo.Append(selection).IsOk());
}

} // namespace

TEST(PolyMeshState, NewStateIsEmpty)
{
  Result<PolyMeshState*> made = NewPolyMeshState();
  ASSERT_TRUE(made.IsOk());
  PolyMeshState* state = *made;
  EXPECT_EQ(state->_dataDirtyCount, -1);
  EXPECT_EQ(state->_selectDirtyCount, -1);
  EXPECT_TRUE(state->_object.IsNull());
  EXPECT_EQ(state->_key, 0u);
  EXPECT_EQ(state->_flags, SYNCFLAGS::NONE);
  // _source is allocated even though GetSource gives null: the link object exists but points at
  // nothing yet.
  EXPECT_EQ(state->GetSource(), nullptr);
  EXPECT_NE(state->_source, nullptr);
  EXPECT_TRUE(state->_mapSyncInfo.IsEmpty());
  EXPECT_EQ(state->_translation._pointCount, 0);
  // Asking for the mesh of a new state succeeds and yields a null reference rather than an error.
  EXPECT_TRUE(state->GetMeshObject().IsOk());
  EXPECT_TRUE(state->GetMeshObject()->IsNull());
  // DeletePolyMeshState takes the pointer by reference and nulls it, which the next line checks.
  DeletePolyMeshState(state);
  EXPECT_EQ(state, nullptr);
}

TEST(PolyMeshState, ConstructionWithoutMemoryFails)
{
  for (Int nth = 1; nth <= 2; ++nth)
  {
    // nth picks which allocation AllocFailureScope fails; failing either the first or the second
    // must surface as OUT_OF_MEMORY.
    AllocFailureScope failure(nth);
    const Result<PolyMeshState*> made = NewPolyMeshState();
    ASSERT_TRUE(made.IsError()) << nth;
    EXPECT_TRUE(made.GetError().Is(ERROR_TYPE::OUT_OF_MEMORY));
  }
}

TEST(PolyMeshState, RecordsWithoutMemoryAreNull)
{
  for (Int nth = 1; nth <= 2; ++nth)
  {
    {
      AllocFailureScope failure(nth);
      // The record allocators report failure by returning nullptr, not through a Result.
      EXPECT_EQ(AllocMapSyncInfo(), nullptr) << nth;
    }
    {
      AllocFailureScope failure(nth);
      EXPECT_EQ(AllocSelSyncInfo(), nullptr) << nth;
    }
  }
}

TEST(PolyMeshState, RecordDefaults)
{
  MapSyncInfo* map = AllocMapSyncInfo();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->meshMapIndex, -1);
  // Even a fresh record has a tagLink object, so tagLink->GetLink() can be called without a null
  // check.
  EXPECT_NE(map->tagLink, nullptr);
  EXPECT_EQ(map->tagIndex, -1);
  EXPECT_EQ(map->tagType, 0);
  EXPECT_EQ(map->index, -1);
  EXPECT_EQ(map->morphNodeIndex, -1);
  EXPECT_EQ(map->morphDataType, 0);
  EXPECT_EQ(map->dataIndex, -1);
  EXPECT_EQ(map->dataSubIndex, -1);
  // FreeSyncInfo also nulls the caller's pointer.
  FreeSyncInfo(map);
  EXPECT_EQ(map, nullptr);
  SelSyncInfo* selection = AllocSelSyncInfo();
  ASSERT_NE(selection, nullptr);
  EXPECT_EQ(selection->selectionIndex, 0);
  EXPECT_EQ(selection->tagIndex, -1);
  EXPECT_EQ(selection->tagType, 0);
  FreeSyncInfo(selection);
}

TEST(PolyMeshState, MorphRecordKeepsItsTagIndex)
{
  TaggedObject tagged(1);
  MapSyncInfo* map = AllocMapSyncInfo();
  ASSERT_NE(map, nullptr);
  // Traced: 3 becomes meshMapIndex, 1 index, 2 morphNodeIndex, 4 morphDataType, 5 dataIndex, 6
  // dataSubIndex; tagIndex stays -1.
  ASSERT_TRUE(map->SetMorph(3, tagged.Tag(0), Tposemorph, 1, 2, 4, 5, 6).IsOk());
  EXPECT_EQ(map->meshMapIndex, 3);
  EXPECT_EQ(map->tagIndex, -1);
  EXPECT_EQ(map->tagType, Tposemorph);
  EXPECT_EQ(map->index, 1);
  EXPECT_EQ(map->morphNodeIndex, 2);
  EXPECT_EQ(map->morphDataType, 4);
  EXPECT_EQ(map->dataIndex, 5);
  EXPECT_EQ(map->dataSubIndex, 6);
  EXPECT_EQ(map->tagLink->GetLink(), tagged.Tag(0));
  FreeSyncInfo(map);
}

// SetSource relinks records by tag index: the states' records all start at tag 1 of the first
// object (a morph record and a damaged record with a negative tag index at tag 0 stay there).
TEST(PolyMeshState, SetSourceRelinksByTagPosition)
{
  TaggedObject first(3);
  TaggedObject many(3);
  TaggedObject few(1);
  struct Case
  {
    const char* name;
    PolygonObject* target;
    BaseTag* expectedTag; // where the indexed records point afterwards
    PolygonObject* expectedSource;
  };
  const Case cases[] = {
    {"same object: no relink", first.object, first.Tag(1), first.object},
    {"other object: its tag 1", many.object, many.Tag(1), many.object},
    {"fewer tags: links kept", few.object, first.Tag(1), few.object},
    {"null: source cleared, records kept", nullptr, first.Tag(1), nullptr},
  };
  for (const Case& c : cases)
  {
    // Each case uses a fresh state, so records and links from an earlier case cannot leak in.
    PolyMeshState state;
    ASSERT_TRUE(state.Init().IsOk());
    ASSERT_TRUE(state.SetSource(first.object).IsOk());
    AddRecords(state, 1, first.Tag(1));
    MapSyncInfo* morph = AllocMapSyncInfo();
    ASSERT_TRUE(morph->SetMorph(2, first.Tag(0), Tposemorph, 0, 0, 1, 0, 0).IsOk());
    ASSERT_TRUE(state._mapSyncInfo.Append(morph).IsOk());
    MapSyncInfo* damaged = AllocMapSyncInfo();
    ASSERT_TRUE(damaged->Set(3, first.Tag(0), -3, Tuvw, 0).IsOk());
    ASSERT_TRUE(state._mapSyncInfo.Append(damaged).IsOk());
    // Record 0 keeps tagIndex 1 but links to Tag(2); if SetSource relinked on the same object, the
    // link would move back to Tag(1).
    if (c.target == first.object)
      SetSyncInfoLink(*state._mapSyncInfo[0], first.Tag(2)); // must survive: the link is not touched

    ASSERT_TRUE(state.SetSource(c.target).IsOk());

    EXPECT_EQ(state.GetSource(), c.expectedSource) << c.name;
    // In the "few" case the target has only one tag, so tagIndex 1 has no match and the links stay
    // on first.Tag(1); the null case keeps them too.
    const BaseTag* expectedMapTag = c.target == first.object ? first.Tag(2) : c.expectedTag;
    EXPECT_EQ(state._mapSyncInfo[0]->tagLink->GetLink(), expectedMapTag) << c.name;
    EXPECT_EQ(state._selSyncInfo[0]->tagLink->GetLink(), c.expectedTag) << c.name;
    // The morph record (tagIndex -1) and the damaged record (tagIndex -3) still point at
    // first.Tag(0) in every case.
    EXPECT_EQ(state._mapSyncInfo[1]->tagLink->GetLink(), first.Tag(0)) << c.name;
    EXPECT_EQ(state._mapSyncInfo[2]->tagLink->GetLink(), first.Tag(0)) << c.name;
  }
}

TEST(PolyMeshState, SetSourceWithoutLinkDoesNothing)
{
  TaggedObject tagged(1);
  PolyMeshState state;
  // Without Init there is no link to store into, yet SetSource still reports success.
  EXPECT_TRUE(state.SetSource(tagged.object).IsOk());
  EXPECT_EQ(state.GetSource(), nullptr);
}

TEST(PolyMeshState, SourceGoneWithItsObject)
{
  PolyMeshState state;
  ASSERT_TRUE(state.Init().IsOk());
  {
    TaggedObject tagged(0);
    ASSERT_TRUE(state.SetSource(tagged.object).IsOk());
    EXPECT_EQ(state.GetSource(), tagged.object);
  }
  // Freeing the object clears the source link, so GetSource never returns the freed pointer.
  EXPECT_EQ(state.GetSource(), nullptr);
}

TEST(PolyMeshState, ResetTwiceKeepsMeshKeyAndTables)
{
  ConversionFixture fixture(QuadShape(), SYNCFLAGS::SYNCFLAGS_ALL);
  PolyMeshState& state = fixture.state;
  // Values Reset must leave alone: the key and the dirty count.
  state._key = 42;
  state._dataDirtyCount = 7;
  AddRecords(state, 0, AppendTag(*fixture.object, Tpointselection));
  // A second round shows that Reset on a state that has already been reset gives the same result.
  for (Int round = 0; round < 2; ++round)
  {
    state.Reset();
    EXPECT_TRUE(state._mapSyncInfo.IsEmpty());
    EXPECT_TRUE(state._selSyncInfo.IsEmpty());
    EXPECT_EQ(state.GetSource(), nullptr);
    ASSERT_FALSE(state._object.IsNull());
    EXPECT_EQ(state._object.Get(), fixture.mesh.Get());
    // The mesh reference survives, but its vertices and mesh maps are cleared.
    EXPECT_EQ(fixture.mesh->GetVertexCount(), 0);
    EXPECT_EQ(fixture.mesh->GetMeshMapCount(), 0);
    EXPECT_EQ(state._key, 42u);
    EXPECT_EQ(state._dataDirtyCount, 7);
    EXPECT_EQ(state._flags, SYNCFLAGS::SYNCFLAGS_ALL);
    // The translation tables survive Reset: the quad's point count is still 4.
    EXPECT_EQ(state._translation._pointCount, 4);
  }
}

TEST(PolyMeshState, ResetAndSetUpPassTheirProfilingPoints)
{
  std::vector<std::string> passes;
  const ProfilingRecorder previous =
    SetProfilingRecorder([&passes](const ProfilingPoint& point, std::string_view text) {
      // EXIT points are skipped, so the list holds only entries and labelled steps, in call order.
      if (point.GetKind() != PROFILING_POINT_KIND::EXIT)
        passes.push_back(std::string(point.GetFunction()) + ":" + point.GetLabel() + std::string(text));
    });
  {
    PolyMeshState state;
    BaseObject* object = nullptr;
    MeshObjectRef mesh = *MeshObjectRef::Create();
    EXPECT_TRUE(state.Init().IsOk());
    EXPECT_TRUE(InitPolyMeshStateSimple(&state, object, mesh, 7).IsOk());
    state.Reset();
    // InitPolyMeshStateSimple stored a new polygon object in object; freeing it is the caller's
    // job.
    BaseObject::Free(object);
  }
  // The recorder is restored before any assertion can return early, so it never outlives the
  // passes vector it captures.
  SetProfilingRecorder(previous);
  const std::vector<std::string> expected{"InitPolyMeshStateSimple:objectId: 7",
                                          "PolyMeshState::Reset:",
                                          "PolyMeshState::Reset:_mapSyncInfo.Reset()",
                                          "PolyMeshState::Reset:_selSyncInfo.Reset()",
                                          "PolyMeshState::Reset:_source->SetLink(nullptr)",
                                          "PolyMeshState::Reset:_object->Reset()"};
  // Only the first entries are compared; passes recorded later, for example while the state is
  // destroyed, are allowed.
  ASSERT_GE(passes.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(passes.begin(), passes.begin() + expected.size()), expected);
}

TEST(PolyMeshState, DestructionReleasesTheMesh)
{
  MeshObjectRef mesh = *MeshObjectRef::Create();
  {
    PolyMeshState state;
    ASSERT_TRUE(state.Init().IsOk());
    state._object = mesh;
    // The state's copy of the reference raises the count from 1 to 2; destroying the state must
    // bring it back to 1.
    EXPECT_EQ(mesh.GetReferenceCount(), 2);
  }
  EXPECT_EQ(mesh.GetReferenceCount(), 1);
}

// The two set-up functions: a new object with a UVW tag as source and one record for mesh map 1.
class SetUpFunctions : public testing::Test
{
protected:
  void TearDown() override { BaseObject::Free(object); }

  // Checks what both functions leave behind.
  void ExpectPrepared() const
  {
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetType(), Opolygon);
    EXPECT_EQ(object->GetName(), "");
    EXPECT_EQ(state.GetSource(), object);
    ASSERT_EQ(state._mapSyncInfo.GetCount(), 1);
    const MapSyncInfo& record = *state._mapSyncInfo[0];
    EXPECT_EQ(record.meshMapIndex, 1);
    EXPECT_EQ(record.tagIndex, 1);
    EXPECT_EQ(record.tagType, Tuvw);
    EXPECT_EQ(record.index, 0);
    EXPECT_EQ(record.tagLink->GetLink(), object->GetTag(Tuvw));
  }

  PolyMeshState state;
  BaseObject* object = nullptr;
};

// The state is left uninitialised here: the set-up gives it its source link.
TEST_F(SetUpFunctions, SimpleTakesTheCallersMesh)
{
  MeshObjectRef mesh = *MeshObjectRef::Create();
  // The state gets no Init call; the simple set-up supplies the source link itself.
  ASSERT_TRUE(InitPolyMeshStateSimple(&state, object, mesh, 1000).IsOk());
  ExpectPrepared();
  EXPECT_EQ(state._object.Get(), mesh.Get());
}

TEST_F(SetUpFunctions, FullMakesAMeshWithPositionsAndUVs)
{
  ASSERT_TRUE(state.Init().IsOk());
  MeshMap* positions = nullptr;
  MeshMap* uvs = nullptr;
  // positions and uvs are out parameters that receive mesh maps 0 and 1 of the mesh the call
  // creates.
  ASSERT_TRUE(InitPolyMeshState(&state, object, 1000, positions, uvs).IsOk());
  ExpectPrepared();
  ASSERT_FALSE(state._object.IsNull());
  ASSERT_EQ(state._object->GetMeshMapCount(), 2);
  EXPECT_EQ(positions, state._object->GetMeshMap(0));
  EXPECT_EQ(uvs, state._object->GetMeshMap(1));
  EXPECT_EQ(uvs->GetClass()->GetClassId(), Id(MESHMAPCLASS_UV));
}

TEST_F(SetUpFunctions, NullStateFails)
{
  MeshObjectRef mesh;
  MeshMap* positions = nullptr;
  MeshMap* uvs = nullptr;
  const Result<void> simple = InitPolyMeshStateSimple(nullptr, object, mesh, 1);
  const Result<void> full = InitPolyMeshState(nullptr, object, 1, positions, uvs);
  ASSERT_TRUE(simple.IsError());
  ASSERT_TRUE(full.IsError());
  EXPECT_EQ(simple.GetError().GetMessage(), "InitPolyMeshStateSimple: invalid PolyMeshState");
  EXPECT_EQ(full.GetError().GetMessage(), "InitPolyMeshState: invalid PolyMeshState");
  EXPECT_EQ(full.GetError().GetType(), ERROR_TYPE::ILLEGAL_ARGUMENT);
  // With a null state, both calls fail before creating anything, so object stays null.
  EXPECT_EQ(object, nullptr);
}

TEST_F(SetUpFunctions, ObjectWithoutMemoryFails)
{
  ASSERT_TRUE(state.Init().IsOk());
  MeshObjectRef mesh;
  // The first allocation that fails is the new polygon object's; the error names
  // NewPolygonUVWObject and object stays null.
  AllocFailureScope failure(1, true);
  const Result<void> result = InitPolyMeshStateSimple(&state, object, mesh, 1);
  ASSERT_TRUE(result.IsError());
  EXPECT_TRUE(result.GetError().Is(ERROR_TYPE::OUT_OF_MEMORY));
  EXPECT_EQ(result.GetError().GetMessage(), "InitPolyMeshStateSimple: call to NewPolygonUVWObject failed");
  EXPECT_EQ(object, nullptr);
}

TEST(NewPolygonUVWObject, HasItsCountsNameAndOneUVWElementPerPolygon)
{
  PolygonObject* object = NewPolygonUVWObject("shell", 5, 3);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetName(), "shell");
  EXPECT_EQ(object->GetPointCount(), 5);
  EXPECT_EQ(object->GetPolygonCount(), 3);
  ASSERT_NE(object->GetTag(Tuvw), nullptr);
  // One UVW element per polygon: 3 polygons give 3 elements, whatever the point count.
  EXPECT_EQ(object->GetTag(Tuvw)->GetElementCount(), 3);
  BaseObject* doomed = object;
  BaseObject::Free(doomed);
}
