// The modeling tool as zhost drives it, against a stand-in tool registered under the tool's id: the
// document (active object, mode, polygon selection from the groups), the parameters (the tool's
// defaults, then the options), the apply (command data and failures) and the scripted drag (steps,
// scale, escape, a drag left open).
#include <gtest/gtest.h>

#include "objreader.h"
#include "res/description/zoraderotool.h"
#include "thickendocument.h"
#include "tooldocument.h"
#include "toolrun.h"
#include "veriri/atomarray.h"
#include "veriri/basedraw.h"
#include "veriri/editorwindow.h"
#include "veriri/hostalloc.h"
#include "veriri/toolplugin.h"

using namespace zhost;

namespace
{
// A tool that records what the host program hands it and drags as a tool does: the offset is the
// view's drag scale times the summed horizontal steps, left in the offset parameter.
class RecordingTool : public DescriptionToolData
{
public:
  // Answered by GetState. Any value but CMD_ENABLED makes apply and drag refuse before the tool is
  // called.
  Int32 state = CMD_ENABLED;
  // Returned by ApplyCommand, and by HandleViewportDrag when the drag finishes.
  Bool answer = true;
  // When false, the drag returns without MouseDragEnd and leaves the drag open.
  Bool endsDrag = true;
  // When set, it is written as a diagnostic during the call. The host turns it into an error even
  // when the tool answers true.
  const char* diagnostic = nullptr;
  // What the last call saw.
  Int32 objects = -1;
  Int32 flags = -1;
  Float scale = 0.0;

  Int32 GetState(BaseDocument*) override { return state; }

  // Offset 25 and selection mode 1 are what the parameters hold when no option overrides them. The
  // base defaults, seen through TOOL_BASE_PARAMETER, are added after.
  void InitDefaults(BaseDocument* doc, BaseContainer& data) override
  {
    (void)data.SetFloat(ZORADEROTOOL_OFFSET, 25.0);
    (void)data.SetInt32(ZORADEROTOOL_SELECTIONMODE, 1);
    ToolData::InitDefaults(doc, data);
  }

  Bool ApplyCommand(ModelingCommandData& data) override
  {
    objects = data.arr ? data.arr->GetCount() : -1;
    flags = data.flags;
    Report();
    return answer;
  }

  Bool HandleViewportDrag(BaseDocument*, BaseContainer& data, BaseDraw* bd, EditorWindow* win,
                          const BaseContainer& msg) override
  {
    // The scale the view reports is the script's scale, as the drag test checks.
    scale = GetViewDragScale(bd, nullptr, true, DOCUMENTMODE_MODEL);
    win->MouseDragStart(INPUT_MOUSEBUTTON, msg.GetFloat(INPUT_X), msg.GetFloat(INPUT_Y), MOUSEDRAGFLAGS::NOMOVE);
    Float sum = 0.0;
    Float dx = 0.0;
    // Each step adds scale times its horizontal move, and the running sum is left in the offset.
    // For the finished row that is 0.5 × (4 − 2 + 4) = 3.
    while (win->MouseDrag(&dx, nullptr, nullptr) == MOUSEDRAGRESULT::CONTINUE)
    {
      sum += scale * dx;
      (void)data.SetFloat(ZORADEROTOOL_OFFSET, sum);
    }
    Report();
    // Returns before MouseDragEnd, so the host finds the drag still open.
    if (!endsDrag)
      return answer;
    // An escaped drag does not end as FINISHED, so it reports failure even though the offset has
    // already moved.
    return win->MouseDragEnd() == MOUSEDRAGRESULT::FINISHED && answer;
  }

private:
  void Report() const
  {
    if (diagnostic)
      redov::WriteDiagnostic(diagnostic);
  }
};

// Registers a recording tool under the tool's id for one test.
class ToolRun : public testing::Test
{
protected:
  void SetUp() override
  {
    // Made with the host's allocator and handed to the registration. The fixture keeps the pointer
    // to set and read the tool's fields.
    _tool = HostNew<RecordingTool>();
    ASSERT_TRUE(RegisterToolPlugin(ID_ZORADEROTOOL, "recording tool", 0, nullptr, "", _tool));
  }
  // Unregistering lets the next test register again and leaves no tool behind for
  // ToolRunWithoutTool.
  void TearDown() override { UnregisterToolPlugin(ID_ZORADEROTOOL); }

  // A document holding a quad outside any group, then quads in groups "a" and "b", set for groups.
  DocumentPtr MakeDocument(const std::vector<std::string>& groups)
  {
    // Polygon 0 is outside every group, polygon 1 is in "a" and polygon 2 is in "b".
    redov::Result<PolygonObjectPtr> object =
      ReadObjText("v 0 0 0\nv 1 0 0\nv 2 0 0\nv 3 0 0\nv 0 1 0\nv 1 1 0\nv 2 1 0\nv 3 1 0\n"
                  "f 3 4 8 7\ng a\nf 1 2 6 5\ng b\nf 2 3 7 6\n",
                  "strip.obj");
    EXPECT_TRUE(object.IsOk());
    // Group names are resolved to tags on the object before the document is made from it.
    const std::vector<BaseTag*> tags = FindGroupTags(*object.GetValue(), groups, "strip.obj").GetValue();
    redov::Result<DocumentPtr> document = MakeToolDocument(std::move(object).GetValue(), tags);
    EXPECT_TRUE(document.IsOk());
    return std::move(document).GetValue();
  }

  RecordingTool* _tool = nullptr;
};
} // namespace

TEST_F(ToolRun, TheDocumentHoldsTheActiveObjectInTheModeTheGroupsAsk)
{
  const struct
  {
    const char* name;
    std::vector<std::string> groups;
    Int32 mode;
    std::vector<Int32> selected;
  } rows[] = {
    {"no group: the whole object", {}, DOCUMENTMODE_MODEL, {}},
    {"one group", {"b"}, DOCUMENTMODE_POLYGONS, {2}},
    {"two groups: their union", {"b", "a"}, DOCUMENTMODE_POLYGONS, {1, 2}},
    {"a group named twice: its polygons once", {"a", "b", "a"}, DOCUMENTMODE_POLYGONS, {1, 2}},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    // Without groups the document is in model mode with nothing selected. With groups it is in
    // polygon mode with their union selected, and a name given twice selects its polygons only
    // once.
    DocumentPtr document = MakeDocument(row.groups);
    const PolygonObject& object = GetToolObject(*document);
    EXPECT_EQ(document->GetActiveObject(), &object);
    EXPECT_EQ(document->GetMode(), row.mode);
    std::vector<Int32> selected;
    for (Int32 polygon = 0; polygon < object.GetPolygonCount(); ++polygon)
    {
      if (object.GetPolygonS()->IsSelected(polygon))
        selected.push_back(polygon);
    }
    EXPECT_EQ(selected, row.selected);
  }
}

TEST(ToolDocument, TheSelectionIsTheUnionOfTheGroupsHoweverTheyInterleave)
{
  // The groups take turns: polygons 0, 2 and 5 are in "a", 1 and 3 in "b", and 4 in "c", so no
  // group is one range of polygons.
  redov::Result<PolygonObjectPtr> object =
    ReadObjText("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 0 0\nv 2 1 0\n"
                "g a\nf 1 2 3\ng b\nf 1 3 4\ng a\nf 2 5 6\ng b\nf 2 6 3\ng c\nf 1 2 3 4\ng a\nf 2 5 6 3\n",
                "turns.obj");
  ASSERT_TRUE(object.IsOk());
  const struct
  {
    const char* name;
    std::vector<std::string> groups;
    std::vector<Int32> selected;
  } rows[] = {
    {"one group of ranges apart", {"b"}, {1, 3}},
    {"two groups taking turns", {"b", "a"}, {0, 1, 2, 3, 5}},
    {"every group", {"c", "a", "b"}, {0, 1, 2, 3, 4, 5}},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    PolygonObject& polygons = *object.GetValue();
    const std::vector<BaseTag*> tags = FindGroupTags(polygons, row.groups, "turns.obj").GetValue();
    // Selects the polygons of all the given tags on the object itself. "b" then "a" gives 0, 1, 2,
    // 3 and 5, leaving out polygon 4 of "c".
    ASSERT_TRUE(SelectTagPolygons(polygons, tags).IsOk());
    std::vector<Int32> selected;
    for (Int32 polygon = 0; polygon < polygons.GetPolygonCount(); ++polygon)
    {
      if (polygons.GetPolygonS()->IsSelected(polygon))
        selected.push_back(polygon);
    }
    EXPECT_EQ(selected, row.selected);
    // The selection's count equals the listed polygons, so nothing beyond the object's polygon
    // count is marked.
    EXPECT_EQ(polygons.GetPolygonS()->GetCount(), static_cast<Int32>(row.selected.size()));
  }
}

TEST_F(ToolRun, ParametersAreTheToolDefaultsThenTheOptions)
{
  DocumentPtr document = MakeDocument({});
  const struct
  {
    const char* name;
    ThickenOptions options;
    Float offset;
    Int32 selectionMode;
    Bool capSelection;
    Bool caps;
  } rows[] = {
    {"defaults", ThickenOptions{}, 25.0, 1, false, true},
    {"every choice",
     [] {
       ThickenOptions options;
       options.offset = -2.5;
       // Read back as selection mode 2.
       options.selectionMode = SELECTION_MODE::BOTH;
       options.capSelection = true;
       // Clears the caps parameter that the tool's defaults turn on.
       options.noCaps = true;
       return options;
     }(),
     -2.5, 2, true, false},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    BaseContainer data;
    // Parameters start from the tool's InitDefaults, then the options overwrite what they set.
    ASSERT_TRUE(MakeToolParameters(*_tool, *document, row.options, data).IsOk());
    EXPECT_EQ(data.GetFloat(ZORADEROTOOL_OFFSET), row.offset);
    EXPECT_EQ(data.GetInt32(ZORADEROTOOL_SELECTIONMODE), row.selectionMode);
    EXPECT_EQ(data.GetBool(ZORADEROTOOL_CAPSELECTION), row.capSelection);
    EXPECT_EQ(data.GetBool(ZORADEROTOOL_CREATECAPS), row.caps);
    EXPECT_EQ(data.GetInt32(TOOL_BASE_PARAMETER), 1) << "the host's own default is kept";
  }
}

TEST_F(ToolRun, ApplyHandsTheActiveObjectWithUndoAndReportsFailures)
{
  const struct
  {
    const char* name;
    Int32 state;
    Bool answer;
    const char* diagnostic;
    const char* error;
  } rows[] = {
    {"applied", CMD_ENABLED, true, nullptr, nullptr},
    {"not enabled", 0, true, nullptr, "in.obj: the modeling tool is not enabled in this document's mode"},
    {"failed", CMD_ENABLED, false, nullptr, "in.obj: the modeling tool failed"},
    {"diagnostic", CMD_ENABLED, true, "something went wrong", "in.obj: something went wrong"},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    DocumentPtr document = MakeDocument({});
    BaseContainer data;
    ASSERT_TRUE(MakeToolParameters(*_tool, *document, ThickenOptions{}, data).IsOk());
    // One tool serves every row, so each field is set again. objects is reset so that a count left
    // by the row before cannot pass.
    _tool->state = row.state;
    _tool->answer = row.answer;
    _tool->diagnostic = row.diagnostic;
    _tool->objects = -1;
    const redov::Result<void> applied = ApplyTool(*_tool, *document, data, "in.obj");
    EXPECT_EQ(applied.IsOk(), row.error == nullptr);
    if (row.error)
    {
      EXPECT_EQ(applied.GetError().GetMessage(), row.error);
    }
    // Only an enabled tool reaches ApplyCommand. It gets one object, the active one, with undo.
    if (row.state == CMD_ENABLED)
    {
      EXPECT_EQ(_tool->objects, 1);
      EXPECT_EQ(_tool->flags, MODELINGCOMMANDFLAGS_CREATEUNDO);
    }
  }
}

TEST_F(ToolRun, DragFollowsTheScriptAndCatchesADragLeftOpen)
{
  // Offsets per row: finished is 0.5 × 6 = 3. Escape is 2 × (4 − 2) = 4, a failure but not an
  // error. Left open is 1 × 1 = 1, then an error. Not enabled keeps the default 25, since the tool
  // never runs.
  const struct
  {
    const char* name;
    DragScript script;
    Bool endsDrag;
    Int32 state;
    Bool succeeded;
    Float offset;
    const char* error;
  } rows[] = {
    {"finished", DragScript{{4.0, -2.0, 4.0}, 0.5, false}, true, CMD_ENABLED, true, 3.0, nullptr},
    {"escape", DragScript{{4.0, -2.0}, 2.0, true}, true, CMD_ENABLED, false, 4.0, nullptr},
    {"left open", DragScript{{1.0}, 1.0, false}, false, CMD_ENABLED, true, 1.0,
     "in.obj: the modeling tool left the mouse drag open"},
    {"not enabled", DragScript{{1.0}, 1.0, false}, true, 0, false, 25.0,
     "in.obj: the modeling tool is not enabled in this document's mode"},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    DocumentPtr document = MakeDocument({});
    BaseContainer data;
    ASSERT_TRUE(MakeToolParameters(*_tool, *document, ThickenOptions{}, data).IsOk());
    _tool->state = row.state;
    _tool->endsDrag = row.endsDrag;
    const redov::Result<DragOutcome> outcome = DragTool(*_tool, *document, data, row.script, "in.obj");
    // Checked even for error rows: the steps stay in the parameters whether or not the run fails.
    EXPECT_EQ(data.GetFloat(ZORADEROTOOL_OFFSET), row.offset);
    // ASSERT ends the row before GetValue is read from an error.
    ASSERT_EQ(outcome.IsOk(), row.error == nullptr);
    if (row.error)
    {
      EXPECT_EQ(outcome.GetError().GetMessage(), row.error);
      continue;
    }
    EXPECT_EQ(_tool->scale, row.script.scale);
    EXPECT_EQ(outcome.GetValue().succeeded, row.succeeded);
    // Steps counts every step of the script, also when escape ended the drag.
    EXPECT_EQ(outcome.GetValue().steps, static_cast<Int32>(row.script.steps.size()));
    EXPECT_GE(outcome.GetValue().seconds, 0.0);
  }
}

TEST(ToolRunWithoutTool, AModuleWithoutTheToolIsNamed)
{
  // Only the ToolRun fixture registers the tool and its TearDown removes it, so none is found
  // here.
  const redov::Result<ToolData*> tool = FindModelingTool();
  ASSERT_TRUE(tool.IsError());
  EXPECT_EQ(tool.GetError().GetMessage(), "the module registers no modeling tool (tool plugin 1000003)");
}
