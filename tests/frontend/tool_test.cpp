// The modeling tool's callbacks, registration, argument checks, undo and single application.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/diagnostics.h"
#include "tool_fixture.h"
#include "tools/zoradero_tool_registration.h"
#include "tools/zoradero_undo.h"
#include "utils/modulestrings.h"

using namespace tooltest;

namespace
{

// Only the polygon and model modes give CMD_ENABLED. A null document and a document whose mode was
// never set give 0.
TEST_F(ToolTest, GetStateIsEnabledInPolygonAndModelModesOnly)
{
  struct Row
  {
    const char* name;
    bool withDocument;
    Int32 mode;
    Int32 expected;
  };
  const Row rows[] = {
    {"no document", false, 0, 0},
    {"mode unset", true, 0, 0},
    {"points", true, 5, 0},
    {"polygons", true, DOCUMENTMODE_POLYGONS, CMD_ENABLED},
    {"model", true, DOCUMENTMODE_MODEL, CMD_ENABLED},
    {"other", true, 12, 0},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    HostPtr<BaseDocument> doc = testsupport::MakeDocument();
    // For mode 0 SetMode is skipped, so the document keeps the mode it was made with.
    if (row.mode != 0)
    {
      ASSERT_TRUE(doc->SetMode(row.mode));
    }
    EXPECT_EQ(tool.GetState(row.withDocument ? doc.get() : nullptr), row.expected);
  }
}

TEST_F(ToolTest, InitDefaultsWritesTheToolsDefaultsInOrderThenTheBases)
{
  BaseContainer data;
  tool.InitDefaults(nullptr, data);
  // The container keeps insertion order, so GetIndexId by position shows the order in which
  // InitDefaults wrote the ids, with TOOL_BASE_PARAMETER last.
  const std::vector<Int32> expectedOrder = {2008, 2001, 2009, 2011, 2003, 2002, 2010, 2004, TOOL_BASE_PARAMETER};
  std::vector<Int32> order;
  for (Int32 index = 0; index < data.GetCount(); ++index)
    order.push_back(data.GetIndexId(index));
  EXPECT_EQ(order, expectedOrder);
  EXPECT_TRUE(data.GetBool(2008));
  EXPECT_TRUE(data.GetBool(2001));
  EXPECT_TRUE(data.GetBool(2009));
  // The types are checked as well as the values, since ReadToolSettings reads each id by type.
  EXPECT_EQ(data.GetType(2011), VALUETYPE::BOOL);
  EXPECT_FALSE(data.GetBool(2011));
  EXPECT_FALSE(data.GetBool(2003));
  EXPECT_FALSE(data.GetBool(2002));
  EXPECT_EQ(data.GetType(2010), VALUETYPE::INT32);
  EXPECT_EQ(data.GetInt32(2010), 1);
  EXPECT_EQ(data.GetType(2004), VALUETYPE::FLOAT);
  EXPECT_EQ(data.GetFloat(2004), 25.0);
  EXPECT_EQ(data.GetInt32(TOOL_BASE_PARAMETER), 1);
  // Reading the written defaults gives the same values as a default ZoraderoSettings, so the
  // container defaults and the struct defaults agree.
  const ZoraderoSettings read = ReadToolSettings(data);
  const ZoraderoSettings defaults;
  EXPECT_EQ(read.offset, defaults.offset);
  EXPECT_EQ(read.selectionMode, defaults.selectionMode);
  EXPECT_EQ(read.capSelection, defaults.capSelection);
}

TEST_F(ToolTest, NamesItsHelpSymbolAndId)
{
  EXPECT_EQ(tool.GetHelpSymbol(), "zoraderotool");
  EXPECT_EQ(tool.GetToolId(), 1000003);
}

TEST(ToolRegistration, RegistersOneInstanceWithNameInfoHelpDescriptionAndIcon)
{
  // The resource is loaded before registering because the name, help and icon checked below come
  // from it. The name matches string 0 of the same folder.
  ASSERT_TRUE(GetModuleResource().Load(ZORADERO_RESOURCE_FOLDER).IsOk());
  ASSERT_TRUE(RegisterZoraderoTool());
  const ToolPluginInfo* plugin = FindToolPlugin(ID_ZORADEROTOOL);
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(plugin->name, "Zoradero Tool");
  EXPECT_EQ(plugin->info, 4346);
  EXPECT_EQ(plugin->help, "zoraderotool");
  ASSERT_NE(plugin->icon, nullptr);
  EXPECT_EQ(plugin->icon->GetProperty(BaseBitmap::BITMAPPROPERTY_SCALE), 1.0);
  ASSERT_NE(FindDescription(ID_ZORADEROTOOL), nullptr);
  EXPECT_EQ(*FindDescription(ID_ZORADEROTOOL), "zoraderotool");
  const auto* instance = dynamic_cast<const ZoraderoTool*>(plugin->instance);
  ASSERT_NE(instance, nullptr);
  // The registered instance starts with offset 25, the same default InitDefaults writes.
  EXPECT_EQ(instance->GetSettings().offset, 25.0);
  {
    // This captures the diagnostics from the refused second registration so they do not reach the
    // test output.
    testsupport::CaptureDiagnostics diagnostics;
    EXPECT_FALSE(RegisterZoraderoTool()); // the second instance is refused and destroyed
  }
  // Unregistering also removes the description. Freeing the resource lets later tests load the
  // folder again.
  EXPECT_TRUE(UnregisterToolPlugin(ID_ZORADEROTOOL));
  EXPECT_EQ(FindDescription(ID_ZORADEROTOOL), nullptr);
  GetModuleResource().Free();
}

TEST_F(ToolTest, RefusesMissingArgumentsBeforeAnythingChanges)
{
  Scene scene = MakeScene(SceneShape{});
  AtomArrayPtr objects = ActiveObjects(scene);
  const std::vector<ObjectCopy> before = CopyObjects(scene);
  struct Row
  {
    const char* name;
    AtomArray* objects;
    BaseDocument* doc;
    BaseContainer* data;
    const char* message;
  };
  const Row rows[] = {
    {"array", nullptr, scene.doc.get(), &parameters, "ZoraderoTool: invalid AtomArray argument in CallZoradero method"},
    {"document", objects.get(), nullptr, &parameters,
     "ZoraderoTool: invalid BaseDocument argument in CallZoradero method"},
    {"container", objects.get(), scene.doc.get(), nullptr,
     "ZoraderoTool: invalid BaseContainer argument in CallZoradero method"},
  };
  for (const Row& row : rows)
  {
    // A null window runs each missing argument as an apply, and the fixture window runs it as a
    // drag. Both paths must give the same error type and message.
    for (EditorWindow* win : {static_cast<EditorWindow*>(nullptr), &window})
    {
      SCOPED_TRACE(std::string(row.name) + (win ? " (drag)" : " (apply)"));
      const redov::Result<void> result = tool.CallZoradero(row.objects, row.doc, row.data, &view, win, &input, true);
      ASSERT_TRUE(result.IsError());
      EXPECT_EQ(result.GetError().GetType(), redov::ERROR_TYPE::ILLEGAL_ARGUMENT);
      EXPECT_EQ(result.GetError().GetMessage(), row.message);
    }
  }
  // After all six calls no drag has started, no undo entry exists and the objects are unchanged.
  EXPECT_EQ(window.GetDragStartCount(), 0);
  EXPECT_EQ(scene.doc->GetUndoCount(), 0);
  EXPECT_EQ(CopyObjects(scene), before);
}

TEST_F(ToolTest, RefusesANonFiniteOffsetOrDragScaleBeforeAnythingChanges)
{
  const Float nan = std::numeric_limits<Float>::quiet_NaN();
  const Float inf = std::numeric_limits<Float>::infinity();
  struct Row
  {
    const char* name;
    Float offset; // parameter 2004 (apply)
    Float scale;  // 0: apply, else the drag scale
  };
  // Offset rows keep scale 0 and so take the apply path. Scale rows keep the finite default offset
  // of 25.
  const Row rows[] = {{"offset NaN", nan, 0.0}, {"offset +inf", inf, 0.0}, {"offset -inf", -inf, 0.0},
                      {"scale NaN", 25.0, nan}, {"scale +inf", 25.0, inf}, {"scale -inf", 25.0, -inf}};
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    Scene scene = MakeScene(SceneShape{});
    const std::vector<ObjectCopy> before = CopyObjects(scene);
    ASSERT_TRUE(parameters.SetFloat(ZORADEROTOOL_OFFSET, row.offset).IsOk());
    view.SetDragScale(row.scale);
    ScriptDrag({1.0, 2.0}, MOUSEDRAGRESULT::FINISHED);
    // NaN compares unequal to 0.0, so the NaN scale row takes the drag path like the infinite
    // ones.
    const redov::Result<void> result = row.scale != 0.0 ? DragOn(scene) : ApplyOn(scene, true);
    ASSERT_TRUE(result.IsError());
    EXPECT_EQ(result.GetError().GetType(), redov::ERROR_TYPE::ILLEGAL_ARGUMENT);
    EXPECT_EQ(scene.doc->GetUndoCount(), 0);
    // The scale and offset are refused before the mouse drag starts, so the start count stays 0.
    EXPECT_EQ(window.GetDragStartCount(), 0);
    EXPECT_EQ(CopyObjects(scene), before);
  }
}

TEST_F(ToolTest, ApplyThickensLikeTheDriverWithTheSelectionTheModeAsksFor)
{
  struct Row
  {
    const char* name;
    SceneShape shape;
  };
  const Row rows[] = {
    {"polygons mode, selection", SceneShape{2, true, false, DOCUMENTMODE_POLYGONS}},
    {"polygons mode, no selection", SceneShape{2, false, false, DOCUMENTMODE_POLYGONS}},
    {"model mode, selection", SceneShape{2, true, false, DOCUMENTMODE_MODEL}},
    {"model mode, with an active null", SceneShape{1, true, true, DOCUMENTMODE_MODEL}},
  };
  // The offset and cap setting are set once for every row. DriverResult reads the same parameters,
  // so both sides use them.
  ASSERT_TRUE(parameters.SetFloat(ZORADEROTOOL_OFFSET, 0.4).IsOk());
  ASSERT_TRUE(parameters.SetBool(ZORADEROTOOL_CAPSELECTION, true).IsOk());
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    Scene scene = MakeScene(row.shape);
    const std::vector<ObjectCopy> before = CopyObjects(scene);
    // The apply runs without undo, which is why the undo count stays 0.
    const redov::Result<void> result = ApplyOn(scene, false);
    ASSERT_TRUE(result.IsOk()) << result.GetError().ToString();
    EXPECT_EQ(CopyObjects(scene), DriverResult(row.shape, parameters, 0.4));
    EXPECT_NE(CopyObjects(scene), before);
    EXPECT_EQ(scene.doc->GetUndoCount(), 0);
  }
  // Thickening only the selection differs from thickening the whole object.
  EXPECT_NE(DriverResult(rows[0].shape, parameters, 0.4), DriverResult(rows[2].shape, parameters, 0.4));
}

TEST_F(ToolTest, PolygonModeWithoutASelectedPolygonSetIsRefusedAndChangesNothing)
{
  // The host has no selected-polygon set for the first object: in polygon mode the tool cannot tell
  // which polygons to thicken, for an apply as for a drag.
  for (const bool drag : {false, true})
  {
    SCOPED_TRACE(drag ? "drag" : "apply");
    Scene scene = MakeScene(SceneShape{2, true, false, DOCUMENTMODE_POLYGONS});
    const std::vector<ObjectCopy> before = CopyObjects(scene);
    // Only the first object is marked as missing its selected-polygon set. That is enough for the
    // whole call to be refused.
    scene.objects[0]->SetSelectionMissing(SELECTIONSET::POLYGON_SELECTED, true);
    ScriptDrag({1.0, 2.0}, MOUSEDRAGRESULT::FINISHED);
    const redov::Result<void> result = drag ? DragOn(scene) : ApplyOn(scene, false);
    // The flag is restored right after the call, before any ASSERT can leave the loop early.
    scene.objects[0]->SetSelectionMissing(SELECTIONSET::POLYGON_SELECTED, false);
    ASSERT_TRUE(result.IsError());
    EXPECT_EQ(result.GetError().GetType(), redov::ERROR_TYPE::ILLEGAL_ARGUMENT);
    EXPECT_EQ(result.GetError().GetMessage(), "CallZoradero: invalid PolygonObject component selection");
    EXPECT_EQ(CopyObjects(scene), before);
  }
}

TEST_F(ToolTest, ApplyCommandAddsUndoOnlyWhenItsFlagAsks)
{
  struct Row
  {
    const char* name;
    bool withDocument;
    Int32 flags;
    bool succeeds;
    Int32 undoEntries;
  };
  // Only the row with MODELINGCOMMANDFLAGS_CREATEUNDO expects undo entries, one per polygon
  // object. Without a document the command fails and adds none.
  const Row rows[] = {
    {"undo flag", true, MODELINGCOMMANDFLAGS_CREATEUNDO, true, 2},
    {"no flag", true, 0, true, 0},
    {"other bits only", true, 6, true, 0},
    {"no document", false, MODELINGCOMMANDFLAGS_CREATEUNDO, false, 0},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    Scene scene = MakeScene(SceneShape{});
    AtomArrayPtr objects = ActiveObjects(scene);
    ModelingCommandData data{row.withDocument ? scene.doc.get() : nullptr, &parameters, objects.get(), row.flags};
    EXPECT_EQ(tool.ApplyCommand(data), row.succeeds);
    EXPECT_EQ(scene.doc->GetUndoCount(), row.undoEntries);
    // Entry i must be a CHANGE on scene.objects[i], so undo entries follow the order of the
    // objects.
    for (Int32 entry = 0; entry < scene.doc->GetUndoCount(); ++entry)
    {
      EXPECT_EQ(scene.doc->GetUndoType(entry), UNDOTYPE::CHANGE);
      EXPECT_EQ(scene.doc->GetUndoNode(entry), scene.objects[entry]);
    }
  }
}

TEST_F(ToolTest, OnlyNonPolygonObjectsSucceedWithNothingDone)
{
  // The scene has no polygon object, only an active null, so the collected array holds just the
  // null.
  Scene scene = MakeScene(SceneShape{0, false, true, DOCUMENTMODE_MODEL});
  AtomArrayPtr objects = ActiveObjects(scene);
  ModelingCommandData data{scene.doc.get(), &parameters, objects.get(), MODELINGCOMMANDFLAGS_CREATEUNDO};
  EXPECT_TRUE(tool.ApplyCommand(data));
  EXPECT_EQ(scene.doc->GetUndoCount(), 0);
  // The viewport operation succeeds before any drag starts and posts the update event.
  ScriptDrag({1.0}, MOUSEDRAGRESULT::FINISHED);
  // With nothing to thicken, the viewport operation returns true without starting the mouse drag
  // and still posts one update event.
  EXPECT_TRUE(tool.HandleViewportDrag(scene.doc.get(), parameters, &view, &window, input));
  EXPECT_EQ(window.GetDragStartCount(), 0);
  EXPECT_EQ(CountHostEvents(HOSTEVENTKIND::UPDATE), 1);
  // The null's empty message log shows that the tool sent it nothing.
  EXPECT_EQ(scene.null->GetMessageLog().GetCount(), 0);
}

TEST_F(ToolTest, AFailedUndoAdditionKeepsTheEntriesBeforeItAndThickensEveryObject)
{
  Scene scene = MakeScene(SceneShape{3, false, false, DOCUMENTMODE_MODEL});
  // SetUndoFailAt(2) makes the second undo addition fail, so only the first entry remains. The
  // apply still succeeds and all three objects match the driver.
  scene.doc->SetUndoFailAt(2);
  ASSERT_TRUE(parameters.SetFloat(ZORADEROTOOL_OFFSET, 0.4).IsOk());
  const redov::Result<void> result = ApplyOn(scene, true);
  ASSERT_TRUE(result.IsOk()) << result.GetError().ToString();
  EXPECT_EQ(scene.doc->GetUndoCount(), 1);
  EXPECT_EQ(CopyObjects(scene), DriverResult(SceneShape{3, false, false, DOCUMENTMODE_MODEL}, parameters, 0.4));
}

TEST(AddUndoForAtomArray, AddsOneEntryPerObjectAndStopsAtTheFirstFailure)
{
  struct Row
  {
    const char* name;
    bool withDocument;
    bool withArray;
    int objects;
    Int32 failAt;
    bool expected;
    Int32 entries;
  };
  // A failAt of 0 means no failure. With three objects and failAt 2, the call returns false after
  // one entry and adds no more. An empty array succeeds with no entries.
  const Row rows[] = {
    {"three objects", true, true, 3, 0, true, 3}, {"empty array", true, true, 0, 0, true, 0},
    {"no document", false, true, 3, 0, false, 0}, {"no array", true, false, 0, 0, false, 0},
    {"second fails", true, true, 3, 2, false, 1},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    Scene scene = MakeScene(SceneShape{row.objects, false, false, DOCUMENTMODE_MODEL});
    AtomArrayPtr objects = ActiveObjects(scene);
    scene.doc->SetUndoFailAt(row.failAt);
    EXPECT_EQ(AddUndoForAtomArray(row.withDocument ? scene.doc.get() : nullptr, row.withArray ? objects.get() : nullptr,
                                  UNDOTYPE::CHANGE),
              row.expected);
    EXPECT_EQ(scene.doc->GetUndoCount(), row.entries);
  }
}

TEST_F(ToolTest, TheViewportOperationNeedsADocumentAndAnActiveObject)
{
  // A null document is refused at once.
  EXPECT_FALSE(tool.HandleViewportDrag(nullptr, parameters, &view, &window, input));
  Scene scene = MakeScene(SceneShape{2, false, false, DOCUMENTMODE_MODEL});
  for (PolygonObject* object : scene.objects)
    object->SetActive(false);
  // With no active object the tool refuses before preparing anything, so the prepared count stays
  // 0.
  EXPECT_FALSE(tool.HandleViewportDrag(scene.doc.get(), parameters, &view, &window, input));
  EXPECT_EQ(tool.GetPreparedCount(), 0);
  AtomArray::SetAllocFails(true);
  scene.objects[0]->SetActive(true);
  EXPECT_FALSE(tool.HandleViewportDrag(scene.doc.get(), parameters, &view, &window, input));
  AtomArray::SetAllocFails(false);
  // None of the three refusals started a drag or posted a host event.
  EXPECT_EQ(window.GetDragStartCount(), 0);
  EXPECT_EQ(GetHostEventCount(), 0);
}

} // namespace
