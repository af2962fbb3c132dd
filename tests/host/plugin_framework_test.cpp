// The host's object plugins: registration, plugin objects and their instances, document evaluation
// children first with one cache per generator, input records and hierarchy clones as polygons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/diagnostics.h"
#include "support/host/hostfixtures.h"
#include "support/host/tagfixtures.h"
#include "veriri.h"

using namespace testsupport;

namespace
{
constexpr Int32 TEST_GENERATOR = 1999001;
constexpr Int32 TEST_PLAIN = 1999002;
constexpr Int32 TEST_REFUSING = 1999003;
constexpr Int32 TEST_SILENT = 1999004;
constexpr Int32 PARAM_INITIALISED = 1;

// Names of the generators that built a new output, in build order.
std::vector<std::string> g_builds;
// Messages the plugin instances received.
std::vector<Int32> g_messages;
// Instance copies made.
Int32 g_copies = 0;

// A generator that puts the polygon view of its children under a null object, and returns its cache
// while nothing changed.
class TestGenerator : public ObjectData
{
public:
  static NodeData* Alloc() { return HostNew<TestGenerator>(); }
  // Init's result decides whether allocation succeeds: PluginObjectsOwnAnInitialisedInstance
  // expects TEST_GENERATOR objects to read PARAM_INITIALISED as true, and TestRefusing, whose Init
  // returns false, to make BaseObject::Alloc return null.
  Bool Init(BaseList2D* node) override { return node->GetDataInstance()->SetBool(PARAM_INITIALISED, true).IsOk(); }
  Bool Message(BaseList2D* node, Int32 type, void* data) override
  {
    // The type is recorded before forwarding, so MessagesAndCopiesReachTheInstance can compare the
    // exact sequence of message types the instance saw.
    g_messages.push_back(type);
    return ObjectData::Message(node, type, data);
  }
  Bool CopyTo(NodeData* dest, const BaseList2D* sourceNode, BaseList2D* destNode) const override
  {
    // The call is counted and then forwarded, so the base copy still runs; the test expects
    // exactly one count per GetClone of a generator.
    ++g_copies;
    return ObjectData::CopyTo(dest, sourceNode, destNode);
  }
  BaseObject* BuildOutput(BaseObject* op, HierarchyHelp* hh) override
  {
    op->NewDependenceList();
    Bool dirty = false;
    // First pass only learns whether any child changed: each clone is thrown away, and
    // InputRecordsNoticeChangesToRecordedInputs shows that an unchanged, recorded child returns
    // null here with dirty left false.
    for (BaseObject* child = op->GetDown(); child; child = child->GetNext())
      (void)op->GetHierarchyClone(hh, child, HIERARCHYCLONEFLAGS::ASPOLY, &dirty, DIRTYFLAGS::DATA);
    // The cache is reused only when no child is dirty, the recorded inputs still match, the
    // generator's own data is unchanged and CheckCache reports false; if any one of these fails,
    // the output is built again and the name is logged.
    if (!dirty && op->CompareDependenceList() && !op->IsDirty(DIRTYFLAGS::DATA) && !op->CheckCache(hh))
      return op->GetCache(hh);
    g_builds.push_back(op->GetName());
    // The output root is a null object holding the children's polygon clones, so "beside", which
    // has no children, gets a null object with nothing under it.
    BaseObject* output = BaseObject::Alloc(Onull);
    for (BaseObject* child = op->GetDown(); child; child = child->GetNext())
    {
      // Second pass passes no dirty flag, so a clone is returned even for an unchanged child;
      // HierarchyClonesShowChildrenAsPolygons relies on the same call returning non-null clones.
      BaseObject* clone = op->GetHierarchyClone(hh, child, HIERARCHYCLONEFLAGS::ASPOLY, nullptr, DIRTYFLAGS::DATA);
      if (clone)
      {
        clone->InsertUnderLast(output);
        // Each clone is recorded as an input, so on the next evaluation CompareDependenceList
        // notices when one of these children changes.
        op->AddDependence(hh, clone);
      }
    }
    op->EndDependenceList();
    return output;
  }
};

// A plugin object that builds nothing.
class TestPlain : public ObjectData
{
public:
  static NodeData* Alloc() { return HostNew<TestPlain>(); }
};

// A plugin whose instances refuse to initialise.
class TestRefusing : public ObjectData
{
public:
  static NodeData* Alloc() { return HostNew<TestRefusing>(); }
  Bool Init(BaseList2D*) override { return false; }
};

// A generator that answers no object.
class TestSilent : public ObjectData
{
public:
  static NodeData* Alloc() { return HostNew<TestSilent>(); }
};

// Registration accepts this allocator, but BaseObject::Alloc of its id then returns null, as
// PluginObjectsOwnAnInitialisedInstance checks.
NodeData* AllocNothing() { return nullptr; }

class PluginFramework : public testing::Test
{
protected:
  void SetUp() override
  {
    // The recorders are globals shared by every test, so they are cleared here and each test sees
    // only its own builds, messages and copies.
    g_builds.clear();
    g_messages.clear();
    g_copies = 0;
    // OBJECT_GENERATOR marks the plugins whose output EvaluateDocument builds; TestPlain and
    // TestRefusing are registered with 0.
    ASSERT_TRUE(
      RegisterObjectPlugin(TEST_GENERATOR, "Test Generator", OBJECT_GENERATOR, &TestGenerator::Alloc, "", nullptr, 0));
    ASSERT_TRUE(RegisterObjectPlugin(TEST_PLAIN, "Test Plain", 0, &TestPlain::Alloc, "", nullptr, 0));
    ASSERT_TRUE(RegisterObjectPlugin(TEST_REFUSING, "Test Refusing", 0, &TestRefusing::Alloc, "", nullptr, 0));
    ASSERT_TRUE(RegisterObjectPlugin(TEST_SILENT, "Test Silent", OBJECT_GENERATOR, &TestSilent::Alloc, "", nullptr, 0));
  }
  void TearDown() override
  {
    for (Int32 id : {TEST_GENERATOR, TEST_PLAIN, TEST_REFUSING, TEST_SILENT})
      EXPECT_TRUE(UnregisterObjectPlugin(id));
    // The count must fall to zero, so a test that registers an extra id must unregister it itself,
    // as the tests using 1999011 and 1999012 do.
    EXPECT_EQ(GetObjectPluginCount(), 0);
  }

  // A new object of type named name under parent (top level of doc when parent is null).
  static BaseObject* Add(BaseDocument* doc, BaseObject* parent, Int32 type, const char* name)
  {
    BaseObject* object = BaseObject::Alloc(type);
    EXPECT_NE(object, nullptr);
    object->SetName(name);
    if (parent)
      object->InsertUnderLast(parent);
    else
      doc->InsertObjectLast(object);
    return object;
  }
};

TEST_F(PluginFramework, RegistrationRefusesBadIdsMissingAllocatorsAndDuplicates)
{
  // Each of the four refused registrations below is expected to write exactly one diagnostic line.
  CaptureDiagnostics diagnostics;
  BaseBitmap* icon = HostNew<BaseBitmap>();
  icon->SetProperty(BaseBitmap::BITMAPPROPERTY_SCALE, 1.0);
  // Ids of zero and below are refused, as is a null allocator and an id already taken; the
  // duplicate leaves the existing entry's name "Test Plain" in place.
  EXPECT_FALSE(RegisterObjectPlugin(0, "zero", 0, &TestPlain::Alloc, "", icon, 0));
  EXPECT_FALSE(RegisterObjectPlugin(-4, "negative", 0, &TestPlain::Alloc, "", icon, 0));
  EXPECT_FALSE(RegisterObjectPlugin(1999010, "no allocator", 0, nullptr, "", icon, 0));
  EXPECT_FALSE(RegisterObjectPlugin(TEST_PLAIN, "duplicate", 0, &TestPlain::Alloc, "", icon, 0));
  EXPECT_EQ(diagnostics.Lines().size(), 4u);
  EXPECT_EQ(FindObjectPlugin(TEST_PLAIN)->name, "Test Plain");
  // A non-empty description string makes FindDescription answer for the id until it is
  // unregistered.
  ASSERT_TRUE(RegisterObjectPlugin(1999011, "with icon", 0, &TestPlain::Alloc, "tdescribed", icon, 0));
  // The caller's bitmap is freed before the lookup, so the checks below pass only if the
  // registered plugin holds an icon of its own that keeps the scale property.
  BaseBitmap::Free(icon);
  const ObjectPluginInfo* plugin = FindObjectPlugin(1999011);
  ASSERT_NE(plugin->icon, nullptr);
  EXPECT_EQ(plugin->icon->GetProperty(BaseBitmap::BITMAPPROPERTY_SCALE), 1.0);
  ASSERT_NE(FindDescription(1999011), nullptr);
  // Unregistering also drops the description, and a second unregister of the same id returns
  // false.
  EXPECT_TRUE(UnregisterObjectPlugin(1999011));
  EXPECT_EQ(FindDescription(1999011), nullptr);
  EXPECT_FALSE(UnregisterObjectPlugin(1999011));
}

TEST_F(PluginFramework, PluginObjectsOwnAnInitialisedInstance)
{
  BaseObject* object = BaseObject::Alloc(TEST_PLAIN);
  ASSERT_NE(object, nullptr);
  EXPECT_NE(object->GetNodeData(), nullptr);
  // The instance points back to the object that owns it.
  EXPECT_EQ(object->GetNodeData()->GetNode(), object);
  EXPECT_EQ(object->GetType(), TEST_PLAIN);
  // TestPlain has no Init override, so the parameter is never set and reads false.
  EXPECT_FALSE(object->GetDataInstance()->GetBool(PARAM_INITIALISED));
  BaseObject* generator = BaseObject::Alloc(TEST_GENERATOR);
  EXPECT_TRUE(generator->GetDataInstance()->GetBool(PARAM_INITIALISED));
  EXPECT_EQ(BaseObject::Alloc(TEST_REFUSING), nullptr);
  // A built-in type such as Onull carries no plugin instance.
  BaseObject* plain = BaseObject::Alloc(Onull);
  EXPECT_EQ(plain->GetNodeData(), nullptr);
  ASSERT_TRUE(RegisterObjectPlugin(1999012, "empty", 0, &AllocNothing, "", nullptr, 0));
  EXPECT_EQ(BaseObject::Alloc(1999012), nullptr);
  EXPECT_TRUE(UnregisterObjectPlugin(1999012));
  BaseObject::Free(object);
  BaseObject::Free(generator);
  BaseObject::Free(plain);
}

TEST_F(PluginFramework, MessagesAndCopiesReachTheInstance)
{
  BaseObject* generator = BaseObject::Alloc(TEST_GENERATOR);
  // The message reaches the instance and is also kept in the object's own message log.
  EXPECT_TRUE(generator->Message(MSG_UPDATE));
  EXPECT_EQ(g_messages, std::vector<Int32>{MSG_UPDATE});
  EXPECT_EQ(generator->GetMessageLog()[0], MSG_UPDATE);
  // Parameter 7 is set so the clone can be checked for the data container as well as for a
  // separate instance of its own.
  ASSERT_TRUE(generator->GetDataInstance()->SetFloat(7, 3.5).IsOk());
  BaseObject* clone = static_cast<BaseObject*>(generator->GetClone(COPYFLAGS::NONE));
  ASSERT_NE(clone, nullptr);
  EXPECT_NE(clone->GetNodeData(), nullptr);
  EXPECT_NE(clone->GetNodeData(), generator->GetNodeData());
  EXPECT_EQ(clone->GetNodeData()->GetNode(), clone);
  EXPECT_EQ(clone->GetDataInstance()->GetFloat(7), 3.5);
  EXPECT_EQ(g_copies, 1);
  BaseObject::Free(clone);
  BaseObject::Free(generator);
}

TEST_F(PluginFramework, EvaluationBuildsChildrenFirstAndKeepsOneCachePerGenerator)
{
  HostPtr<BaseDocument> doc = MakeDocument();
  // Tree: outer > inner > innermost > a two-polygon strip, with beside as a second top-level
  // object; the expected build order shows children built before their parents and top-level
  // objects taken in document order.
  BaseObject* outer = Add(doc.get(), nullptr, TEST_GENERATOR, "outer");
  BaseObject* inner = Add(doc.get(), outer, TEST_GENERATOR, "inner");
  BaseObject* innermost = Add(doc.get(), inner, TEST_GENERATOR, "innermost");
  InsertUnder(innermost, MakeQuadStrip(2));
  BaseObject* beside = Add(doc.get(), nullptr, TEST_GENERATOR, "beside");
  ASSERT_TRUE(EvaluateDocument(doc.get()).IsOk());
  EXPECT_EQ(g_builds, (std::vector<std::string>{"innermost", "inner", "outer", "beside"}));
  // Each level holds the copy of the output below it: outer -> inner's output -> innermost's.
  const BaseObject* outerCache = outer->GetCache();
  ASSERT_NE(outerCache, nullptr);
  ASSERT_NE(outerCache->GetDown(), nullptr);
  ASSERT_NE(outerCache->GetDown()->GetDown(), nullptr);
  const BaseObject* copy = outerCache->GetDown()->GetDown()->GetDown();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetType(), Opolygon);
  EXPECT_EQ(static_cast<const PolygonObject*>(copy)->GetPolygonCount(), 2);
  EXPECT_EQ(beside->GetCache()->GetDown(), nullptr);
  // Nothing changed: no generator builds again.
  g_builds.clear();
  // Nothing changed, so every generator takes the reuse branch and outer hands back the very same
  // cache pointer.
  ASSERT_TRUE(EvaluateDocument(doc.get()).IsOk());
  EXPECT_TRUE(g_builds.empty());
  EXPECT_EQ(outer->GetCache(), outerCache);
  // A change deep down rebuilds that generator and every generator above it, children first.
  innermost->GetDown()->Message(MSG_UPDATE);
  ASSERT_TRUE(EvaluateDocument(doc.get()).IsOk());
  EXPECT_EQ(g_builds, (std::vector<std::string>{"innermost", "inner", "outer"}));
}

TEST_F(PluginFramework, HierarchyClonesShowChildrenAsPolygons)
{
  HostPtr<BaseDocument> doc = MakeDocument();
  BaseObject* generator = Add(doc.get(), nullptr, TEST_GENERATOR, "generator");
  BaseObject* group = Add(doc.get(), generator, Onull, "group");
  InsertUnder(group, MakeQuadStrip(1));
  Add(doc.get(), generator, TEST_PLAIN, "plain");
  BaseObject* nested = Add(doc.get(), generator, TEST_GENERATOR, "nested");
  InsertUnder(nested, MakeQuadStrip(3));
  ASSERT_TRUE(EvaluateDocument(doc.get()).IsOk());
  HierarchyHelp hh(doc.get(), nullptr);
  struct Row
  {
    BaseObject* child;
    Int32 type;
    const char* name;
    Int32 grandchildType;
  };
  // Expected clones: the null group keeps its name and its polygon child; the TEST_PLAIN child
  // comes back as a null object named "plain" with nothing under it; the nested generator comes
  // back as an unnamed null object with its polygon output under it.
  const Row rows[] = {
    {group, Onull, "group", Opolygon},
    {generator->GetDown()->GetNext(), Onull, "plain", 0},
    {nested, Onull, "", Opolygon},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.child->GetName());
    BaseObject* clone =
      generator->GetHierarchyClone(&hh, row.child, HIERARCHYCLONEFLAGS::ASPOLY, nullptr, DIRTYFLAGS::DATA);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetType(), row.type);
    EXPECT_EQ(clone->GetNodeData(), nullptr);
    EXPECT_EQ(clone->GetName(), row.name);
    // 0 stands for "no child" and matches the plain row.
    EXPECT_EQ(clone->GetDown() ? clone->GetDown()->GetType() : 0, row.grandchildType);
    BaseObject::Free(clone);
  }
}

TEST_F(PluginFramework, InputRecordsNoticeChangesToRecordedInputs)
{
  HostPtr<BaseDocument> doc = MakeDocument();
  BaseObject* generator = Add(doc.get(), nullptr, TEST_GENERATOR, "generator");
  PolygonObject* child = InsertUnder(generator, MakeQuadStrip(1));
  BaseObject* other = Add(doc.get(), nullptr, Onull, "other");
  // Before any evaluation the generator has recorded no inputs, so the comparison fails.
  EXPECT_FALSE(generator->CompareDependenceList());
  ASSERT_TRUE(EvaluateDocument(doc.get()).IsOk());
  EXPECT_TRUE(generator->CompareDependenceList());
  EXPECT_FALSE(generator->IsDirty(DIRTYFLAGS::DATA));
  EXPECT_FALSE(generator->CheckCache(nullptr));
  Bool dirty = false;
  // The child is unchanged since it was recorded, so no clone comes back and dirty stays false.
  EXPECT_EQ(generator->GetHierarchyClone(nullptr, child, HIERARCHYCLONEFLAGS::ASPOLY, &dirty, DIRTYFLAGS::DATA),
            nullptr);
  EXPECT_FALSE(dirty);
  (void)generator->GetHierarchyClone(nullptr, other, HIERARCHYCLONEFLAGS::ASPOLY, &dirty, DIRTYFLAGS::DATA);
  EXPECT_TRUE(dirty);
  // Changing an object that is not among the recorded inputs leaves the comparison true.
  other->Message(MSG_UPDATE);
  EXPECT_TRUE(generator->CompareDependenceList());
  // A new tag on a recorded input counts as a change until the next evaluation records the inputs
  // again.
  AddPolygonSelectionTag(child, {0});
  EXPECT_FALSE(generator->CompareDependenceList());
  ASSERT_TRUE(EvaluateDocument(doc.get()).IsOk());
  EXPECT_TRUE(generator->CompareDependenceList());
  // Moving the recorded child under another parent also makes the comparison fail.
  child->Remove();
  child->InsertUnderLast(other);
  EXPECT_FALSE(generator->CompareDependenceList());
  // The generator's own dirty state is separate from its recorded inputs, and BuildOutput checks
  // both.
  generator->SetDirty(DIRTYFLAGS::DATA);
  EXPECT_TRUE(generator->IsDirty(DIRTYFLAGS::DATA));
}

TEST_F(PluginFramework, AGeneratorWithoutOutputIsAnEvaluationError)
{
  HostPtr<BaseDocument> doc = MakeDocument();
  // TestSilent does not override BuildOutput, so it answers no object; evaluation must then fail
  // with a message that quotes the generator's name.
  Add(doc.get(), nullptr, TEST_SILENT, "silent");
  redov::Result<void> evaluated = EvaluateDocument(doc.get());
  ASSERT_TRUE(evaluated.IsError());
  EXPECT_NE(evaluated.GetError().GetMessage().find("generator \"silent\""), String::npos);
  // A null document is an error as well.
  EXPECT_TRUE(EvaluateDocument(nullptr).IsError());
}

TEST(OpenDocuments, TheHostFreesTheDocumentsItHolds)
{
  BaseDocument* first = BaseDocument::Alloc();
  BaseDocument* second = BaseDocument::Alloc();
  ASSERT_TRUE(InsertBaseDocument(first));
  ASSERT_TRUE(InsertBaseDocument(second));
  // A null document is refused and not counted.
  EXPECT_FALSE(InsertBaseDocument(nullptr));
  EXPECT_EQ(GetDocumentCount(), 2);
  // Indices follow insertion order.
  EXPECT_EQ(GetDocument(1), second);
  // KillDocument frees the document and nulls the caller's pointer; the remaining document moves
  // down to index 0.
  KillDocument(first);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(GetDocumentCount(), 1);
  EXPECT_EQ(GetDocument(0), second);
  KillDocument(second);
  EXPECT_EQ(GetDocumentCount(), 0);
}
} // namespace
