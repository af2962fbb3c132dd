// The conversion-state cache: keys, lookup, collisions, moving and relinking, and release.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "conversion_fixture.h"
#include "redov/core/alloc.h"
#include "redov/core/parallelfor.h"
#include "support/diagnostics.h"
#include "support/host/hostfixtures.h"
#include "support/host/tagfixtures.h"
#include "support/mesh_builder.h"
#include "support/state_cache_fixture.h"
#include "utils/meshobject_sync.h"

using namespace redov;
using namespace conversiontest;
using testsupport::CaptureDiagnostics;
using testsupport::HostPtr;
using testsupport::MakePolygonObject;
using testsupport::MakeQuadStrip;

namespace
{

// kAll is the flag set for a cached lookup. Adding STATE_IMMEDIATE gives kImmediate, which these
// tests show makes GetPolyMeshState return a free-standing state: its key is 0 and the cache count
// stays unchanged.
constexpr SYNCFLAGS kAll = SYNCFLAGS::SYNCFLAGS_ALL;
constexpr SYNCFLAGS kImmediate = SYNCFLAGS::SYNCFLAGS_ALL | SYNCFLAGS::STATE_IMMEDIATE;

// Marker bytes 0..size-1 of value start + i.
std::vector<UChar> MarkerBytes(Int32 size, UChar start)
{
  // The static_cast wraps each byte at 256. For example, size 4 with start 0x21 gives 0x21, 0x22,
  // 0x23, 0x24. Size 0 gives an empty vector.
  std::vector<UChar> bytes(size);
  for (Int32 i = 0; i < size; ++i)
    bytes[i] = static_cast<UChar>(start + i);
  return bytes;
}

// Gives object a marker of size bytes, start + i each.
void SetMarker(BaseList2D& object, Int32 size, UChar start)
{
  const std::vector<UChar> bytes = MarkerBytes(size, start);
  object.SetMarker(bytes.data(), size);
}

// Bytes 8 and on of a marker, as far as they exist, zero-padded to a UInt64.
UInt64 ExpectedKey(const std::vector<UChar>& marker)
{
  // Bytes that the marker lacks stay zero, so a marker of 8 bytes or fewer always yields key 0.
  // Example: a nine-byte marker from 0x21 has byte 8 = 0x29, so the key holds 0x29 in its first
  // byte and zeros after it.
  UChar half[8] = {};
  for (size_t i = 8; i < marker.size() && i < 16; ++i)
    half[i - 8] = marker[i];
  UInt64 key = 0;
  // The copy uses the host's byte order, so this matches whatever the key function produces only
  // if that function also copies the bytes rather than composing them arithmetically.
  std::memcpy(&key, half, sizeof(key));
  return key;
}

// Two live objects with equal markers, so that their keys collide.
struct CollidingObjects
{
  // The two strips differ in size (one quad against two), so they are distinct objects with
  // distinct geometry. They carry the same 16-byte marker, so both map to the same key.
  explicit CollidingObjects(UChar start) : owner(MakeQuadStrip(1)), intruder(MakeQuadStrip(2))
  {
    SetMarker(*owner, 16, start);
    SetMarker(*intruder, 16, start);
  }
  HostPtr<PolygonObject> owner;
  HostPtr<PolygonObject> intruder;
};

// A mesh with one quad, a position map and the standard selections, for states filled by hand.
MeshObjectRef OneQuadMesh()
{
  testsupport::MeshBuilder builder;
  builder.Grid(1, 1).StandardSelections();
  Result<MeshObjectRef> mesh = builder.Build();
  // On failure the caller gets a null reference instead of aborting, so the test records the
  // failure and keeps running.
  EXPECT_TRUE(mesh.IsOk());
  return mesh.IsOk() ? *mesh : MeshObjectRef();
}

// The cached state of object, made without conversion; fails the test when it cannot be had.
PolyMeshState* CachedState(PolygonObject* object, SYNCFLAGS flags = kAll)
{
  // Every call in this test file passes null as the first argument. The third argument is create
  // and the fourth is convert, so this call creates the state but leaves its mesh empty.
  Result<PolyMeshState*> state = GetPolyMeshState(nullptr, object, true, false, flags);
  EXPECT_TRUE(state.IsOk()) << (state.IsError() ? state.GetError().ToString() : std::string());
  return state.IsOk() ? *state : nullptr;
}

// Every test starts and ends with an empty cache.
class StateCache : public testsupport::EmptyStateCacheTest
{
};

} // namespace

// Only a 16-byte marker passes the size assertion silently. Shorter markers still return an Ok key
// built from whatever bytes lie at index 8 and beyond. A null object is the only case here that
// returns an error.
TEST_F(StateCache, KeyIsTheMarkersSecondHalfAsFarAsItExists)
{
  struct Row
  {
    const char* name;
    Int32 size;
    bool asserts;
  };
  // By ExpectedKey, "twelve bytes" keys on bytes 8..11 (0x29..0x2C), "nine bytes" on 0x29 alone,
  // and the last three rows on 0.
  const Row rows[] = {{"regular", 16, false},   {"twelve bytes", 12, true}, {"nine bytes", 9, true},
                      {"eight bytes", 8, true}, {"four bytes", 4, true},    {"empty", 0, true}};
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    HostPtr<PolygonObject> object = MakeQuadStrip(1);
    SetMarker(*object, row.size, 0x21);
    CaptureDiagnostics diagnostics;
    Result<UInt64> key = GetPolyMeshStateKey(object.get());
    ASSERT_TRUE(key.IsOk());
    EXPECT_EQ(*key, ExpectedKey(MarkerBytes(row.size, 0x21)));
    // The diagnostics object is recreated for each row, so only the assertion raised by this row's
    // lookup is counted.
    EXPECT_EQ(diagnostics.Contains("Assertion failed: markerSize == 16"), row.asserts);
  }
  Result<UInt64> none = GetPolyMeshStateKey(nullptr);
  ASSERT_TRUE(none.IsError());
  EXPECT_TRUE(none.GetError().Is(ERROR_TYPE::ILLEGAL_ARGUMENT));
  EXPECT_EQ(none.GetError().GetMessage(), "GetPolyMeshStateKey: invalid argument");
}

// A lookup with create false returns Ok with a null pointer rather than an error, for both flag
// sets, and leaves the cache empty.
TEST_F(StateCache, CreateFalseFindsNothingAndMakesNothing)
{
  HostPtr<PolygonObject> object = MakeQuadStrip(1);
  for (const SYNCFLAGS flags : {kAll, kImmediate})
  {
    Result<PolyMeshState*> none = GetPolyMeshState(nullptr, object.get(), false, true, flags);
    ASSERT_TRUE(none.IsOk());
    EXPECT_EQ(*none, nullptr);
  }
  EXPECT_EQ(GetPolyMeshStateCacheCount(), 0);
  // Free-standing lookups never answer a cached state.
  PolyMeshState* cached = CachedState(object.get());
  // This lookup runs while a cached state for the same object exists. With STATE_IMMEDIATE and
  // create false it still returns null, so immediate lookups never consult the cache.
  Result<PolyMeshState*> immediate = GetPolyMeshState(nullptr, object.get(), false, true, kImmediate);
  ASSERT_TRUE(immediate.IsOk());
  EXPECT_EQ(*immediate, nullptr);
  ASSERT_TRUE(ReleasePolyMeshState(cached, true).IsOk());
}

// The second lookup passes different flags but finds the entry made by the first. The flags stored
// at creation are kept, not replaced.
TEST_F(StateCache, SameObjectTwiceGivesTheSameStateWithTheFirstFlags)
{
  HostPtr<PolygonObject> object = MakeQuadStrip(2);
  PolyMeshState* first = CachedState(object.get());
  ASSERT_NE(first, nullptr);
  PolyMeshState* second = CachedState(object.get(), SYNCFLAGS::SEL_ALL);
  EXPECT_EQ(second, first);
  EXPECT_EQ(second->_flags, kAll);
  EXPECT_EQ(second->GetSource(), object.get());
  EXPECT_EQ(GetPolyMeshStateCacheCount(), 1);
  // ReleasePolyMeshState takes the pointer by reference and nulls it, as the next line checks.
  ASSERT_TRUE(ReleasePolyMeshState(first, true).IsOk());
  EXPECT_EQ(first, nullptr);
}

// Each immediate lookup makes a new state, even for the same object. With convert, each state
// builds its own mesh; without it, the state's mesh stays null. Both values of dropMesh release
// and null the pointer.
TEST_F(StateCache, ImmediateStatesAreFreeStandingWithTheirOwnMeshes)
{
  for (const bool convert : {false, true})
  {
    SCOPED_TRACE(convert ? "converted" : "not converted");
    HostPtr<PolygonObject> object = MakeQuadStrip(1);
    Result<PolyMeshState*> a = GetPolyMeshState(nullptr, object.get(), true, convert, kImmediate);
    Result<PolyMeshState*> b = GetPolyMeshState(nullptr, object.get(), true, convert, kImmediate);
    ASSERT_TRUE(a.IsOk() && b.IsOk());
    PolyMeshState* first = *a;
    PolyMeshState* second = *b;
    EXPECT_NE(first, second);
    EXPECT_EQ(first->_key, 0u);
    EXPECT_EQ(first->GetSource(), object.get());
    EXPECT_EQ(first->_object.IsNull(), !convert);
    if (convert)
    {
      EXPECT_NE(first->_object.Get(), second->_object.Get());
    }
    EXPECT_EQ(GetPolyMeshStateCacheCount(), 0);
    ASSERT_TRUE(ReleasePolyMeshState(first, true).IsOk());
    ASSERT_TRUE(ReleasePolyMeshState(second, false).IsOk());
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second, nullptr);
  }
}

TEST_F(StateCache, WithoutConvertTheStateHasNoMesh)
{
  HostPtr<PolygonObject> object = MakeQuadStrip(1);
  PolyMeshState* state = CachedState(object.get());
  ASSERT_NE(state, nullptr);
  // Without conversion, GetMeshObject still returns Ok; the reference it yields is simply null.
  Result<MeshObjectRef&> mesh = state->GetMeshObject();
  ASSERT_TRUE(mesh.IsOk());
  EXPECT_TRUE(mesh->IsNull());
  ASSERT_TRUE(ReleasePolyMeshState(state, true).IsOk());
}

TEST_F(StateCache, NullObjectIsAnIllegalArgument)
{
  Result<PolyMeshState*> state = GetPolyMeshState(nullptr, nullptr, true, true, kAll);
  ASSERT_TRUE(state.IsError());
  EXPECT_TRUE(state.GetError().Is(ERROR_TYPE::ILLEGAL_ARGUMENT));
  EXPECT_EQ(state.GetError().GetMessage(), "GetPolyMeshState: invalid PolygonObject");
}

TEST_F(StateCache, KeyZeroStateIsCachedAndReleasedOnlyByItself)
{
  // An object whose marker's second half is zero gets a cached state under key 0; a free-standing
  // state (key 0 too) released meanwhile must not take it with it, and it is released itself.
  HostPtr<PolygonObject> object = MakeQuadStrip(1);
  std::vector<UChar> marker = MarkerBytes(16, 1);
  // Zeroing bytes 8..15 makes this object's key 0, the same key that free-standing states carry.
  std::fill(marker.begin() + 8, marker.end(), 0);
  object->SetMarker(marker.data(), 16);
  PolyMeshState* cached = CachedState(object.get());
  ASSERT_NE(cached, nullptr);
  EXPECT_EQ(cached->_key, 0u);
  EXPECT_EQ(GetPolyMeshStateCacheCount(), 1);

  HostPtr<PolygonObject> other = MakeQuadStrip(1);
  Result<PolyMeshState*> freeStanding = GetPolyMeshState(nullptr, other.get(), true, false, kImmediate);
  ASSERT_TRUE(freeStanding.IsOk());
  PolyMeshState* loose = *freeStanding;
  // Releasing a free-standing state does not evict the cached key-0 entry, so the count is still 1
  // afterwards.
  ASSERT_TRUE(ReleasePolyMeshState(loose, true).IsOk());
  EXPECT_EQ(GetPolyMeshStateCacheCount(), 1);

  // A plain lookup (create false) still finds the key-0 entry, so key 0 is not treated as meaning
  // "not cached".
  Result<PolyMeshState*> found = GetPolyMeshState(nullptr, object.get(), false, false, kAll);
  ASSERT_TRUE(found.IsOk());
  EXPECT_EQ(*found, cached);
  ASSERT_TRUE(ReleasePolyMeshState(cached, true).IsOk());
  EXPECT_EQ(GetPolyMeshStateCacheCount(), 0);
}

TEST_F(StateCache, ShortMarkersKeyTheirObjectsConsistently)
{
  HostPtr<PolygonObject> object = MakeQuadStrip(1);
  // A 12-byte marker from 0x40 keys on bytes 8..11, that is 0x48..0x4B. The size assertion fires,
  // but both lookups agree on the key and return the one state.
  SetMarker(*object, 12, 0x40);
  CaptureDiagnostics diagnostics;
  PolyMeshState* state = CachedState(object.get());
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->_key, ExpectedKey(MarkerBytes(12, 0x40)));
  EXPECT_EQ(CachedState(object.get()), state);
  EXPECT_TRUE(diagnostics.Contains("Assertion failed: markerSize == 16"));
  ASSERT_TRUE(ReleasePolyMeshState(state, true).IsOk());
}

TEST_F(StateCache, CollisionWithALiveObjectIsRefused)
{
  CollidingObjects colliding(7);
  PolygonObject* owner = colliding.owner.get();
  PolygonObject* intruder = colliding.intruder.get();
  PolyMeshState* state = CachedState(owner);
  ASSERT_NE(state, nullptr);
  {
    CaptureDiagnostics diagnostics;
    // The intruder's key matches a state whose source is still alive. The lookup returns
    // ILLEGAL_STATE and raises an assertion, rather than replacing or sharing the owner's state.
    Result<PolyMeshState*> refused = GetPolyMeshState(nullptr, intruder, true, false, kAll);
    ASSERT_TRUE(refused.IsError());
    EXPECT_TRUE(refused.GetError().Is(ERROR_TYPE::ILLEGAL_STATE));
    EXPECT_TRUE(diagnostics.Contains("Assertion failed"));
  }
  // The owner's state is untouched and still found.
  EXPECT_EQ(state->GetSource(), owner);
  EXPECT_EQ(CachedState(owner), state);
  ASSERT_TRUE(ReleasePolyMeshState(state, true).IsOk());
}

TEST_F(StateCache, StateOfAGoneObjectIsReplaced)
{
  HostPtr<PolygonObject> gone = MakeQuadStrip(1);
  HostPtr<PolygonObject> successor = MakeQuadStrip(1);
  SetMarker(*gone, 16, 9);
  SetMarker(*successor, 16, 9);
  ASSERT_NE(CachedState(gone.get()), nullptr);
  // Freeing the source leaves its cached state in place under the shared key, pointing at an
  // object that no longer exists.
  gone.reset();
  // The next lookup for that key sees the dead source and answers a state for successor with the
  // new SEL_ALL flags. Unlike a live collision, this is not an error, and the cache still holds
  // one entry.
  PolyMeshState* fresh = CachedState(successor.get(), SYNCFLAGS::SEL_ALL);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->GetSource(), successor.get());
  EXPECT_EQ(fresh->_flags, SYNCFLAGS::SEL_ALL);
  EXPECT_EQ(GetPolyMeshStateCacheCount(), 1);
  ASSERT_TRUE(ReleasePolyMeshState(fresh, true).IsOk());
}

TEST_F(StateCache, ChangingTheSourceMovesTheMesh)
{
  HostPtr<PolygonObject> from = MakeQuadStrip(1);
  HostPtr<PolygonObject> to = MakeQuadStrip(2);
  PolyMeshState* state = CachedState(from.get());
  // The state was made without conversion, so a mesh is attached by hand to give the move
  // something observable.
  state->_object = OneQuadMesh();
  const MeshObjectInterface* mesh = state->_object.Get();

  // The state's own object: the same state, still cached, with its mesh.
  Result<PolyMeshState*> same = ChangeSourceOnPolyMeshState(from.get(), state);
  ASSERT_TRUE(same.IsOk());
  EXPECT_EQ(*same, state);
  EXPECT_EQ(state->_object.Get(), mesh);

  // Another object: its state takes the mesh and the old state goes.
  Result<PolyMeshState*> moved = ChangeSourceOnPolyMeshState(to.get(), state);
  ASSERT_TRUE(moved.IsOk());
  PolyMeshState* target = *moved;
  EXPECT_EQ(target->_object.Get(), mesh);
  EXPECT_EQ(target->GetSource(), to.get());
  EXPECT_EQ(GetPolyMeshStateCacheCount(), 1);
  Result<PolyMeshState*> old = GetPolyMeshState(nullptr, from.get(), false, false, kAll);
  ASSERT_TRUE(old.IsOk());
  EXPECT_EQ(*old, nullptr);

  // A free-standing state stays with its owner, without its mesh.
  Result<PolyMeshState*> loose = GetPolyMeshState(nullptr, from.get(), true, false, kImmediate);
  ASSERT_TRUE(loose.IsOk());
  PolyMeshState* owned = *loose;
  owned->_object = OneQuadMesh();
  const MeshObjectInterface* ownedMesh = owned->_object.Get();
  Result<PolyMeshState*> taken = ChangeSourceOnPolyMeshState(to.get(), owned);
  ASSERT_TRUE(taken.IsOk());
  EXPECT_EQ(*taken, target);
  // The target's previous mesh is replaced by the moved one; the cache count does not change.
  EXPECT_EQ(target->_object.Get(), ownedMesh);
  EXPECT_TRUE(owned->_object.IsNull());
  EXPECT_EQ(GetPolyMeshStateCacheCount(), 1);
  ASSERT_TRUE(ReleasePolyMeshState(owned, true).IsOk());
  ASSERT_TRUE(ReleasePolyMeshState(target, true).IsOk());
}

TEST_F(StateCache, ChangingTheSourceRefusesBadArgumentsAndCollisions)
{
  HostPtr<PolygonObject> object = MakeQuadStrip(1);
  CollidingObjects colliding(90);
  PolygonObject* owner = colliding.owner.get();
  PolygonObject* intruder = colliding.intruder.get();
  PolyMeshState* state = CachedState(object.get());
  PolyMeshState* ownerState = CachedState(owner);

  Result<PolyMeshState*> noState = ChangeSourceOnPolyMeshState(object.get(), nullptr);
  ASSERT_TRUE(noState.IsError());
  EXPECT_EQ(noState.GetError().GetMessage(), "ChangeSourceOnPolyMeshState: invalid PolyMeshState argument");
  Result<PolyMeshState*> noObject = ChangeSourceOnPolyMeshState(nullptr, state);
  ASSERT_TRUE(noObject.IsError());
  EXPECT_EQ(noObject.GetError().GetMessage(), "ChangeSourceOnPolyMeshState: invalid PolygonObject argument");

  CaptureDiagnostics diagnostics;
  // Moving state to the intruder would give it the owner's key while the owner is alive, so the
  // call fails. The owner's state keeps its source, and both entries remain cached.
  Result<PolyMeshState*> collision = ChangeSourceOnPolyMeshState(intruder, state);
  ASSERT_TRUE(collision.IsError());
  EXPECT_TRUE(collision.GetError().Is(ERROR_TYPE::ILLEGAL_STATE));
  EXPECT_EQ(ownerState->GetSource(), owner);
  EXPECT_EQ(GetPolyMeshStateCacheCount(), 2);
  ASSERT_TRUE(ReleasePolyMeshState(state, true).IsOk());
  ASSERT_TRUE(ReleasePolyMeshState(ownerState, true).IsOk());
}

TEST_F(StateCache, RelinkingComparesWithTheRecordsOwnType)
{
  HostPtr<PolygonObject> before = MakeQuadStrip(1);
  HostPtr<PolygonObject> after = MakeQuadStrip(1);
  AppendTag(*before, 1000);
  BaseTag* gone = AppendTag(*before, 1001);
  AppendTag(*after, 1000);
  BaseTag* target = AppendTag(*after, 1001);
  // This is the index of the last appended tag, which is the 1001 tag on both objects.
  const Int32 position = before->GetTagCount() - 1;

  Result<PolyMeshState*> made = NewPolyMeshState();
  ASSERT_TRUE(made.IsOk());
  PolyMeshState* state = *made;
  MapSyncInfo* record = AllocMapSyncInfo();
  ASSERT_NE(record, nullptr);
  // The record stores a link to gone, its position and its type 1001. Relinking resolves a dead
  // link by looking at that position in the new object's tag list.
  ASSERT_TRUE(record->Set(0, gone, position, 1001, 0).IsOk());
  ASSERT_TRUE(state->_mapSyncInfo.Append(record).IsOk());
  // The record's tag is freed: its link answers nothing.
  before.reset();
  ASSERT_EQ(record->tagLink->GetLink(), nullptr);
  // At the recorded position, after has a tag whose type equals the record's, so the link is
  // re-pointed to target.
  ASSERT_TRUE(RelinkPolyMeshStateTags(nullptr, state, after.get()).IsOk());
  EXPECT_EQ(record->tagLink->GetLink(), target);

  // A tag of another type at that position is an illegal state.
  record->tagType = 1000;
  Result<void> mismatch = RelinkPolyMeshStateTags(nullptr, state, after.get());
  ASSERT_TRUE(mismatch.IsError());
  EXPECT_TRUE(mismatch.GetError().Is(ERROR_TYPE::ILLEGAL_STATE));

  Result<void> noState = RelinkPolyMeshStateTags(nullptr, nullptr, after.get());
  ASSERT_TRUE(noState.IsError());
  EXPECT_TRUE(noState.GetError().Is(ERROR_TYPE::ILLEGAL_ARGUMENT));
  // The state came from NewPolyMeshState and was never cached, so it is deleted directly rather
  // than released.
  DeletePolyMeshState(state);
}

TEST_F(StateCache, RecordsFindTheirTagsByPositionInAnyOrder)
{
  // Records name tags out of list order and one tag twice: relinking finds each by its position,
  // reindexing each position by its tag.
  HostPtr<PolygonObject> before = MakeQuadStrip(1);
  HostPtr<PolygonObject> after = MakeQuadStrip(1);
  std::vector<BaseTag*> targets;
  for (Int32 type = 1000; type < 1005; ++type)
  {
    AppendTag(*before, type);
    targets.push_back(AppendTag(*after, type));
  }
  PolyMeshState* state = CachedState(after.get());
  ASSERT_NE(state, nullptr);
  // Position 4 appears twice. Each record's type is 1000 + position, so every record matches the
  // tag at its position.
  const Int32 positions[] = {3, 1, 4, 0, 4};
  for (const Int32 position : positions)
  {
    MapSyncInfo* record = AllocMapSyncInfo();
    ASSERT_NE(record, nullptr);
    // Passing a null tag leaves the record with only its position, so the relink must find the tag
    // from that position alone.
    ASSERT_TRUE(record->Set(0, nullptr, position, 1000 + position, 0).IsOk());
    ASSERT_TRUE(state->_mapSyncInfo.Append(record).IsOk());
  }
  ASSERT_TRUE(RelinkPolyMeshStateTags(nullptr, state, after.get()).IsOk());
  for (Int i = 0; i < state->_mapSyncInfo.GetCount(); ++i)
  {
    // Record i must link to targets[positions[i]]. For example, record 0 links to the type-1003
    // tag at position 3, and records 2 and 4 both link to the position-4 tag.
    EXPECT_EQ(state->_mapSyncInfo[i]->tagLink->GetLink(), targets[std::size_t(positions[i])]) << i;
    // Clearing tagIndex to -1 makes the reindex recompute every position from the linked tag, not
    // just keep the old one.
    state->_mapSyncInfo[i]->tagIndex = -1;
  }
  ASSERT_TRUE(ReindexPolyMeshStateTags(nullptr, after.get()).IsOk());
  for (Int i = 0; i < state->_mapSyncInfo.GetCount(); ++i)
    EXPECT_EQ(state->_mapSyncInfo[i]->tagIndex, positions[i]) << i;
  ASSERT_TRUE(ReleasePolyMeshState(state, true).IsOk());
}

TEST_F(StateCache, ReindexingNeedsACachedState)
{
  HostPtr<PolygonObject> object = MakeQuadStrip(1);
  // With no cached state for the object, reindexing fails and does not create one.
  Result<void> none = ReindexPolyMeshStateTags(nullptr, object.get());
  ASSERT_TRUE(none.IsError());
  EXPECT_EQ(none.GetError().GetMessage(), "ReindexPolyMeshStateTags: invalid PolygonObject argument");
  EXPECT_EQ(GetPolyMeshStateCacheCount(), 0);

  BaseTag* tag = AppendTag(*object, 1003);
  PolyMeshState* state = CachedState(object.get());
  MapSyncInfo* record = AllocMapSyncInfo();
  ASSERT_NE(record, nullptr);
  // A record with index -1 but a valid tag gets the index of that tag in the object's list, which
  // here is the last one.
  ASSERT_TRUE(record->Set(0, tag, -1, 1003, 0).IsOk());
  ASSERT_TRUE(state->_mapSyncInfo.Append(record).IsOk());
  ASSERT_TRUE(ReindexPolyMeshStateTags(nullptr, object.get()).IsOk());
  EXPECT_EQ(record->tagIndex, object->GetTagCount() - 1);
  // With the link cleared, the tag can no longer be found in the list, so the reindex reports an
  // error instead of guessing a position.
  record->tagLink->SetLink(nullptr);
  Result<void> lost = ReindexPolyMeshStateTags(nullptr, object.get());
  ASSERT_TRUE(lost.IsError());
  EXPECT_EQ(lost.GetError().GetMessage(), "ReindexPolyMeshStateTags: tag not found in PolygonObject tag list.");
  ASSERT_TRUE(ReleasePolyMeshState(state, true).IsOk());
}

TEST_F(StateCache, ReleaseDropsTheMeshOnlyWhenAsked)
{
  // Another holder of the mesh keeps its content when the state drops it, and sees it emptied
  // when the state is destroyed with it. A free-standing state is destroyed and freed, however it was
  // made: every block it took is given back, and the holder keeps the one reference.
  enum class MADE
  {
    CACHED,
    IMMEDIATE,       // by a lookup with STATE_IMMEDIATE
    NEW,             // by NewPolyMeshState, with a source
    NEW_WITHOUT_SOURCE,
  };
  struct Row
  {
    const char* name;
    MADE made;
    bool dropMesh;
    Int32 polygonsLeft; // what the holder sees afterwards
  };
  const Row rows[] = {{"cached, dropMesh", MADE::CACHED, true, 1},
                      {"cached, keep mesh", MADE::CACHED, false, 0},
                      {"immediate, dropMesh", MADE::IMMEDIATE, true, 1},
                      {"immediate, keep mesh", MADE::IMMEDIATE, false, 0},
                      {"new, dropMesh", MADE::NEW, true, 1},
                      {"new, keep mesh", MADE::NEW, false, 0},
                      {"new without source, dropMesh", MADE::NEW_WITHOUT_SOURCE, true, 0}};
  // The blocks that emptying the mesh gives back.
  Int emptyingFrees = 0;
  {
    // A separate mesh of the same shape measures how many blocks Reset gives back. A row whose
    // holder ends up emptied expects that many fewer live blocks, so the emptying is not mistaken
    // for a leak.
    const MeshObjectRef twin = OneQuadMesh();
    const Int full = GetLiveBlockCount();
    twin->Reset();
    emptyingFrees = full - GetLiveBlockCount();
  }
  ASSERT_GT(emptyingFrees, 0);
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    HostPtr<PolygonObject> object = MakeQuadStrip(1);
    const MeshObjectRef holder = OneQuadMesh();
    // The baseline is taken after the holder exists but before the state is made. After release, a
    // free-standing state must bring the count back to this number, minus the blocks freed by
    // emptying the holder.
    const Int liveBlocks = GetLiveBlockCount() - (row.polygonsLeft == 0 ? emptyingFrees : 0);
    PolyMeshState* state = nullptr;
    if (row.made == MADE::CACHED || row.made == MADE::IMMEDIATE)
      state = CachedState(object.get(), row.made == MADE::CACHED ? kAll : kImmediate);
    else
    {
      Result<PolyMeshState*> made = NewPolyMeshState();
      ASSERT_TRUE(made.IsOk());
      state = *made;
      if (row.made == MADE::NEW)
      {
        ASSERT_TRUE(state->SetSource(object.get()).IsOk());
      }
    }
    ASSERT_NE(state, nullptr);
    // The row expects every state that is not cached to carry key 0. For the cached row it also
    // expects a strip's marker to give a non-zero key.
    ASSERT_EQ(state->_key == 0, row.made != MADE::CACHED);
    state->_object = holder;
    // The holder and the state each hold one reference to the same mesh, so any emptying by the
    // state is visible through the holder.
    ASSERT_EQ(holder.GetReferenceCount(), 2);
    ASSERT_TRUE(ReleasePolyMeshState(state, row.dropMesh).IsOk());
    EXPECT_EQ(state, nullptr);
    EXPECT_EQ(GetPolyMeshStateCacheCount(), 0);
    EXPECT_EQ(holder->GetPolygonCount(), row.polygonsLeft);
    EXPECT_EQ(holder.GetReferenceCount(), 1);
    // The block count is checked only for free-standing states.
    if (row.made != MADE::CACHED)
    {
      EXPECT_EQ(GetLiveBlockCount(), liveBlocks) << "the free-standing state was not freed";
    }
  }
  PolyMeshState* none = nullptr;
  // Releasing a null pointer succeeds and does nothing.
  EXPECT_TRUE(ReleasePolyMeshState(none, true).IsOk());
}

TEST_F(StateCache, FreeingTheCacheEmptiesIt)
{
  HostPtr<PolygonObject> a = MakeQuadStrip(1);
  HostPtr<PolygonObject> b = MakeQuadStrip(1);
  ASSERT_NE(CachedState(a.get()), nullptr);
  ASSERT_NE(CachedState(b.get()), nullptr);
  EXPECT_EQ(GetPolyMeshStateCacheCount(), 2);
  // Both entries were never released individually; freeing the cache drops them and leaves the
  // count at 0.
  FreePolyMeshStateCache();
  EXPECT_EQ(GetPolyMeshStateCacheCount(), 0);
  // After the cache is freed, a lookup for a makes a new entry instead of finding a stale one.
  PolyMeshState* fresh = CachedState(a.get());
  ASSERT_NE(fresh, nullptr);
  ASSERT_TRUE(ReleasePolyMeshState(fresh, true).IsOk());
}

TEST_F(StateCache, ThreadsOnDistinctObjectsShareTheCache)
{
  // Eight threads each look up (converting) and release the states
  // of their own eight objects, repeatedly; every lookup answers a state of its own object with a
  // mesh of its size, and nothing is left behind.
  constexpr int kThreads = 8;
  constexpr int kObjects = 64;
  std::vector<HostPtr<PolygonObject>> objects;
  for (int i = 0; i < kObjects; ++i)
  {
    objects.push_back(MakeQuadStrip(1 + i % 4));
    testsupport::AddSeamUVWTag(objects.back().get(), 1);
  }
  for (const bool parallel : {true, false})
  {
    SCOPED_TRACE(parallel ? "parallel loops" : "serial loops");
    // The global flag is set before the threads start and is shared by all of them. Each pass runs
    // the same workload once with parallel inner loops and once without.
    g_enableParallelFor = parallel;
    std::atomic<int> wrongStates{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
      threads.emplace_back([&, t] {
        for (int round = 0; round < 10; ++round)
        {
          // Thread t takes objects t, t + 8, t + 16, and so on, so the eight threads work on
          // disjoint sets of eight objects each.
          for (int i = t; i < kObjects; i += kThreads)
          {
            PolygonObject* object = objects[i].get();
            Result<PolyMeshState*> state = GetPolyMeshState(nullptr, object, true, true, kAll);
            // An error or a null state counts as a failure. The loop then skips the release, since
            // there is nothing to release.
            if (state.IsError() || !*state)
            {
              ++failures;
              continue;
            }
            PolyMeshState* made = *state;
            if (made->GetSource() != object || made->_object->GetPolygonCount() != 1 + i % 4)
              ++wrongStates;
            if (ReleasePolyMeshState(made, true).IsError())
              ++failures;
          }
        }
      });
    }
    for (std::thread& thread : threads)
      thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(wrongStates.load(), 0);
  }
  // The flag is restored to true for later tests.
  g_enableParallelFor = true;
}

TEST_F(StateCache, SameObjectTwiceIsConvertedOnce)
{
  HostPtr<PolygonObject> object = MakeQuadStrip(2);
  Result<PolyMeshState*> first = GetPolyMeshState(nullptr, object.get(), true, true, kAll);
  ASSERT_TRUE(first.IsOk());
  ASSERT_NE(*first, nullptr);
  MeshObjectInterface* mesh = (*first)->_object.Get();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->GetPolygonCount(), 2);
  // Emptied here, the mesh stays empty: the second lookup converts nothing into it.
  mesh->Reset();
  // The second converting lookup returns the cached state as it stands: the mesh keeps 0 polygons
  // and the flags remain kAll.
  Result<PolyMeshState*> second = GetPolyMeshState(nullptr, object.get(), true, true, SYNCFLAGS::SEL_ALL);
  ASSERT_TRUE(second.IsOk());
  EXPECT_EQ(*second, *first);
  EXPECT_EQ((*second)->_object.Get(), mesh);
  EXPECT_EQ(mesh->GetPolygonCount(), 0);
  EXPECT_EQ((*second)->_flags, kAll);
  EXPECT_EQ((*second)->GetSource(), object.get());
  EXPECT_EQ(GetPolyMeshStateCacheCount(), 1);
  PolyMeshState* state = *first;
  ASSERT_TRUE(ReleasePolyMeshState(state, true).IsOk());
  EXPECT_EQ(state, nullptr);
}

TEST_F(StateCache, FailedMakingLeavesNoStateBehind)
{
  // Every allocation of a converting lookup fails in turn: each run either fails with nothing
  // cached or succeeds with the one state.
  HostPtr<PolygonObject> object = MakeQuadStrip(2);
  for (const SYNCFLAGS flags : {kAll, kImmediate})
  {
    bool succeeded = false;
    // Each pass makes the nth allocation fail and retries with n + 1 until a lookup succeeds. The
    // cap bounds the loop if no run ever succeeds.
    for (Int n = 1; !succeeded && n < 10000; ++n)
    {
      SCOPED_TRACE(n);
      Result<PolyMeshState*> state = [&] {
        AllocFailureScope failure(n);
        return GetPolyMeshState(nullptr, object.get(), true, true, flags);
      }();
      if (state.IsError())
      {
        // Every failing run must report OUT_OF_MEMORY and leave nothing cached, whichever
        // allocation failed.
        EXPECT_TRUE(state.GetError().Is(ERROR_TYPE::OUT_OF_MEMORY)) << state.GetError().ToString();
        EXPECT_EQ(GetPolyMeshStateCacheCount(), 0);
        continue;
      }
      succeeded = true;
      PolyMeshState* made = *state;
      ASSERT_NE(made, nullptr);
      EXPECT_NE(made->_object.Get(), nullptr);
      // Only for a cached lookup does a plain lookup afterwards have to return the state just
      // made.
      if (!HasAnyFlag(flags, SYNCFLAGS::STATE_IMMEDIATE))
      {
        EXPECT_EQ(CachedState(object.get()), made);
      }
      ASSERT_TRUE(ReleasePolyMeshState(made, true).IsOk());
    }
    EXPECT_TRUE(succeeded);
  }
}

TEST_F(StateCache, StatesFromObjectsSkipOtherKindsAndUndoTheirOwnOnError)
{
  HostPtr<PolygonObject> earlier = MakeQuadStrip(1);
  HostPtr<PolygonObject> plain = MakeQuadStrip(2);
  HostPtr<PolygonObject> derived =
    MakePolygonObject({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {CPolygon{0, 1, 2, 2}}, Opolygonderived);
  CollidingObjects colliding(50);
  PolygonObject* owner = colliding.owner.get();
  PolygonObject* intruder = colliding.intruder.get();
  PolyMeshState* kept = CachedState(earlier.get());
  PolyMeshState* ownerState = CachedState(owner);

  AtomArray* objects = AtomArray::Alloc();
  ASSERT_NE(objects, nullptr);
  // The array holds an already-cached object, a null entry, plain twice and a derived-type object.
  // The null entry and the derived object are skipped, which leaves three results, with plain's
  // state appearing twice.
  ASSERT_TRUE(objects->Append(earlier.get()) && objects->Append(nullptr) && objects->Append(plain.get()) &&
              objects->Append(derived.get()) && objects->Append(plain.get()));
  Result<BaseArray<PolyMeshState*>> states = GetPolyMeshStatesFromObjects(nullptr, objects, kAll);
  ASSERT_TRUE(states.IsOk());
  ASSERT_EQ(states->GetCount(), 3);
  EXPECT_EQ((*states)[0], kept);
  EXPECT_EQ((*states)[1], (*states)[2]);
  // The three cached entries are kept's, ownerState's and plain's, since the second plain reuses
  // the first one's state.
  EXPECT_EQ(GetPolyMeshStateCacheCount(), 3);
  PolyMeshState* plainState = (*states)[1];
  ASSERT_TRUE(ReleasePolyMeshState(plainState, true).IsOk());

  // A collision ends the call: the state it made for plain goes again, earlier's stays.
  ASSERT_TRUE(objects->Append(intruder));
  CaptureDiagnostics diagnostics;
  Result<BaseArray<PolyMeshState*>> failed = GetPolyMeshStatesFromObjects(nullptr, objects, kAll);
  ASSERT_TRUE(failed.IsError());
  EXPECT_TRUE(failed.GetError().Is(ERROR_TYPE::ILLEGAL_STATE));
  // On failure, the call removes only the states it made itself. Kept's and ownerState's entries
  // stay, so the count is back to 2.
  EXPECT_EQ(GetPolyMeshStateCacheCount(), 2);
  Result<PolyMeshState*> plainAfter = GetPolyMeshState(nullptr, plain.get(), false, false, kAll);
  ASSERT_TRUE(plainAfter.IsOk());
  EXPECT_EQ(*plainAfter, nullptr);
  AtomArray::Free(objects);

  Result<BaseArray<PolyMeshState*>> noArray = GetPolyMeshStatesFromObjects(nullptr, nullptr, kAll);
  ASSERT_TRUE(noArray.IsError());
  EXPECT_EQ(noArray.GetError().GetMessage(), "GetPolyMeshStatesFromObjects: invalid objects argument");
  ASSERT_TRUE(ReleasePolyMeshState(kept, true).IsOk());
  ASSERT_TRUE(ReleasePolyMeshState(ownerState, true).IsOk());
}

TEST_F(StateCache, StatesFromTheSelectionAreThoseOfTheActivePolygonObjects)
{
  testsupport::HostPtr<BaseDocument> doc = testsupport::MakeDocument();
  Result<BaseArray<PolyMeshState*>> noDocument = GetPolyMeshStatesFromSelection(nullptr, kAll);
  ASSERT_TRUE(noDocument.IsError());
  EXPECT_TRUE(noDocument.GetError().Is(ERROR_TYPE::ILLEGAL_ARGUMENT));
  // Forcing AtomArray::Alloc to fail reproduces the out-of-memory path of the selection lookup.
  AtomArray::SetAllocFails(true);
  Result<BaseArray<PolyMeshState*>> noArray = GetPolyMeshStatesFromSelection(doc.get(), kAll);
  AtomArray::SetAllocFails(false);
  ASSERT_TRUE(noArray.IsError());
  EXPECT_TRUE(noArray.GetError().Is(ERROR_TYPE::OUT_OF_MEMORY));
  EXPECT_EQ(noArray.GetError().GetMessage(), "GetPolyMeshStatesFromSelection: AtomArray::Alloc() failed");

  PolygonObject* active = testsupport::InsertIntoDocument(doc.get(), MakeQuadStrip(1));
  PolygonObject* inactive = testsupport::InsertIntoDocument(doc.get(), MakeQuadStrip(2));
  PolygonObject* derived = testsupport::InsertIntoDocument(
    doc.get(), MakePolygonObject({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {CPolygon{0, 1, 2, 2}}, Opolygonderived));
  active->SetActive(true);
  // The derived object is active, but the result still holds one state, so only active objects of
  // the plain polygon type are collected.
  derived->SetActive(true);
  Result<BaseArray<PolyMeshState*>> states = GetPolyMeshStatesFromSelection(doc.get(), kAll);
  ASSERT_TRUE(states.IsOk()) << states.GetError().ToString();
  ASSERT_EQ(states->GetCount(), 1);
  EXPECT_EQ((*states)[0]->GetSource(), active);
  EXPECT_NE(inactive, nullptr);
  // ReleasePolyMeshStates releases each state and empties the array.
  ASSERT_TRUE(ReleasePolyMeshStates(*states).IsOk());
  EXPECT_TRUE(states->IsEmpty());
}
