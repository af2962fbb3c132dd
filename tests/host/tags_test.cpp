// Tag data follows the object's counts; tag kinds answer with their data layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "redov/core/alloc.h"
#include "redov/core/parallelfor.h"
#include "support/host/hostfixtures.h"

using testsupport::HostPtr;
using testsupport::MakeQuadStrip;

namespace
{
// Writes byte pattern k + 1 into every byte of element k of a variable tag.
void FillElements(BaseTag* tag)
{
  // Element k gets byte k + 1, so a 0 byte marks an element added by a resize. The pattern wraps
  // after 255 elements, which is why the large test compares against a saved copy.
  VariableTag* variable = static_cast<VariableTag*>(tag);
  UChar* bytes = static_cast<UChar*>(variable->GetLowlevelDataAddressW());
  for (Int32 k = 0; k < variable->GetElementCount(); ++k)
    std::memset(bytes + k * variable->GetElementSize(), k + 1, static_cast<std::size_t>(variable->GetElementSize()));
}

// The first byte of element k.
Int32 ElementByte(BaseTag* tag, Int32 k)
{
  VariableTag* variable = static_cast<VariableTag*>(tag);
  return static_cast<const UChar*>(variable->GetLowlevelDataAddressR())[k * variable->GetElementSize()];
}
} // namespace

TEST(HostTags, VariableTagsFollowResizeAndRemap)
{
  struct Case
  {
    Int32 type;
    Bool perPoint;
  };
  // Per-point kinds are sized by the point count and the rest by the polygon count; a three-quad
  // strip has 8 points and 3 polygons.
  const Case cases[] = {
    {Tuvw, false},          {Tnormal, false},      {Tvertexmap, true},
    {Tsoftselection, true}, {Tsticktexture, true}, {Tvertexcolor, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.type);
    HostPtr<PolygonObject> object = MakeQuadStrip(3);
    const Int32 count = c.perPoint ? object->GetPointCount() : object->GetPolygonCount();
    BaseTag* tag = object->CreateDataTag(c.type, count);
    ASSERT_NE(tag, nullptr);
    FillElements(tag);

    // Growing keeps the old elements and zero-fills the new ones: for uvw with 3 elements, element
    // 2 reads 3 and element 3 reads 0.
    ASSERT_TRUE(object->ResizeObject(10, 5));
    ASSERT_EQ(tag->GetElementCount(), c.perPoint ? 10 : 5);
    EXPECT_EQ(ElementByte(tag, 0), 1);
    EXPECT_EQ(ElementByte(tag, count - 1), count);
    EXPECT_EQ(ElementByte(tag, count), 0);

    ASSERT_TRUE(object->ResizeObject(4, 2));
    ASSERT_EQ(tag->GetElementCount(), c.perPoint ? 4 : 2);
    EXPECT_EQ(ElementByte(tag, 1), 2);

    // Reverse the surviving elements through maps; one element of each kind goes.
    Int32 pointMap[4] = {2, 1, 0, -1};
    Int32 polygonMap[2] = {-1, 0};
    ASSERT_TRUE(object->RemapElements(pointMap, 3, polygonMap, 1));
    ASSERT_EQ(tag->GetElementCount(), c.perPoint ? 3 : 1);
    EXPECT_EQ(ElementByte(tag, 0), c.perPoint ? 3 : 2);
  }
}

TEST(HostTags, LargeResizesKeepElementsInPlaceAndAFailedOneChangesNothing)
{
  // Sizes beyond the host's piece size, so that clearing and copying run in parallel pieces.
  struct Case
  {
    const char* name;
    Int32 type;
    Int32 from;
    Int32 to;
    Bool parallel;
  };
  const Case cases[] = {
    {"uvw grows", Tuvw, 20000, 50000, true},
    {"uvw grows serially", Tuvw, 20000, 50000, false},
    {"uvw shrinks", Tuvw, 50000, 30000, true},
    {"normals grow from none", Tnormal, 0, 40000, true},
    {"vertex map grows", Tvertexmap, 300000, 700000, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // A global switch, put back to true after the loop so later tests run in parallel again.
    redov::g_enableParallelFor = c.parallel;
    const Bool perPoint = c.type == Tvertexmap;
    HostPtr<PolygonObject> object = MakeQuadStrip(3);
    // The object is first brought to c.from elements of the tag's kind, so the new tag matches the
    // object's count.
    ASSERT_TRUE(object->ResizeObject(perPoint ? c.from : 8, perPoint ? 3 : c.from));
    BaseTag* tag = object->CreateDataTag(c.type, c.from);
    ASSERT_NE(tag, nullptr);
    FillElements(tag);
    const std::size_t elementSize = static_cast<VariableTag*>(tag)->GetElementSize();
    const UChar* before = static_cast<const UChar*>(tag->GetLowlevelDataAddressR());
    const std::vector<UChar> saved(before, before + std::size_t(c.from) * elementSize);

    const Int32 points = perPoint ? c.to : 8;
    const Int32 polygons = perPoint ? 3 : c.to;
    // The point tag, the polygon tag and this tag each need room: a failure at any of them
    // changes nothing.
    for (Int n = 1; n <= 3; ++n)
    {
      Bool resized = true;
      {
        redov::AllocFailureScope failure(n);
        resized = object->ResizeObject(points, polygons);
      }
      if (resized)
        break;
      EXPECT_EQ(object->GetPointCount(), perPoint ? c.from : 8) << "failure at allocation " << n;
      EXPECT_EQ(object->GetPolygonCount(), perPoint ? 3 : c.from) << "failure at allocation " << n;
      ASSERT_EQ(tag->GetElementCount(), c.from);
      const UChar* unchanged = static_cast<const UChar*>(tag->GetLowlevelDataAddressR());
      EXPECT_TRUE(std::equal(saved.begin(), saved.end(), unchanged)) << "failure at allocation " << n;
    }

    ASSERT_TRUE(object->ResizeObject(points, polygons));
    ASSERT_EQ(tag->GetElementCount(), c.to);
    const UChar* bytes = static_cast<const UChar*>(tag->GetLowlevelDataAddressR());
    const Int32 kept = std::min(c.from, c.to);
    // The kept prefix must be unchanged and the rest zero; for "uvw shrinks", 30000 elements are
    // kept and no zeros are expected.
    EXPECT_TRUE(std::equal(saved.begin(), saved.begin() + std::size_t(kept) * elementSize, bytes));
    const std::vector<UChar> zeros((std::size_t(c.to) - kept) * elementSize, 0);
    EXPECT_TRUE(std::equal(zeros.begin(), zeros.end(), bytes + std::size_t(kept) * elementSize));
  }
  redov::g_enableParallelFor = true;
}

TEST(HostTags, ResizeNeverReportsSuccessWhenATagCouldNotFollow)
{
  // A strip carrying one tag of each kind that follows point or polygon counts.
  auto makeTagged = [] {
    HostPtr<PolygonObject> object = MakeQuadStrip(3);
    BaseTag* last = object->CreateDataTag(Tuvw, 3);
    for (Int32 type : {Tvertexmap, Tsticktexture})
      last = object->CreateDataTag(type, object->GetPointCount(), last);
    object->CreateDataTag(Tedgeselection, 0, last);
    object->CreateDataTag(Tsds, 0, object->GetLastTag());
    testsupport::AddWeightTag(object.get(), 2);
    PoseMorphTag* morphs = static_cast<PoseMorphTag*>(object->CreateDataTag(Tposemorph, 0, object->GetLastTag()));
    MorphNode* node = morphs->AddMorph()->AddNode(object.get());
    EXPECT_TRUE(node->InitPoints(object->GetPointCount()) && node->AddUVSet(3));
    return object;
  };
  // Every count the tags hold, in tag order.
  auto counts = [](PolygonObject* object) {
    std::vector<Int32> result;
    for (BaseTag* tag = object->GetFirstTag(); tag; tag = tag->GetNext())
    {
      result.push_back(tag->GetElementCount());
      if (tag->GetType() == Tsds)
        result.push_back(static_cast<SubdivisionWeightTag*>(tag)->GetPolygonCount());
      if (tag->GetType() == Tposemorph)
      {
        MorphNode* node = static_cast<PoseMorphTag*>(tag)->GetMorph(0)->GetNode(static_cast<PoseMorphTag*>(tag), 0);
        result.push_back(node->GetPointCount());
        result.push_back(node->GetUVPolygonCount(0));
      }
    }
    return result;
  };
  // One count per tag in tag order, with Tsds adding its polygon count and the pose morph adding
  // its node's point count and UV polygon count after its own.
  const std::vector<Int32> expected = {5, 10, 10, 0, 10, 5, 10, 0, 10, 5};

  HostPtr<PolygonObject> clean = makeTagged();
  // The allocations of one successful resize are counted; each of them is then failed in turn on a
  // fresh object, and any resize that still reports success must leave every count right.
  const Int before = redov::GetAllocCount();
  ASSERT_TRUE(clean->ResizeObject(10, 5));
  const Int allocations = redov::GetAllocCount() - before;
  EXPECT_EQ(counts(clean.get()), expected);

  Int32 failures = 0;
  for (Int n = 1; n <= allocations; ++n)
  {
    HostPtr<PolygonObject> object = makeTagged();
    Bool resized = false;
    {
      redov::AllocFailureScope failure(n);
      resized = object->ResizeObject(10, 5);
    }
    failures += resized ? 0 : 1;
    if (resized)
    {
      EXPECT_EQ(counts(object.get()), expected) << "failure at allocation " << n;
    }
  }
  // At least one failed allocation must make the resize report failure.
  EXPECT_GT(failures, 0);
}

TEST(HostTags, SelectionTagsAndObjectSetsFollowCounts)
{
  HostPtr<PolygonObject> object = MakeQuadStrip(4);
  SelectionTag* points = static_cast<SelectionTag*>(object->CreateDataTag(Tpointselection, 0));
  SelectionTag* polygons = static_cast<SelectionTag*>(object->CreateDataTag(Tpolygonselection, 0, points));
  SelectionTag* edges = static_cast<SelectionTag*>(object->CreateDataTag(Tedgeselection, 0, polygons));
  // A four-quad strip has 10 points, 4 polygons and, per the counts below, 4 edge indices per
  // polygon, so 16 edges.
  points->GetBaseSelect()->SelectAll(0, 9);
  polygons->GetBaseSelect()->SelectAll(0, 3);
  edges->GetBaseSelect()->SelectAll(4, 15);
  object->GetEdgeS()->SelectAll(0, 15);
  object->GetPolygonH()->Select(3);

  // After resizing to 6 points and 2 polygons, each set is clipped to the new range: points 0..5,
  // polygons 0..1, edges 4..7 of 4..15, and edges 0..7 of the object's set; hidden polygon 3 is
  // gone.
  ASSERT_TRUE(object->ResizeObject(6, 2));
  EXPECT_EQ(points->GetBaseSelect()->GetCount(), 6);
  EXPECT_EQ(polygons->GetBaseSelect()->GetCount(), 2);
  EXPECT_EQ(edges->GetBaseSelect()->GetCount(), 4);
  EXPECT_EQ(object->GetEdgeS()->GetCount(), 8);
  EXPECT_EQ(object->GetPolygonH()->GetCount(), 0);

  // Swapping the two polygons moves the edges of polygon 1 (4..7) to polygon 0 (0..3).
  Int32 polygonMap[2] = {1, 0};
  ASSERT_TRUE(object->RemapElements(nullptr, 0, polygonMap, 2));
  EXPECT_TRUE(edges->GetBaseSelect()->IsSelected(0));
  EXPECT_FALSE(edges->GetBaseSelect()->IsSelected(4));
}

TEST(HostTags, SubdivisionWeightsAnswerTheFivePointerRecord)
{
  HostPtr<PolygonObject> object = MakeQuadStrip(2);
  SubdivisionWeightTag* tag = static_cast<SubdivisionWeightTag*>(object->CreateDataTag(Tsds, 0));
  ASSERT_NE(tag, nullptr);
  tag->GetPointWeights()[5] = 0.5f;
  tag->GetEdgeWeights()[7] = 0.25f;
  // Growing to 8 points and 3 polygons lengthens the weight arrays; edge 11 is new and reads 0.
  ASSERT_TRUE(object->ResizeObject(8, 3));

  SubdivisionWeightsRecord record;
  // A tag of another kind, or null, is refused.
  EXPECT_FALSE(GetSubdivisionWeights(object->CreateDataTag(Tphong, 0), record));
  EXPECT_FALSE(GetSubdivisionWeights(nullptr, record));
  ASSERT_TRUE(GetSubdivisionWeights(tag, record));
  EXPECT_EQ(*record.pointCount, 8);
  EXPECT_EQ(*record.polygonCount, 3);
  EXPECT_EQ((*record.pointWeights)[5], 0.5f);
  EXPECT_EQ((*record.edgeWeights)[7], 0.25f);
  EXPECT_EQ((*record.edgeWeights)[11], 0.0f);
  EXPECT_EQ(record.reserved, nullptr);
}

TEST(HostTags, VertexColorSwitchesToPerCornerStorage)
{
  HostPtr<PolygonObject> object = MakeQuadStrip(2);
  // Starts per point, with each point's red channel set to its index.
  VariableTag* tag = static_cast<VariableTag*>(object->CreateDataTag(Tvertexcolor, object->GetPointCount()));
  ASSERT_TRUE(static_cast<BaseTag*>(tag)->IsVertexColorPerPoint());
  for (Int32 i = 0; i < object->GetPointCount(); ++i)
    ASSERT_TRUE(tag->SetPointColor(i, ColorA32{static_cast<Float32>(i), 0.0f, 0.0f, 1.0f}));

  // The forced failure leaves the tag per point, and the switch is cleared before the real change.
  VariableTag::SetModeSwitchFails(true);
  EXPECT_FALSE(tag->SetPerPointMode(false));
  EXPECT_TRUE(tag->IsVertexColorPerPoint());
  VariableTag::SetModeSwitchFails(false);

  ASSERT_TRUE(tag->SetPerPointMode(false));
  EXPECT_FALSE(tag->IsVertexColorPerPoint());
  // Per-corner storage holds one element per polygon, with corner colours taken from the point
  // colours; polygon 1's corners a and c read 2 and 5.
  EXPECT_EQ(tag->GetElementCount(), 2);
  VertexColorStruct corners;
  ASSERT_TRUE(tag->GetPolygonColors(1, corners));
  EXPECT_EQ(corners.a.r, 2.0f);
  EXPECT_EQ(corners.c.r, 5.0f);
  // The per-point setter is refused once the tag is per corner.
  EXPECT_FALSE(tag->SetPointColor(0, ColorA32{}));

  // Per-corner data follows polygon count changes.
  ASSERT_TRUE(object->ResizeObject(6, 1));
  EXPECT_EQ(tag->GetElementCount(), 1);
}

TEST(HostTags, SoftSelectionMayHaveNoData)
{
  HostPtr<PolygonObject> object = MakeQuadStrip(1);
  VariableTag* tag = static_cast<VariableTag*>(object->CreateDataTag(Tsoftselection, 4));
  EXPECT_NE(tag->ReadableData<Tsoftselection>(), nullptr);
  // After DropData the tag has no data, a resize does not give it any, and asking with another
  // kind also gives null.
  tag->DropData();
  EXPECT_EQ(tag->ReadableData<Tsoftselection>(), nullptr);
  ASSERT_TRUE(object->ResizeObject(8, 1));
  EXPECT_EQ(tag->ReadableData<Tsoftselection>(), nullptr);
  EXPECT_EQ(tag->ReadableData<Tvertexmap>(), nullptr);
}

TEST(HostTags, PointAndPolygonTagsStayOutOfTheWalkedList)
{
  HostPtr<PolygonObject> object = MakeQuadStrip(2);
  // Point and polygon tags are reached only through GetTag, so the walked list and the tag count
  // hold just the phong tag.
  EXPECT_EQ(object->GetFirstTag(), nullptr);
  ASSERT_NE(object->GetTag(Tpoint), nullptr);
  EXPECT_EQ(object->GetTag(Tpoint)->GetElementCount(), 6);
  EXPECT_EQ(object->GetTag(Tpolygon)->GetElementCount(), 2);
  BaseTag* phong = object->CreateDataTag(Tphong, 0);
  EXPECT_EQ(object->GetFirstTag(), phong);
  EXPECT_EQ(object->GetTagCount(), 1);
  EXPECT_EQ(phong->GetElementCount(), 0);
}

TEST(HostTags, TagsAllocatedAloneAndFreedAttachOnlyWhenInserted)
{
  // A tag allocated alone has no object, no elements and no data.
  BaseTag* tag = BaseTag::Alloc(Tuvw, 0);
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(tag->GetObject(), nullptr);
  EXPECT_EQ(tag->GetElementCount(), 0);
  EXPECT_EQ(tag->WritableData<Tuvw>(), nullptr);
  HostPtr<PolygonObject> object = MakeQuadStrip(1);
  object->InsertTagLast(tag);
  EXPECT_EQ(tag->GetObject(), object.get());
  // Freeing the tag after insertion also takes it off the object.
  BaseTag::Free(tag);
  EXPECT_EQ(object->GetFirstTag(), nullptr);
  // A negative element count is refused.
  EXPECT_EQ(BaseTag::Alloc(Tuvw, -1), nullptr);
}
