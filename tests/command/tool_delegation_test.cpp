// The modeling tool of the modeling-command build: each object is handed to the migrated command
// with the tool's container and its selection list, once per apply and once per drag step; every
// failure is returned, ends a drag and leaves the objects as they were before the drag.
#include <functional>
#include <vector>

#include "recording_command.h"
#include "support/host/hostfixtures.h"
#include "support/host/tagfixtures.h"
#include "tools/zoradero_tool.h"
#include "veriri.h"

using namespace redov;
using namespace commandtest;
using testsupport::HostPtr;

namespace
{
// A document in mode with count quad strips, each with polygon 0 selected when selected.
struct Scene
{
  HostPtr<BaseDocument> doc;
  std::vector<PolygonObject*> objects;
  AtomArray* array = nullptr;
  // Frees only the array made by MakeScene; the objects are not freed here.
  ~Scene() { AtomArray::Free(array); }
};

// Objects go into the array in the same order as into objects, so the i-th command call of a pass
// can be compared with objects[i].
std::unique_ptr<Scene> MakeScene(int count, Int32 mode, bool selected)
{
  auto scene = std::make_unique<Scene>();
  scene->doc = testsupport::MakeDocument();
  EXPECT_TRUE(scene->doc->SetMode(mode));
  scene->array = AtomArray::Alloc();
  for (int i = 0; i < count; ++i)
  {
    PolygonObject* object = testsupport::InsertIntoDocument(scene->doc.get(), testsupport::MakeQuadStrip(2));
    if (selected)
      object->GetPolygonS()->Select(0);
    scene->objects.push_back(object);
    scene->array->Append(object);
  }
  return scene;
}

// The first point of each object, to see what a run left.
std::vector<Vector> FirstPoints(const Scene& scene)
{
  std::vector<Vector> points;
  for (const PolygonObject* object : scene.objects)
    points.push_back(object->GetPointR()[0]);
  return points;
}

class ToolDelegation : public RecordingCommandTest
{
public:
  void SetUp() override
  {
    RecordingCommandTest::SetUp();
    // Fills parameters, the container the tests expect the command to receive by address.
    tool.InitDefaults(nullptr, parameters);
  }

  Result<void> Apply(const Scene& scene)
  {
    // No view, window or input: the tool applies once instead of dragging.
    return tool.CallZoradero(scene.array, scene.doc.get(), &parameters, nullptr, nullptr, nullptr, false);
  }
  // A drag of the steps (horizontal movements) at the given scale, finished.
  Result<void> Drag(const Scene& scene, const std::vector<Float>& steps, Float scale)
  {
    view.SetDragScale(scale);
    // Steps queued by an earlier drag are dropped so that only these run.
    window.ClearDragSteps();
    for (Float step : steps)
      EXPECT_TRUE(window.AddDragStep(step));
    window.SetDragEnd(MOUSEDRAGRESULT::FINISHED);
    return tool.CallZoradero(scene.array, scene.doc.get(), &parameters, &view, &window, &input, false);
  }

  ZoraderoTool tool;
  BaseContainer parameters;
  BaseDraw view;
  EditorWindow window;
  BaseContainer input;
};
} // namespace

TEST_F(ToolDelegation, ApplyHandsEachObjectOverWithTheToolsIdsAndSelection)
{
  struct Row
  {
    const char* name;
    Int32 mode;
    bool selected;
    std::vector<UInt32> selections;
  };
  // Only polygon mode with polygons selected passes the selection number 0; in model mode nothing
  // is passed even when polygons are selected.
  const Row rows[] = {{"polygon mode with a selection", DOCUMENTMODE_POLYGONS, true, {0}},
                      {"polygon mode without a selection", DOCUMENTMODE_POLYGONS, false, {}},
                      {"model mode with a selection", DOCUMENTMODE_MODEL, true, {}}};
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    command->calls.clear();
    const std::unique_ptr<Scene> scene = MakeScene(2, row.mode, row.selected);
    const Result<void> result = Apply(*scene);
    ASSERT_TRUE(result.IsOk()) << ErrorOf(result);
    ASSERT_EQ(command->calls.size(), 2u);
    for (size_t call = 0; call < 2; ++call)
    {
      const Seen& seen = command->calls[call];
      EXPECT_EQ(seen.document, scene->doc.get());
      EXPECT_EQ(seen.container, &parameters);
      // Each call carries exactly one object, taken in array order.
      EXPECT_EQ(seen.objects, std::vector<BaseList2D*>{scene->objects[call]});
      EXPECT_EQ(seen.selections, row.selections);
      EXPECT_TRUE(seen.usingToolIds);
      EXPECT_EQ(seen.mode, MODELINGCOMMANDMODE::ALL);
      EXPECT_EQ(seen.flags, MODELINGCOMMANDFLAGS::NONE);
    }
    EXPECT_TRUE(RecordPointerCleared(*command));
  }
}

TEST_F(ToolDelegation, DragHandsEveryObjectOverAtEveryStepAfterRestoringIt)
{
  const std::unique_ptr<Scene> scene = MakeScene(3, DOCUMENTMODE_MODEL, false);
  const std::vector<Vector> before = FirstPoints(*scene);
  const Result<void> result = Drag(*scene, {1.0, 2.0}, 0.5);
  ASSERT_TRUE(result.IsOk()) << ErrorOf(result);
  ASSERT_EQ(command->calls.size(), 6u);
  // Offsets are the summed steps times the scale: 1.0 × 0.5 = 0.5 for the first step, (1.0 + 2.0)
  // × 0.5 = 1.5 for the second; each step calls the three objects in order.
  const Float offsets[] = {0.5, 0.5, 0.5, 1.5, 1.5, 1.5};
  for (size_t call = 0; call < 6; ++call)
  {
    SCOPED_TRACE("call " + std::to_string(call));
    EXPECT_EQ(command->calls[call].objects, std::vector<BaseList2D*>{scene->objects[call % 3]});
    EXPECT_EQ(command->calls[call].toolOffset, offsets[call]);
    EXPECT_TRUE(command->calls[call].usingToolIds);
  }
  // Each step starts from the copies: every first point moved once, not once per step.
  const std::vector<Vector> after = FirstPoints(*scene);
  for (size_t i = 0; i < after.size(); ++i)
    EXPECT_EQ(after[i].x, before[i].x + 1.0);
  // A finished drag starts and ends exactly once, whatever the number of steps.
  EXPECT_EQ(window.GetDragStartCount(), 1);
  EXPECT_EQ(window.GetDragEndCount(), 1);
}

TEST_F(ToolDelegation, FailuresAreReturnedEndTheDragAndLeaveTheObjectsAsTheyWere)
{
  struct Row
  {
    const char* name;
    std::function<void(ToolDelegation&)> spoil;
    ERROR_TYPE type;
  };
  // Each row spoils one step: the module is freed, array allocation fails, or the recording
  // command fails at its second call (index 1).
  const Row rows[] = {
    {"no conversion class serves the legacy id", [](ToolDelegation&) { FreeModule(MODULE_ID); },
     ERROR_TYPE::ILLEGAL_ARGUMENT},
    {"object array cannot be made", [](ToolDelegation&) { AtomArray::SetAllocFails(true); }, ERROR_TYPE::OUT_OF_MEMORY},
    {"the command fails at the second object",
     [](ToolDelegation& t) {
       t.command->failWith = UnknownError("ZoraderoMesh GenerateOffset: failed");
       t.command->failAtCall = 1;
     },
     ERROR_TYPE::UNKNOWN},
  };
  for (const Row& row : rows)
    for (bool drag : {false, true})
    {
      SCOPED_TRACE(std::string(row.name) + (drag ? ", drag" : ", apply"));
      // A fresh fixture per run, so a freed module or a failing command from the previous run does
      // not carry over.
      TearDown();
      SetUp();
      const std::unique_ptr<Scene> scene = MakeScene(2, DOCUMENTMODE_MODEL, false);
      const std::vector<Vector> before = FirstPoints(*scene);
      const Int32 startsBefore = window.GetDragStartCount();
      const Int32 endsBefore = window.GetDragEndCount();
      row.spoil(*this);
      const Result<void> result = drag ? Drag(*scene, {1.0, 2.0}, 0.5) : Apply(*scene);
      // Cleared before any assertion, since a failing ASSERT returns early and would leave
      // allocations failing for what follows.
      AtomArray::SetAllocFails(false);
      ASSERT_TRUE(result.IsError());
      EXPECT_EQ(result.GetError().GetType(), row.type) << ErrorOf(result);
      // Two objects, so at most two calls, whichever step failed.
      EXPECT_LE(command->calls.size(), 2u);
      EXPECT_TRUE(RecordPointerCleared(*command));
      // Every drag start is matched by an end; a run that never starts one counts 0 on both sides.
      EXPECT_EQ(window.GetDragStartCount() - startsBefore, window.GetDragEndCount() - endsBefore);
      // A drag leaves every object as it was; an apply keeps the objects before the failing one.
      const std::vector<Vector> after = FirstPoints(*scene);
      // Two recorded calls in an apply mean the first object was finished before the second
      // failed.
      const bool firstDone = !drag && command->calls.size() == 2;
      EXPECT_EQ(after[0].x, before[0].x + (firstDone ? 1.0 : 0.0));
      EXPECT_EQ(after[1].x, before[1].x);
    }
}
