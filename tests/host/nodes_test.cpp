// Node identity, types, hierarchy, weak links, clones and in-place copies.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/host/hostfixtures.h"

using testsupport::HostPtr;
using testsupport::MakePolygonObject;
using testsupport::MakeQuadStrip;

namespace
{
// Reads the eight bytes at offset 8 of a node's marker as one integer, after checking that the
// marker has the full NodeMarker::SIZE. The tests compare these keys to tell nodes apart. The
// bytes are copied with memcpy rather than read through a cast because they need not be aligned
// for UInt64.
UInt64 MarkerKey(const BaseList2D* node)
{
  const void* data = nullptr;
  Int32 size = 0;
  node->GetMarker().GetMemory(data, size);
  // EXPECT rather than ASSERT, because gtest's ASSERT macros only compile in functions that return
  // void.
  EXPECT_EQ(size, NodeMarker::SIZE);
  UInt64 key = 0;
  std::memcpy(&key, static_cast<const UChar*>(data) + 8, sizeof(key));
  return key;
}
} // namespace

// GetType reports the exact allocated type, while IsInstanceOf follows derivation. Opolygonderived
// counts as both polygon and point, Opolygon counts as point, Opoint is only a point, and Onull is
// neither.
TEST(HostNodes, TypeAndInstanceTests)
{
  struct Case
  {
    Int32 allocType;
    Int32 exactType;
    Bool isPoint;
    Bool isPolygon;
  };
  const Case cases[] = {
    {Opolygon, Opolygon, true, true},
    {Opolygonderived, Opolygonderived, true, true},
    {Opoint, Opoint, true, false},
    {Onull, Onull, false, false},
  };
  for (const Case& c : cases)
  {
    HostPtr<BaseObject> object(BaseObject::Alloc(c.allocType));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetType(), c.exactType);
    // Streaming allocType names the failing row of the table.
    EXPECT_EQ(object->IsInstanceOf(Opoint), c.isPoint) << c.allocType;
    EXPECT_EQ(object->IsInstanceOf(Opolygon), c.isPolygon) << c.allocType;
  }
}

// Two strips made separately must get different non-zero keys. SetMarker also accepts a marker
// shorter than NodeMarker::SIZE.
TEST(HostNodes, MarkersAreUniqueNonZeroAndSettable)
{
  HostPtr<PolygonObject> a = MakeQuadStrip(1);
  HostPtr<PolygonObject> b = MakeQuadStrip(1);
  EXPECT_NE(MarkerKey(a.get()), 0u);
  EXPECT_NE(MarkerKey(a.get()), MarkerKey(b.get()));
  const UChar shortMarker[4] = {1, 2, 3, 4};
  a->SetMarker(shortMarker, 4);
  // The size is read directly because MarkerKey would fail its size check on this four-byte
  // marker.
  const void* data = nullptr;
  Int32 size = 0;
  a->GetMarker().GetMemory(data, size);
  EXPECT_EQ(size, 4);
}

TEST(HostNodes, HierarchyInsertRemoveFree)
{
  HostPtr<BaseObject> root(BaseObject::Alloc(Onull));
  BaseObject* first = BaseObject::Alloc(Onull);
  BaseObject* second = BaseObject::Alloc(Onull);
  first->InsertUnderLast(root.get());
  second->InsertUnderLast(root.get());
  EXPECT_EQ(root->GetDown(), first);
  EXPECT_EQ(first->GetNext(), second);
  EXPECT_EQ(second->GetUp(), root.get());
  NodeLink* link = NodeLink::Alloc();
  link->SetLink(second);
  // Remove only unlinks first, so second becomes root's first child and first must be freed by
  // hand, since freeing root no longer reaches it.
  first->Remove();
  EXPECT_EQ(root->GetDown(), second);
  BaseObject::Free(first);
  root.reset();
  // second was still under root, so freeing root freed it too and cleared the link.
  EXPECT_EQ(link->GetLink(), nullptr);
  NodeLink::Free(link);
  // NodeLink::Free takes the pointer itself and sets it to null.
  EXPECT_EQ(link, nullptr);
}

namespace
{
// The names along a sibling list from first on, checked backwards from last as well.
template <typename NODE>
std::string ListNames(NODE* first, NODE* last, NODE* (NODE::*next)() const, NODE* (NODE::*previous)() const)
{
  std::string names;
  NODE* end = nullptr;
  // next and previous are member-function pointers, so one walker serves tags, children and
  // top-level objects.
  for (NODE* node = first; node; node = (node->*next)())
  {
    names += node->GetName();
    end = node;
  }
  EXPECT_EQ(end, last) << "the list's last member";
  std::string backwards;
  // Each name is prepended, so the reverse walk rebuilds the forward string only if every previous
  // pointer mirrors its next pointer.
  for (NODE* node = last; node; node = (node->*previous)())
    backwards.insert(0, node->GetName());
  EXPECT_EQ(backwards, names);
  return names;
}

// A node of type named name.
template <typename NODE>
NODE* Named(NODE* node, const char* name)
{
  node->SetName(name);
  return node;
}
} // namespace

// After each edit, ListNames checks that the forward order, the backward order and the stored last
// member all agree.
TEST(HostNodes, TagsChildrenAndTopObjectsKeepTheirLastThroughEveryEdit)
{
  HostPtr<PolygonObject> object = MakeQuadStrip(1);
  auto tags = [&] {
    return ListNames<BaseTag>(object->GetFirstTag(), object->GetLastTag(), &BaseTag::GetNext, &BaseTag::GetPrev);
  };
  BaseTag* a = Named(BaseTag::Alloc(Tphong), "a");
  BaseTag* b = Named(BaseTag::Alloc(Tphong), "b");
  BaseTag* c = Named(BaseTag::Alloc(Tphong), "c");
  for (BaseTag* tag : {a, b, c})
    object->InsertTagLast(tag);
  EXPECT_EQ(tags(), "abc");
  c->Remove();
  EXPECT_EQ(tags(), "ab");
  // The second argument is the predecessor, so c goes right after b.
  object->InsertTag(c, b);
  EXPECT_EQ(tags(), "abc");
  // A null predecessor puts the tag at the front.
  object->InsertTag(Named(BaseTag::Alloc(Tphong), "d"), nullptr);
  EXPECT_EQ(tags(), "dabc");
  // Inserting a tag that is already attached moves it, so a leaves the second place for the end:
  // "dabc" becomes "dbca".
  object->InsertTagLast(a);
  EXPECT_EQ(tags(), "dbca");
  // Freeing a tag that is still attached unlinks it first.
  BaseTag::Free(a);
  EXPECT_EQ(tags(), "dbc");
  object->InsertTagLast(Named(BaseTag::Alloc(Tphong), "e"));
  EXPECT_EQ(tags(), "dbce");
  // The index counts only Tphong tags. Index 3 of "dbce" is e, and after that index 0 is d, which
  // leaves "bc".
  object->KillTag(Tphong, 3);
  object->KillTag(Tphong, 0);
  EXPECT_EQ(tags(), "bc");

  HostPtr<BaseObject> parent(BaseObject::Alloc(Onull));
  auto children = [&] {
    return ListNames<BaseObject>(parent->GetDown(), parent->GetDownLast(), &BaseObject::GetNext, &BaseObject::GetPred);
  };
  BaseObject* x = Named(BaseObject::Alloc(Onull), "x");
  BaseObject* y = Named(BaseObject::Alloc(Onull), "y");
  BaseObject* z = Named(BaseObject::Alloc(Onull), "z");
  for (BaseObject* child : {x, y, z})
    child->InsertUnderLast(parent.get());
  EXPECT_EQ(children(), "xyz");
  z->Remove();
  EXPECT_EQ(children(), "xy");
  z->InsertAfter(y);
  EXPECT_EQ(children(), "xyz");
  // x moves from the front to the back, so "xyz" becomes "yzx".
  x->InsertAfter(z);
  EXPECT_EQ(children(), "yzx");
  BaseObject::Free(x);
  EXPECT_EQ(children(), "yz");
  // Inserting an existing child again moves it to the end, so "yz" becomes "zy".
  y->InsertUnderLast(parent.get());
  EXPECT_EQ(children(), "zy");

  HostPtr<BaseDocument> doc = testsupport::MakeDocument();
  // The document offers no last-object accessor here, so the expected last is found by walking the
  // next pointers.
  auto top = [&] {
    BaseObject* last = doc->GetFirstObject();
    while (last && last->GetNext())
      last = last->GetNext();
    return ListNames<BaseObject>(doc->GetFirstObject(), last, &BaseObject::GetNext, &BaseObject::GetPred);
  };
  BaseObject* p = Named(BaseObject::Alloc(Onull), "p");
  BaseObject* q = Named(BaseObject::Alloc(Onull), "q");
  BaseObject* r = Named(BaseObject::Alloc(Onull), "r");
  doc->InsertObjectLast(p);
  doc->InsertObjectLast(q);
  // q is removed while it is the last object, so appending r checks that the document's last
  // pointer fell back to p.
  q->Remove();
  doc->InsertObjectLast(r);
  EXPECT_EQ(top(), "pr");
  // With no parent and r as predecessor, q goes after r, which gives "prq" before s is appended.
  doc->InsertObject(q, nullptr, r);
  doc->InsertObjectLast(Named(BaseObject::Alloc(Onull), "s"));
  EXPECT_EQ(top(), "prqs");
  BaseObject* s = q->GetNext();
  BaseObject::Free(s);
  // With both parent and predecessor null, o goes to the front.
  doc->InsertObject(Named(BaseObject::Alloc(Onull), "o"), nullptr, nullptr);
  doc->InsertObjectLast(Named(BaseObject::Alloc(Onull), "t"));
  EXPECT_EQ(top(), "oprqt");
  // A child taken to the top level and one moved under another object.
  y->Remove();
  doc->InsertObjectLast(y);
  r->InsertUnderLast(parent.get());
  doc->InsertObjectLast(Named(BaseObject::Alloc(Onull), "u"));
  // r went under parent, and y came up from parent's children to the top level before u was
  // appended.
  EXPECT_EQ(top(), "opqtyu");
  EXPECT_EQ(children(), "zr");
}

TEST(HostNodes, AHierarchyOfAnyDepthIsFreedWithoutRecursion)
{
  // A million objects each under the one before: freeing them one inside the other would need a
  // frame per level.
  constexpr Int32 kDepth = 1000000;
  HostPtr<BaseDocument> doc = testsupport::MakeDocument();
  // The link below watches the node that InsertNestedNulls returns. Reading null after the
  // document is freed shows that node went with it.
  BaseObject* parent = testsupport::InsertNestedNulls(*doc, kDepth);
  ASSERT_NE(parent, nullptr);
  NodeLink* deepest = NodeLink::Alloc();
  deepest->SetLink(parent);
  doc.reset();
  EXPECT_EQ(deepest->GetLink(), nullptr);
  NodeLink::Free(deepest);
}

TEST(HostNodes, WeakLinksDieWithTheirNode)
{
  HostPtr<PolygonObject> object = MakeQuadStrip(2);
  BaseTag* uvw = object->CreateDataTag(Tuvw, 2);
  // The third argument is the predecessor, so the selection tag sits after uvw.
  BaseTag* selection = object->CreateDataTag(Tpolygonselection, 0, uvw);
  NodeLink* objectLink = NodeLink::Alloc();
  NodeLink* uvwLink = NodeLink::Alloc();
  NodeLink* selectionLink = NodeLink::Alloc();
  objectLink->SetLink(object.get());
  uvwLink->SetLink(uvw);
  selectionLink->SetLink(selection);

  // Freeing uvw clears only its own link. The selection tag stays and becomes the first tag.
  BaseTag::Free(uvw);
  EXPECT_EQ(uvwLink->GetLink(), nullptr);
  EXPECT_EQ(selectionLink->GetLink(), selection);
  EXPECT_EQ(object->GetFirstTag(), selection);

  object.reset();
  EXPECT_EQ(objectLink->GetLink(), nullptr);
  EXPECT_EQ(selectionLink->GetLink(), nullptr);
  // Links whose node is gone must still be freed.
  for (NodeLink* link : {objectLink, uvwLink, selectionLink})
    NodeLink::Free(link);
}

// Several links can watch one node, and relinking or freeing one of them must not disturb the
// others.
TEST(HostNodes, RelinkingAndFreeingLinksKeepsTheOthers)
{
  HostPtr<BaseObject> a(BaseObject::Alloc(Onull));
  HostPtr<BaseObject> b(BaseObject::Alloc(Onull));
  NodeLink* links[3] = {NodeLink::Alloc(), NodeLink::Alloc(), NodeLink::Alloc()};
  for (NodeLink* link : links)
    link->SetLink(a.get());
  // Relinking moves links[1] off a, so freeing a later leaves it alone.
  links[1]->SetLink(b.get());
  NodeLink::Free(links[0]);
  EXPECT_EQ(links[1]->GetLink(), b.get());
  EXPECT_EQ(links[2]->GetLink(), a.get());
  a.reset();
  EXPECT_EQ(links[2]->GetLink(), nullptr);
  EXPECT_EQ(links[1]->GetLink(), b.get());
  NodeLink::Free(links[1]);
  NodeLink::Free(links[2]);
}

TEST(HostNodes, CloneGetsNewMarkerAndKeepsTagOrder)
{
  HostPtr<PolygonObject> source = MakeQuadStrip(2);
  source->SetName("strip");
  source->SetInfo(1);
  BaseTag* last = nullptr;
  for (Int32 type : {Tuvw, Tphong, Tpointselection, Tvertexmap})
    last = source->CreateDataTag(type, type == Tuvw ? 2 : (type == Tvertexmap ? 6 : 0), last);
  source->GetPointS()->Select(3);
  BaseObject* child = BaseObject::Alloc(Onull);
  child->InsertUnderLast(source.get());

  HostPtr<BaseObject> clone(static_cast<BaseObject*>(source->GetClone(COPYFLAGS::NONE)));
  ASSERT_NE(clone, nullptr);
  PolygonObject* copy = static_cast<PolygonObject*>(clone.get());
  // A clone gets a marker of its own rather than the source's.
  EXPECT_FALSE(copy->GetMarker().IsEqual(source->GetMarker()));
  EXPECT_EQ(copy->GetName(), "strip");
  EXPECT_EQ(copy->GetInfo(), 1);
  EXPECT_EQ(copy->GetPointCount(), 6);
  EXPECT_TRUE(copy->GetPointS()->IsSelected(3));
  EXPECT_NE(copy->GetDown(), nullptr);
  Int32 expected[] = {Tuvw, Tphong, Tpointselection, Tvertexmap};
  Int32 i = 0;
  // Each cloned tag must keep its type and order and belong to the copy, not to the source.
  for (BaseTag* tag = copy->GetFirstTag(); tag; tag = tag->GetNext(), ++i)
  {
    EXPECT_EQ(tag->GetType(), expected[i]);
    EXPECT_EQ(tag->GetObject(), copy);
  }
  // Exactly four tags, so no extra or missing tag slips past the type loop.
  EXPECT_EQ(i, 4);

  // NO_HIERARCHY leaves out the children that a plain clone takes along.
  HostPtr<BaseObject> flat(static_cast<BaseObject*>(source->GetClone(COPYFLAGS::NO_HIERARCHY)));
  EXPECT_EQ(flat->GetDown(), nullptr);
}

// CopyTo replaces the target's data and tags but keeps its own marker, its parent and its
// children.
TEST(HostNodes, CopyOntoKeepsMarkerPlaceAndChildren)
{
  HostPtr<BaseObject> parent(BaseObject::Alloc(Onull));
  HostPtr<PolygonObject> source = MakeQuadStrip(3);
  source->CreateDataTag(Tnormal, 3);
  PolygonObject* target = PolygonObject::Alloc(0, 0);
  target->InsertUnderLast(parent.get());
  BaseObject* targetChild = BaseObject::Alloc(Onull);
  targetChild->InsertUnderLast(target);
  BaseTag* oldTag = target->CreateDataTag(Tuvw, 0);
  NodeLink* oldTagLink = NodeLink::Alloc();
  oldTagLink->SetLink(oldTag);
  const UInt64 markerBefore = MarkerKey(target);

  ASSERT_TRUE(source->CopyTo(target, COPYFLAGS::NONE));
  EXPECT_EQ(MarkerKey(target), markerBefore);
  EXPECT_EQ(target->GetUp(), parent.get());
  EXPECT_EQ(target->GetDown(), targetChild);
  EXPECT_EQ(target->GetPolygonCount(), 3);
  ASSERT_NE(target->GetFirstTag(), nullptr);
  EXPECT_EQ(target->GetFirstTag()->GetType(), Tnormal);
  EXPECT_EQ(target->GetFirstTag()->GetNext(), nullptr);
  // The target's old uvw tag was freed by the copy, not kept beside the copied Tnormal tag.
  EXPECT_EQ(oldTagLink->GetLink(), nullptr);
  NodeLink::Free(oldTagLink);

  HostPtr<BaseObject> null(BaseObject::Alloc(Onull));
  // An Onull target is not a polygon object, and CopyTo reports that by returning false.
  EXPECT_FALSE(source->CopyTo(null.get(), COPYFLAGS::NONE));
}

// Each selection set can be hidden on its own. Arrays can be hidden together or only the polygon
// array.
TEST(HostNodes, SelectionSetsAndArraysCanBeMadeMissing)
{
  HostPtr<PolygonObject> object = MakeQuadStrip(1);
  const SELECTIONSET sets[] = {SELECTIONSET::POINT_SELECTED,   SELECTIONSET::POINT_HIDDEN,
                               SELECTIONSET::EDGE_SELECTED,    SELECTIONSET::EDGE_HIDDEN,
                               SELECTIONSET::POLYGON_SELECTED, SELECTIONSET::POLYGON_HIDDEN,
                               SELECTIONSET::EDGE_PHONGBREAK};
  for (SELECTIONSET which : sets)
  {
    EXPECT_NE(object->GetSelection(which), nullptr);
    object->SetSelectionMissing(which, true);
    EXPECT_EQ(object->GetSelection(which), nullptr);
  }
  // Hiding EDGE_PHONGBREAK also makes GetPhongBreak return null.
  EXPECT_EQ(object->GetPhongBreak(), nullptr);
  object->SetArraysMissing(true);
  EXPECT_EQ(object->GetPointR(), nullptr);
  EXPECT_EQ(object->GetPolygonW(), nullptr);
  // Hiding the arrays leaves the counts as they were: a one-quad strip keeps its four points.
  EXPECT_EQ(object->GetPointCount(), 4);
  object->SetArraysMissing(false);
  EXPECT_NE(object->GetPolygonR(), nullptr);
  // Only the polygon array goes missing, so the point array is still there.
  object->SetPolygonArrayMissing(true);
  EXPECT_EQ(object->GetPolygonW(), nullptr);
  EXPECT_EQ(object->GetPolygonR(), nullptr);
  EXPECT_NE(object->GetPointW(), nullptr);
}

TEST(HostNodes, DirtyCountsAndMessageLog)
{
  HostPtr<PolygonObject> object = MakeQuadStrip(1);
  BaseTag* tag = object->CreateDataTag(Tuvw, 1);
  object->SetDirty(DIRTYFLAGS::DATA);
  object->SetDirty(DIRTYFLAGS::DATA);
  object->SetDirty(DIRTYFLAGS::SELECT);
  // Dirty counts are kept per flag and rise once for each SetDirty call.
  EXPECT_EQ(object->GetDirty(DIRTYFLAGS::DATA), 2u);
  EXPECT_EQ(object->GetDirty(DIRTYFLAGS::SELECT), 1u);

  object->Message(MSG_UPDATE);
  ASSERT_EQ(object->GetMessageLog().GetCount(), 1);
  EXPECT_EQ(object->GetMessageLog()[0], MSG_UPDATE);
  ASSERT_TRUE(object->ResizeObject(4, 1));
  // The tag logs only the two change messages from the resize, points first and then polygons. The
  // MSG_UPDATE sent to the object does not reach it.
  ASSERT_EQ(tag->GetMessageLog().GetCount(), 2);
  EXPECT_EQ(tag->GetMessageLog()[0], MSG_POINTS_CHANGED);
  EXPECT_EQ(tag->GetMessageLog()[1], MSG_POLYGONS_CHANGED);
}

TEST(HostNodes, AllocationFailuresGiveNull)
{
  // Each pass fails a different allocation during Alloc or GetClone. Either result may be null,
  // and both are freed regardless.
  for (Int n = 1; n <= 12; ++n)
  {
    redov::AllocFailureScope failure(n);
    PolygonObject* object = PolygonObject::Alloc(4, 1);
    BaseObject* clone = object ? static_cast<BaseObject*>(object->GetClone(COPYFLAGS::NONE)) : nullptr;
    BaseObject::Free(clone);
    // Free is given a variable of type BaseObject pointer, so the argument has the exact pointer
    // type it takes.
    BaseObject* owned = object;
    BaseObject::Free(owned);
  }
  {
    redov::AllocFailureScope failure(1);
    // When the first allocation fails, Alloc gives null rather than a half-built object.
    EXPECT_EQ(PolygonObject::Alloc(4, 1), nullptr);
  }
  // This scope lasts to the end of the test, so the first allocation inside NodeLink::Alloc fails.
  redov::AllocFailureScope failure(1);
  EXPECT_EQ(NodeLink::Alloc(), nullptr);
}
