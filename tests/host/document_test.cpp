// Documents: active objects, undo snapshots with the failing switch, atom arrays.
#include <gtest/gtest.h>

#include "support/host/hostfixtures.h"

using testsupport::HostPtr;
using testsupport::MakeDocument;
using testsupport::MakeQuadStrip;

namespace
{
// Document: null "a" (active) with polygon child "b" and null child "c"; polygon "d"
// (active) at top level with derived polygon child "e" (active).
struct Scene
{
  // doc is built first because members initialize in declaration order; the objects are then
  // inserted into it by the constructor.
  HostPtr<BaseDocument> doc = MakeDocument();
  BaseObject* a = BaseObject::Alloc(Onull);
  PolygonObject* b = PolygonObject::Alloc(0, 0);
  BaseObject* c = BaseObject::Alloc(Onull);
  PolygonObject* d = PolygonObject::Alloc(0, 0);
  PolygonObject* e = PolygonObject::Alloc(0, 0, Opolygonderived);

  Scene()
  {
    // a and d are top-level siblings, a first; b and c go under a, e under d.
    doc->InsertObjectLast(a);
    doc->InsertObjectLast(d);
    b->InsertUnderLast(a);
    c->InsertUnderLast(a);
    e->InsertUnderLast(d);
    a->SetActive(true);
    d->SetActive(true);
    e->SetActive(true);
  }
};
} // namespace

TEST(HostDocument, CollectActiveObjects)
{
  Scene scene;
  EXPECT_EQ(scene.doc->GetFirstObject(), scene.a);
  EXPECT_EQ(scene.doc->GetActiveObject(), scene.a);
  EXPECT_EQ(scene.b->GetDocument(), scene.doc.get());
  struct Case
  {
    GETACTIVEOBJECTFLAGS flags;
    Int32 type;
    Int32 instanceOf;
    std::vector<BaseObject*> expected;
  };
  // NONE collects the active objects at any depth (e too); CHILDREN adds the children of active
  // ones (b, c); instanceOf Opolygon also takes the derived e, while type Opolygon takes exact
  // types only, leaving e out.
  const Case cases[] = {
    {GETACTIVEOBJECTFLAGS::NONE, NOTOK, NOTOK, {scene.a, scene.d, scene.e}},
    {GETACTIVEOBJECTFLAGS::CHILDREN, NOTOK, NOTOK, {scene.a, scene.b, scene.c, scene.d, scene.e}},
    {GETACTIVEOBJECTFLAGS::CHILDREN, NOTOK, Opolygon, {scene.b, scene.d, scene.e}},
    {GETACTIVEOBJECTFLAGS::CHILDREN, Opolygon, NOTOK, {scene.b, scene.d}},
    {GETACTIVEOBJECTFLAGS::NONE, Onull, NOTOK, {scene.a}},
  };
  // One array serves every case; the count checked per case shows each call replaces its contents.
  AtomArray* result = AtomArray::Alloc();
  for (const Case& c : cases)
  {
    ASSERT_TRUE(scene.doc->CollectActiveObjectsOfType(result, c.flags, c.type, c.instanceOf));
    ASSERT_EQ(result->GetCount(), static_cast<Int32>(c.expected.size()));
    for (Int32 i = 0; i < result->GetCount(); ++i)
      EXPECT_EQ(result->GetIndex(i), c.expected[static_cast<std::size_t>(i)]) << i;
  }
  AtomArray::Free(result);
}

TEST(HostDocument, UndoSnapshotsRestoreTheObject)
{
  HostPtr<BaseDocument> doc = MakeDocument();
  // Released from the HostPtr before insertion; the object then lives in the document's tree.
  PolygonObject* object = MakeQuadStrip(2).release();
  doc->InsertObjectLast(object);
  object->CreateDataTag(Tuvw, 2);
  // Two snapshots, both taken before the changes below.
  ASSERT_TRUE(doc->AddUndo(UNDOTYPE::CHANGE_NOCHILDREN, object));
  ASSERT_TRUE(doc->AddUndo(UNDOTYPE::CHANGE_SELECTION, object));
  EXPECT_EQ(doc->GetUndoCount(), 2);
  EXPECT_EQ(doc->GetUndoType(0), UNDOTYPE::CHANGE_NOCHILDREN);
  EXPECT_EQ(doc->GetUndoNode(1), object);

  object->GetPolygonS()->Select(1);
  ASSERT_TRUE(object->ResizeObject(3, 0));
  object->KillTag(Tuvw);
  // Undo restores the two polygons, the empty polygon selection and the removed Tuvw tag with its
  // 2 elements, drops one snapshot and keeps the object in the tree.
  ASSERT_TRUE(doc->DoUndo());
  EXPECT_EQ(object->GetPolygonCount(), 2);
  EXPECT_EQ(object->GetPolygonS()->GetCount(), 0);
  ASSERT_NE(object->GetFirstTag(), nullptr);
  EXPECT_EQ(object->GetFirstTag()->GetElementCount(), 2);
  EXPECT_EQ(doc->GetUndoCount(), 1);
  EXPECT_EQ(doc->GetFirstObject(), object);
}

TEST(HostDocument, TheNthUndoCallFails)
{
  HostPtr<BaseDocument> doc = MakeDocument();
  HostPtr<PolygonObject> object = MakeQuadStrip(1);
  // The second AddUndo call fails; later calls succeed again.
  doc->SetUndoFailAt(2);
  EXPECT_TRUE(doc->AddUndo(UNDOTYPE::CHANGE, object.get()));
  EXPECT_FALSE(doc->AddUndo(UNDOTYPE::CHANGE, object.get()));
  EXPECT_TRUE(doc->AddUndo(UNDOTYPE::CHANGE, object.get()));
  // A null node is refused as well, so two snapshots are held.
  EXPECT_FALSE(doc->AddUndo(UNDOTYPE::CHANGE, nullptr));
  EXPECT_EQ(doc->GetUndoCount(), 2);
  // Freeing the object empties its snapshot's node, and undo then fails.
  object.reset();
  EXPECT_EQ(doc->GetUndoNode(0), nullptr);
  EXPECT_FALSE(doc->DoUndo());
}

TEST(HostDocument, ContainersAndModelingOptions)
{
  HostPtr<BaseDocument> doc = MakeDocument();
  ASSERT_TRUE(doc->GetDataInstance()->SetInt32(DOCUMENT_MODE, 2).IsOk());
  EXPECT_EQ(doc->GetDataInstance()->GetInt32(DOCUMENT_MODE), 2);
  ASSERT_NE(doc->GetModelingOptions(), nullptr);
  EXPECT_EQ(doc->GetModelingOptions()->GetId(), DOCUMENT_MODELINGOPTIONS);
  // Makes the document answer null for its modeling options.
  doc->SetModelingOptionsMissing(true);
  EXPECT_EQ(doc->GetModelingOptions(), nullptr);
}

TEST(HostAtomArray, AllocSwitchAppendAndFilter)
{
  // While the switch is on, Alloc answers null.
  AtomArray::SetAllocFails(true);
  EXPECT_EQ(AtomArray::Alloc(), nullptr);
  AtomArray::SetAllocFails(false);
  AtomArray* array = AtomArray::Alloc();
  ASSERT_NE(array, nullptr);
  HostPtr<PolygonObject> polygon = MakeQuadStrip(1);
  HostPtr<BaseObject> null(BaseObject::Alloc(Onull));
  HostPtr<PolygonObject> derived(PolygonObject::Alloc(0, 0, Opolygonderived));
  for (BaseList2D* node : {static_cast<BaseList2D*>(polygon.get()), static_cast<BaseList2D*>(null.get()),
                           static_cast<BaseList2D*>(nullptr), static_cast<BaseList2D*>(derived.get())})
    ASSERT_TRUE(array->Append(node));
  EXPECT_EQ(array->GetCount(), 4);
  EXPECT_EQ(array->GetIndex(2), nullptr);
  // Index 4 is past the four entries and answers null, like the null entry at 2.
  EXPECT_EQ(array->GetIndex(4), nullptr);
  // Keeps instances of Opolygon, the strip and the derived object, in their order; the null object
  // and the null entry go.
  array->FilterObject(NOTOK, Opolygon);
  ASSERT_EQ(array->GetCount(), 2);
  EXPECT_EQ(array->GetIndex(1), derived.get());
  AtomArray::Free(array);
  // Free nulls the pointer; the objects it listed stay, as the strip's point count shows.
  EXPECT_EQ(array, nullptr);
  EXPECT_EQ(polygon->GetPointCount(), 4);
}
