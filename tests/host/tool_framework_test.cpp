// The host's tool plugins (registration owning its instance, description by help symbol, the tool
// callbacks' defaults), the editor window's scripted drag and the event log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/diagnostics.h"
#include "support/host/hostfixtures.h"
#include "veriri.h"

using namespace testsupport;

namespace
{
constexpr Int32 TEST_TOOL = 1999201;
constexpr Int32 TEST_OBJECT = 1999202;

// Tool instances destroyed so far.
Int32 g_destroyed = 0;

// A tool that names its description and counts its destruction.
class CountedTool : public DescriptionToolData
{
public:
  ~CountedTool() override { ++g_destroyed; }
  String GetHelpSymbol() const override { return String("testtool"); }
};

NodeData* AllocObjectData() { return HostNew<ObjectData>(); }

TEST(ToolPlugins, TheHostOwnsTheInstanceAndDestroysARefusedOne)
{
  // The object registration makes TEST_OBJECT a taken id, so the "taken by an object" row can show
  // that a tool may not reuse an id held by an object plugin.
  ASSERT_TRUE(RegisterObjectPlugin(TEST_OBJECT, "object", 0, &AllocObjectData, "", nullptr, 0));
  // The counter is reset before any tool is registered, so each later count is just the number of
  // CountedTool instances destroyed in this test.
  g_destroyed = 0;
  // The registration keeps this instance alive; it is destroyed only when UnregisterToolPlugin
  // removes the tool, not when the refused registrations run.
  ASSERT_TRUE(RegisterToolPlugin(TEST_TOOL, "tool", 4346, nullptr, "help", HostNew<CountedTool>()));
  struct Row
  {
    const char* name;
    Int32 id;
    bool withInstance;
  };
  // Each row is refused for one reason, and every refusal writes a diagnostic containing
  // "refused". Even a refused registration destroys any instance it was given, while the "no
  // instance" row has nothing to destroy.
  const Row refused[] = {
    {"id 0", 0, true},
    {"negative id", -5, true},
    {"taken by a tool", TEST_TOOL, true},
    {"taken by an object", TEST_OBJECT, true},
    {"no instance", TEST_TOOL + 10, false},
  };
  Int32 destroyed = 0;
  for (const Row& row : refused)
  {
    SCOPED_TRACE(row.name);
    CaptureDiagnostics diagnostics;
    EXPECT_FALSE(
      RegisterToolPlugin(row.id, "again", 0, nullptr, "", row.withInstance ? HostNew<CountedTool>() : nullptr));
    // This is a running total: after the four rows with an instance it reaches 4, and the last row
    // leaves it at 4.
    destroyed += row.withInstance ? 1 : 0;
    EXPECT_EQ(g_destroyed, destroyed);
    EXPECT_TRUE(diagnostics.Contains("refused"));
  }
  const ToolPluginInfo* tool = FindToolPlugin(TEST_TOOL);
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->name, "tool");
  EXPECT_EQ(tool->info, 4346);
  EXPECT_EQ(tool->help, "help");
  ASSERT_NE(FindDescription(TEST_TOOL), nullptr);
  EXPECT_EQ(*FindDescription(TEST_TOOL), "testtool");
  // The five refused registrations added no entries, so only the first tool is counted.
  EXPECT_EQ(GetToolPluginCount(), 1);
  EXPECT_TRUE(UnregisterToolPlugin(TEST_TOOL));
  // Unregistering destroys the instance the host owned: 4 refused instances plus this one gives 5.
  EXPECT_EQ(g_destroyed, destroyed + 1);
  EXPECT_EQ(FindToolPlugin(TEST_TOOL), nullptr);
  EXPECT_EQ(FindDescription(TEST_TOOL), nullptr);
  EXPECT_FALSE(UnregisterToolPlugin(TEST_TOOL));
  EXPECT_TRUE(UnregisterObjectPlugin(TEST_OBJECT));
}

TEST(ToolPlugins, TheCallbacksDefaultsDoNothing)
{
  DescriptionToolData tool;
  HostPtr<BaseDocument> doc = MakeDocument();
  BaseContainer data;
  EditorWindow window;
  ModelingCommandData command;
  // Each callback below is called on a bare DescriptionToolData with no overrides, so these
  // expectations are the base class defaults.
  EXPECT_FALSE(tool.HandleViewportDrag(doc.get(), data, nullptr, &window, data));
  EXPECT_FALSE(tool.ApplyCommand(command));
  EXPECT_EQ(tool.GetHelpSymbol(), "");
  EXPECT_EQ(tool.GetState(doc.get()), CMD_ENABLED);
  EXPECT_EQ(tool.GetToolId(), 0);
  // InitDefaults writes exactly one entry, TOOL_BASE_PARAMETER set to 1, into an empty container.
  tool.InitDefaults(doc.get(), data);
  EXPECT_EQ(data.GetCount(), 1);
  EXPECT_EQ(data.GetInt32(TOOL_BASE_PARAMETER), 1);
  // A null document is rejected and not counted, so the count after both calls is 1.
  EXPECT_FALSE(tool.PrepareDocument(nullptr));
  EXPECT_TRUE(tool.PrepareDocument(doc.get()));
  EXPECT_EQ(tool.GetPreparedCount(), 1);
}

TEST(EditorWindow, AScriptedDragHandsOutItsStepsThenItsEnd)
{
  struct Row
  {
    const char* name;
    std::vector<Float> steps;
    MOUSEDRAGRESULT end;
    MOUSEDRAGRESULT expectedEnd;
  };
  // A scripted CONTINUE end comes back as FINISHED, as the last row shows. An empty step list goes
  // straight to the end.
  const Row rows[] = {
    {"finished", {1.5, -2.0}, MOUSEDRAGRESULT::FINISHED, MOUSEDRAGRESULT::FINISHED},
    {"escape", {3.0}, MOUSEDRAGRESULT::ESCAPE, MOUSEDRAGRESULT::ESCAPE},
    {"no steps", {}, MOUSEDRAGRESULT::FINISHED, MOUSEDRAGRESULT::FINISHED},
    {"continue taken as finished", {1.0}, MOUSEDRAGRESULT::CONTINUE, MOUSEDRAGRESULT::FINISHED},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    EditorWindow window;
    for (Float step : row.steps)
    {
      ASSERT_TRUE(window.AddDragStep(step));
    }
    // The vertical delta is fixed for the whole drag and is reported as dy on every step.
    window.SetDragVertical(9.0);
    window.SetDragEnd(row.end);
    Float dx = -1.0;
    Float dy = -1.0;
    // Before MouseDragStart the window reports ESCAPE and zeroes dx, so the -1.0 it was given is
    // overwritten.
    EXPECT_EQ(window.MouseDrag(&dx, &dy, nullptr), MOUSEDRAGRESULT::ESCAPE); // no drag started
    EXPECT_EQ(dx, 0.0);
    window.MouseDragStart(INPUT_MOUSEBUTTON, 3.0, 4.0, MOUSEDRAGFLAGS::NOMOVE);
    EXPECT_TRUE(window.IsDragging());
    for (Float step : row.steps)
    {
      // The steps come back in the order they were added. For "finished", dx is 1.5 and then -2.0,
      // each with dy 9.0.
      EXPECT_EQ(window.MouseDrag(&dx, &dy, nullptr), MOUSEDRAGRESULT::CONTINUE);
      EXPECT_EQ(dx, step);
      EXPECT_EQ(dy, 9.0);
    }
    // Once the steps run out, MouseDrag returns the scripted end and reports dx 0.
    EXPECT_EQ(window.MouseDrag(&dx, &dy, nullptr), row.expectedEnd);
    EXPECT_EQ(dx, 0.0);
    // The first MouseDragEnd returns the same end as the last MouseDrag, and the second returns
    // ESCAPE. Only the first counts as an end.
    EXPECT_EQ(window.MouseDragEnd(), row.expectedEnd);
    EXPECT_EQ(window.MouseDragEnd(), MOUSEDRAGRESULT::ESCAPE); // ended already
    EXPECT_EQ(window.GetDragStartCount(), 1);
    EXPECT_EQ(window.GetDragEndCount(), 1);
    EXPECT_EQ(window.GetDragStepCount(), static_cast<Int32>(row.steps.size()));
    EXPECT_EQ(window.GetDragStartX(), 3.0);
    EXPECT_EQ(window.GetDragStartY(), 4.0);
  }
}

TEST(HostEvents, TheLogKeepsEventsRedrawsAndUpdatesInOrderUntilCleared)
{
  // The log is cleared first, so the indices below count only this test's events.
  ClearHostEvents();
  BaseDraw view;
  SendHostEvent(HOSTEVENT_TOOLSTEP, 0, 1, 2);
  RedrawViews(DRAWFLAGS::ONLY_ACTIVE_VIEW | DRAWFLAGS::NO_ANIMATION | DRAWFLAGS::NO_THREAD, &view);
  PostUpdateEvent(0);
  // There is one record per call, kept in call order: event, redraw, update.
  ASSERT_EQ(GetHostEventCount(), 3);
  EXPECT_EQ(GetHostEvent(0).kind, HOSTEVENTKIND::EVENT);
  EXPECT_EQ(GetHostEvent(0).id, -826267);
  // The arguments keep their positions, so the third argument passed, 2, is at index 2.
  EXPECT_EQ(GetHostEvent(0).arguments[2], 2);
  EXPECT_EQ(GetHostEvent(1).kind, HOSTEVENTKIND::REDRAW);
  // The three draw flags arrive combined into one value, which is compared here as a plain
  // integer.
  EXPECT_EQ(static_cast<Int32>(GetHostEvent(1).drawFlags), 1282);
  EXPECT_EQ(GetHostEvent(1).view, &view);
  EXPECT_EQ(GetHostEvent(2).kind, HOSTEVENTKIND::UPDATE);
  EXPECT_EQ(CountHostEvents(HOSTEVENTKIND::REDRAW), 1);
  EXPECT_EQ(GetHostEvent(3).kind, HOSTEVENTKIND::EVENT); // out of range: an empty record
  EXPECT_EQ(GetHostEvent(3).id, 0);
  ClearHostEvents();
  // Clearing empties the log both in total and for each kind.
  EXPECT_EQ(GetHostEventCount(), 0);
  EXPECT_EQ(CountHostEvents(HOSTEVENTKIND::UPDATE), 0);
}

TEST(Viewport, TheDragScaleIsTheViewsAndTheDocumentModeIsParameter1019)
{
  BaseDraw view;
  // GetViewDragScale returns the view's own scale: 1.0 before SetDragScale and 0.25 after it.
  // Without a view it returns 1.0.
  EXPECT_EQ(GetViewDragScale(&view, nullptr, true, 0), 1.0);
  view.SetDragScale(0.25);
  EXPECT_EQ(GetViewDragScale(&view, nullptr, true, DOCUMENTMODE_POLYGONS), 0.25);
  EXPECT_EQ(GetViewDragScale(nullptr, nullptr, true, 0), 1.0);
  HostPtr<BaseDocument> doc = MakeDocument();
  // A new document starts in mode 0. SetMode writes the mode into the document's data container
  // under DOCUMENT_MODE.
  EXPECT_EQ(doc->GetMode(), 0);
  ASSERT_TRUE(doc->SetMode(DOCUMENTMODE_MODEL));
  EXPECT_EQ(doc->GetDataInstance()->GetInt32(DOCUMENT_MODE), 11);
}

} // namespace
