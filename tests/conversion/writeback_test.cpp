// Writing a state's mesh back by its change flags, dirty counts, undo entries and release.
#include <gtest/gtest.h>

#include "conversion_fixture.h"
#include "support/host/hostfixtures.h"
#include "support/state_cache_fixture.h"
#include "utils/meshobject_sync.h"

using namespace redov;
using namespace conversiontest;
using testsupport::HostPtr;
using testsupport::MakeDocument;
using testsupport::MakePolygonObject;
using testsupport::MakeQuadStrip;

namespace
{

constexpr SYNCFLAGS kAll = SYNCFLAGS::SYNCFLAGS_ALL;
constexpr SYNCFLAGS kImmediate = SYNCFLAGS::SYNCFLAGS_ALL | SYNCFLAGS::STATE_IMMEDIATE;

// The state of object made without conversion (cached or, with kImmediate, free-standing), with a
// new empty mesh whose change flags are flags.
PolyMeshState* StateWithFlags(PolygonObject* object, SYNCFLAGS syncFlags, MESHCHANGEFLAGS flags)
{
  Result<PolyMeshState*> state = GetPolyMeshState(nullptr, object, true, false, syncFlags);
  EXPECT_TRUE(state.IsOk());
  if (state.IsError())
    return nullptr;
  Result<MeshObjectRef> mesh = MeshObjectRef::Create();
  EXPECT_TRUE(mesh.IsOk());
  (*state)->_object = *mesh;
  (*state)->_object->SetChangeFlags(flags);
  return *state;
}

class WriteBack : public testsupport::EmptyStateCacheTest
{
};

} // namespace

TEST_F(WriteBack, ChangeFlagsChooseWhatIsWritten)
{
  // A changed geometry takes the full conversion alone, which writes the selections too: the object
  // is marked dirty with DATA only (once by its update message, once by the write-back).
  struct Row
  {
    const char* name;
    MESHCHANGEFLAGS flags;
    bool withMaps;
    bool writes;     // the mesh's selections reach the object and the dirty counts are recorded
    bool geometry;   // the mesh's points reach the object
    UInt32 dataMarks;
    UInt32 selectMarks;
  };
  const MESHCHANGEFLAGS both = MESHCHANGEFLAGS::GEOMETRY | MESHCHANGEFLAGS::SELECTION;
  const Row rows[] = {{"nothing changed", MESHCHANGEFLAGS::NONE, true, false, false, 0, 0},
                      {"selection changed", MESHCHANGEFLAGS::SELECTION, true, true, false, 1, 1},
                      {"selection changed, no maps", MESHCHANGEFLAGS::SELECTION, false, false, false, 0, 0},
                      {"geometry changed", MESHCHANGEFLAGS::GEOMETRY, true, true, true, 2, 0},
                      {"geometry and selection changed", both, true, true, true, 2, 0}};
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    ConversionFixture fixture(StripShape(), kAll);
    ClearObjectSets(*fixture.object);
    if (!row.withMaps)
    {
      Result<MeshObjectRef> bare = MeshObjectRef::Create();
      ASSERT_TRUE(bare.IsOk());
      fixture.state._object = *bare;
    }
    MeshObjectRef mesh = fixture.state._object;
    if (mesh->GetPolygonSelectionCount() > 0)
    {
      ASSERT_TRUE(mesh->GetPolygonSelection(0)->Select(1).IsOk());
    }
    const Vector moved(7, 8, 9);
    if (row.withMaps)
    {
      ASSERT_TRUE(mesh->SetVertexPosition(5, moved).IsOk());
    }
    mesh->SetChangeFlags(row.flags);
    const Vector before = fixture.object->GetPointR()[5];
    const UInt32 data = fixture.object->GetDirty(DIRTYFLAGS::DATA);
    const UInt32 select = fixture.object->GetDirty(DIRTYFLAGS::SELECT);

    ASSERT_TRUE(SyncPolyMeshState(nullptr, nullptr, &fixture.state, false).IsOk());

    EXPECT_EQ(SelectedIndices(*fixture.object->GetPolygonS()),
              row.writes ? std::vector<Int32>{1} : std::vector<Int32>{});
    EXPECT_EQ(fixture.object->GetPointR()[5], row.geometry ? moved : before);
    EXPECT_EQ(fixture.object->GetDirty(DIRTYFLAGS::DATA), data + row.dataMarks);
    EXPECT_EQ(fixture.object->GetDirty(DIRTYFLAGS::SELECT), select + row.selectMarks);
    EXPECT_EQ(fixture.state._dataDirtyCount, row.writes ? static_cast<Int32>(data + row.dataMarks) : -1);
    EXPECT_EQ(fixture.state._selectDirtyCount, row.writes ? static_cast<Int32>(select + row.selectMarks) : -1);
    EXPECT_EQ(mesh->GetChangeFlags(), MESHCHANGEFLAGS::NONE);
  }
  EXPECT_TRUE(SyncPolyMeshState(nullptr, nullptr, nullptr, true).IsOk());
}

TEST_F(WriteBack, ReleaseFollowsTheSource)
{
  // A plain polygon object: released; a derived type: kept; no source any more: released too.
  HostPtr<PolygonObject> plain = MakeQuadStrip(1);
  PolyMeshState* state = StateWithFlags(plain.get(), kAll, MESHCHANGEFLAGS::NONE);
  ASSERT_TRUE(SyncPolyMeshState(nullptr, nullptr, state, true).IsOk());
  EXPECT_EQ(GetPolyMeshStateCacheCount(), 0);

  HostPtr<PolygonObject> derived =
    MakePolygonObject({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {CPolygon{0, 1, 2, 2}}, Opolygonderived);
  state = StateWithFlags(derived.get(), kAll, MESHCHANGEFLAGS::NONE);
  ASSERT_TRUE(SyncPolyMeshState(nullptr, nullptr, state, true).IsOk());
  EXPECT_EQ(GetPolyMeshStateCacheCount(), 1);
  ASSERT_TRUE(ReleasePolyMeshState(state, true).IsOk());

  HostPtr<PolygonObject> gone = MakeQuadStrip(1);
  state = StateWithFlags(gone.get(), kAll, MESHCHANGEFLAGS::SELECTION);
  gone.reset();
  ASSERT_TRUE(SyncPolyMeshState(nullptr, nullptr, state, true).IsOk());
  EXPECT_EQ(GetPolyMeshStateCacheCount(), 0);
}

TEST_F(WriteBack, SeveralStatesGetUndoFirstAndImmediateOnesGo)
{
  HostPtr<BaseDocument> doc = MakeDocument();
  HostPtr<PolygonObject> a = MakeQuadStrip(1);
  HostPtr<PolygonObject> b = MakeQuadStrip(1);
  HostPtr<PolygonObject> c = MakeQuadStrip(1);
  HostPtr<PolygonObject> d = MakeQuadStrip(1);
  BaseArray<PolyMeshState*> states;
  ASSERT_TRUE(states.Append(StateWithFlags(a.get(), kAll, MESHCHANGEFLAGS::SELECTION)).IsOk());
  ASSERT_TRUE(states.Append(StateWithFlags(b.get(), kImmediate, MESHCHANGEFLAGS::SELECTION)).IsOk());
  ASSERT_TRUE(states.Append(nullptr).IsOk());
  ASSERT_TRUE(states.Append(StateWithFlags(c.get(), kAll, MESHCHANGEFLAGS::NONE)).IsOk());
  ASSERT_TRUE(
    states.Append(StateWithFlags(d.get(), kAll, MESHCHANGEFLAGS::GEOMETRY | MESHCHANGEFLAGS::SELECTION)).IsOk());

  // A refused undo entry ends the call before anything is written.
  doc->SetUndoFailAt(1);
  Result<void> refused = SyncPolyMeshStates(doc.get(), states, kAll);
  ASSERT_TRUE(refused.IsError());
  EXPECT_EQ(refused.GetError().GetMessage(), "SyncPolyMeshStates: call to AddUndo failed");
  EXPECT_EQ(states[0]->_dataDirtyCount, -1);
  EXPECT_TRUE(states[0]->_object->IsSelectionChanged());
  doc->SetUndoFailAt(0);

  // One undo entry per cached state that changed, in array order: the selections alone for a, the
  // whole object for d, whose geometry changed too; the free-standing one gets none.
  const UInt32 dData = d->GetDirty(DIRTYFLAGS::DATA);
  ASSERT_TRUE(SyncPolyMeshStates(doc.get(), states, kAll).IsOk());
  ASSERT_EQ(doc->GetUndoCount(), 2);
  EXPECT_EQ(doc->GetUndoType(0), UNDOTYPE::CHANGE_SELECTION);
  EXPECT_EQ(doc->GetUndoNode(0), a.get());
  EXPECT_EQ(doc->GetUndoType(1), UNDOTYPE::CHANGE_NOCHILDREN);
  EXPECT_EQ(doc->GetUndoNode(1), d.get());
  EXPECT_EQ(d->GetDirty(DIRTYFLAGS::DATA), dData + 1);
  EXPECT_EQ(states[4]->_dataDirtyCount, static_cast<Int32>(dData + 1));
  EXPECT_EQ(states.GetCount(), 5);
  EXPECT_EQ(GetPolyMeshStateCacheCount(), 3);

  // With STATE_IMMEDIATE every state of a polygon object is written without undo and released.
  ASSERT_TRUE(SyncPolyMeshStates(doc.get(), states, SYNCFLAGS::STATE_IMMEDIATE).IsOk());
  EXPECT_EQ(doc->GetUndoCount(), 2);
  ASSERT_EQ(states.GetCount(), 1);
  EXPECT_EQ(states[0], nullptr);
  EXPECT_EQ(GetPolyMeshStateCacheCount(), 0);
}

TEST_F(WriteBack, ReleasingSeveralStatesKeepsTheOthers)
{
  HostPtr<PolygonObject> a = MakeQuadStrip(1);
  HostPtr<PolygonObject> gone = MakeQuadStrip(1);
  BaseArray<PolyMeshState*> states;
  ASSERT_TRUE(states.Append(StateWithFlags(a.get(), kAll, MESHCHANGEFLAGS::NONE)).IsOk());
  ASSERT_TRUE(states.Append(nullptr).IsOk());
  ASSERT_TRUE(states.Append(StateWithFlags(gone.get(), kImmediate, MESHCHANGEFLAGS::NONE)).IsOk());
  gone.reset();
  ASSERT_TRUE(ReleasePolyMeshStates(states).IsOk());
  ASSERT_EQ(states.GetCount(), 2);
  EXPECT_EQ(states[0], nullptr);
  EXPECT_EQ(GetPolyMeshStateCacheCount(), 0);
  ASSERT_TRUE(ReleasePolyMeshState(states[1], true).IsOk());
}
