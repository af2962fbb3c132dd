// The modeling tool's viewport drag: each step thickens the untouched originals with the summed
// offset; a drag that is cancelled or fails leaves every object as it was and the mouse drag ended.
#include <limits>
#include <string>
#include <vector>

#include "redov/core/alloc.h"
#include "tool_fixture.h"

using namespace tooltest;

namespace
{

// The offset a drag of steps reaches at scale, summed the way the tool sums it.
Float SummedOffset(Float scale, const std::vector<Float>& steps)
{
  Float offset = 0.0;
  for (Float step : steps)
    offset += scale * step;
  return offset;
}

// The mouse drag was started and ended the same number of times.
void ExpectDragClosed(const EditorWindow& window)
{
  EXPECT_FALSE(window.IsDragging());
  EXPECT_EQ(window.GetDragStartCount(), window.GetDragEndCount());
}

// The event log of a drag of stepCount steps: the step event and a redraw per step, then the
// update event when the drag succeeded.
void ExpectStepEvents(Int32 stepCount, bool updated)
{
  ASSERT_EQ(GetHostEventCount(), 2 * stepCount + (updated ? 1 : 0));
  for (Int32 step = 0; step < stepCount; ++step)
  {
    const HostEventRecord event = GetHostEvent(2 * step);
    EXPECT_EQ(event.kind, HOSTEVENTKIND::EVENT);
    EXPECT_EQ(event.id, static_cast<Int32>(0xFFF36465));
    EXPECT_EQ(event.arguments[0] + event.arguments[1] + event.arguments[2], 0);
    const HostEventRecord redraw = GetHostEvent(2 * step + 1);
    EXPECT_EQ(redraw.kind, HOSTEVENTKIND::REDRAW);
    EXPECT_EQ(static_cast<Int32>(redraw.drawFlags), 1282);
    EXPECT_EQ(redraw.view, nullptr);
  }
  if (updated)
  {
    const HostEventRecord update = GetHostEvent(2 * stepCount);
    EXPECT_EQ(update.kind, HOSTEVENTKIND::UPDATE);
    EXPECT_EQ(update.id, 0);
  }
}

TEST_F(ToolTest, ADragEqualsOneApplyWithTheScaledSumOfItsSteps)
{
  struct Row
  {
    const char* name;
    SceneShape shape;
    Float scale;
    std::vector<Float> steps;
  };
  const Row rows[] = {
    {"three steps", SceneShape{}, 0.05, {3.0, -1.0, 4.0}},
    {"one step", SceneShape{}, 0.1, {4.0}},
    {"to a negative offset", SceneShape{}, 0.2, {1.0, -3.0}},
    {"back to zero", SceneShape{}, 1.0, {0.5, -0.5}},
    {"selected polygons", SceneShape{2, true, false, DOCUMENTMODE_POLYGONS}, 0.1, {2.0, 2.0}},
  };
  ASSERT_TRUE(input.SetFloat(INPUT_X, 12.0).IsOk());
  ASSERT_TRUE(input.SetFloat(INPUT_Y, 34.0).IsOk());
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    ClearHostEvents();
    EditorWindow win;
    for (Float step : row.steps)
    {
      ASSERT_TRUE(win.AddDragStep(step));
    }
    win.SetDragVertical(7.0); // the vertical movement is not used
    Scene scene = MakeScene(row.shape);
    ASSERT_TRUE(parameters.SetFloat(ZORADEROTOOL_OFFSET, 25.0).IsOk()); // a drag starts from 0.0
    view.SetDragScale(row.scale);
    ASSERT_TRUE(tool.HandleViewportDrag(scene.doc.get(), parameters, &view, &win, input));
    const Float offset = SummedOffset(row.scale, row.steps);
    EXPECT_EQ(CopyObjects(scene), DriverResult(row.shape, parameters, offset));
    EXPECT_EQ(parameters.GetFloat(ZORADEROTOOL_OFFSET), offset);
    EXPECT_EQ(tool.GetSettings().offset, offset);
    EXPECT_EQ(scene.doc->GetUndoCount(), row.shape.polygonObjects);
    EXPECT_EQ(win.GetDragStartCount(), 1);
    EXPECT_EQ(win.GetDragButton(), INPUT_MOUSEBUTTON);
    EXPECT_EQ(win.GetDragStartX(), 12.0);
    EXPECT_EQ(win.GetDragStartY(), 34.0);
    EXPECT_EQ(win.GetDragFlags(), MOUSEDRAGFLAGS::NOMOVE);
    EXPECT_EQ(win.GetDragStepCount(), static_cast<Int32>(row.steps.size()));
    ExpectDragClosed(win);
    ExpectStepEvents(static_cast<Int32>(row.steps.size()), true);
  }
  EXPECT_EQ(tool.GetPreparedCount(), 5);
}

TEST_F(ToolTest, ADragThatDoesNotContinueOrFailsLeavesTheObjectsAsTheyWere)
{
  const Float inf = std::numeric_limits<Float>::infinity();
  struct Row
  {
    const char* name;
    std::vector<Float> steps;
    MOUSEDRAGRESULT end;
    Int32 stepsShown; // steps that completed (each sent its event and redraw)
    bool succeeds;
    const char* message; // of the error
  };
  const Row rows[] = {
    {"finished at once", {}, MOUSEDRAGRESULT::FINISHED, 0, true, ""},
    {"escape at once",
     {},
     MOUSEDRAGRESULT::ESCAPE,
     0,
     false,
     "ZoraderoTool: Unknown mouse drag error in CallZoradero method"},
    {"escape after steps",
     {2.0, 3.0},
     MOUSEDRAGRESULT::ESCAPE,
     2,
     false,
     "ZoraderoTool: Unknown mouse drag error in CallZoradero method"},
    {"failing second step", {2.0, inf, 1.0}, MOUSEDRAGRESULT::FINISHED, 1, false, "Zoradero: invalid offset argument"},
  };
  view.SetDragScale(0.1);
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    ClearHostEvents();
    Scene scene = MakeScene(SceneShape{});
    const std::vector<ObjectCopy> before = CopyObjects(scene);
    ScriptDrag(row.steps, row.end);
    const redov::Result<void> result = DragOn(scene);
    EXPECT_EQ(result.IsOk(), row.succeeds);
    if (result.IsError())
    {
      EXPECT_EQ(result.GetError().GetMessage(), row.message);
    }
    EXPECT_EQ(CopyObjects(scene), before);
    ExpectDragClosed(window);
    ExpectStepEvents(row.stepsShown, false);
    // Through the viewport operation: false, and no update event.
    ClearHostEvents();
    ScriptDrag(row.steps, row.end);
    EXPECT_EQ(tool.HandleViewportDrag(scene.doc.get(), parameters, &view, &window, input), row.succeeds);
    EXPECT_EQ(CopyObjects(scene), before);
    ExpectDragClosed(window);
    ExpectStepEvents(row.stepsShown, row.succeeds);
  }
}

TEST_F(ToolTest, UndoingADragGivesBackTheOriginals)
{
  Scene scene = MakeScene(SceneShape{});
  const std::vector<ObjectCopy> before = CopyObjects(scene);
  view.SetDragScale(0.1);
  ScriptDrag({2.0, 3.0}, MOUSEDRAGRESULT::FINISHED);
  ASSERT_TRUE(tool.HandleViewportDrag(scene.doc.get(), parameters, &view, &window, input));
  ASSERT_NE(CopyObjects(scene), before);
  ASSERT_EQ(scene.doc->GetUndoCount(), 2);
  EXPECT_TRUE(scene.doc->DoUndo());
  EXPECT_TRUE(scene.doc->DoUndo());
  EXPECT_EQ(CopyObjects(scene), before);
}

TEST_F(ToolTest, AnAllocationFailureAnywhereInADragLeavesTheObjectsAsTheyWere)
{
  const SceneShape shape{2, false, false, DOCUMENTMODE_MODEL};
  const std::vector<Float> steps = {2.0, 3.0};
  view.SetDragScale(0.1);
  const std::vector<ObjectCopy> expected = DriverResult(shape, parameters, SummedOffset(0.1, steps));
  redov::Int allocations = 0;
  {
    Scene scene = MakeScene(shape);
    ScriptDrag(steps, MOUSEDRAGRESULT::FINISHED);
    const redov::Int start = redov::GetAllocCount();
    ASSERT_TRUE(tool.HandleViewportDrag(scene.doc.get(), parameters, &view, &window, input));
    allocations = redov::GetAllocCount() - start;
  }
  int failedCopies = 0;
  int failedSteps = 0;
  for (redov::Int failAt = 1; failAt <= allocations; ++failAt)
  {
    SCOPED_TRACE(failAt);
    ClearHostEvents();
    Scene scene = MakeScene(shape);
    const std::vector<ObjectCopy> before = CopyObjects(scene);
    EditorWindow win;
    for (Float step : steps)
    {
      ASSERT_TRUE(win.AddDragStep(step));
    }
    bool handled = false;
    {
      redov::AllocFailureScope failure(failAt);
      handled = tool.HandleViewportDrag(scene.doc.get(), parameters, &view, &win, input);
    }
    ExpectDragClosed(win);
    EXPECT_EQ(CountHostEvents(HOSTEVENTKIND::UPDATE), handled ? 1 : 0);
    EXPECT_EQ(CopyObjects(scene), handled ? expected : before);
    if (!handled && win.GetDragStartCount() == 1)
      ++(win.GetDragStepCount() == 0 ? failedCopies : failedSteps);
    FreePolyMeshStateCache();
  }
  EXPECT_GT(failedCopies, 0);
  EXPECT_GT(failedSteps, 0);
}

// A drag step restores the objects from the drag's own copies, so the driver keeps no second copy
// of them: a step costs fewer allocations than an apply, which has the driver keep one.
TEST_F(ToolTest, ADragStepTakesNoCopyBeyondTheDragsOwn)
{
  view.SetDragScale(0.1);
  const auto countDrag = [this](const std::vector<Float>& steps) {
    Scene scene = MakeScene(SceneShape{});
    ScriptDrag(steps, MOUSEDRAGRESULT::FINISHED);
    const redov::Int start = redov::GetAllocCount();
    EXPECT_TRUE(DragOn(scene).IsOk());
    return redov::GetAllocCount() - start;
  };
  const redov::Int step = countDrag({2.0, 3.0, 1.0}) - countDrag({2.0, 3.0});
  Scene scene = MakeScene(SceneShape{});
  ASSERT_TRUE(parameters.SetFloat(ZORADEROTOOL_OFFSET, 0.6).IsOk());
  const redov::Int start = redov::GetAllocCount();
  ASSERT_TRUE(ApplyOn(scene, false).IsOk());
  const redov::Int apply = redov::GetAllocCount() - start;
  EXPECT_GT(step, 0);
  EXPECT_LT(step, apply) << "a drag step still copied its objects";
}

} // namespace
