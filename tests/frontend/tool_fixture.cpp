/*
 * Builds the scenes and reference results the tool tests compare against. MakeScene gives a
 * document that owns its active quad strips, and CopyObjects snapshots them so a test can compare
 * before and after. DriverResult runs Zoradero directly on a fresh scene of the same shape, which
 * is the expected outcome of a tool run. The ToolTest methods reach CallZoradero in two ways:
 * DragOn passes the view, window and input, while ApplyOn passes null for all three. Both act on
 * the objects the host collects as active.
 */
#include "tool_fixture.h"

#include "support/host/tagfixtures.h"
#include "tools/zoradero.h"
#include "veriri/hostevents.h"

namespace tooltest
{

Scene MakeScene(const SceneShape& shape)
{
  // The document owns every inserted object; objects and null only keep raw pointers into it.
  Scene scene{testsupport::MakeDocument(), {}, nullptr};
  EXPECT_TRUE(scene.doc->SetMode(shape.mode));
  // The null is inserted before the strips so that it comes first when the host collects active
  // objects.
  if (shape.activeNull)
  {
    scene.null = BaseObject::Alloc(Onull);
    scene.null->SetActive(true);
    scene.doc->InsertObjectLast(scene.null);
  }
  for (int index = 0; index < shape.polygonObjects; ++index)
  {
    // Strip sizes grow with the index (3, 4, …), so no two objects in a scene are equal.
    HostPtr<PolygonObject> strip = testsupport::MakeQuadStrip(3 + index);
    testsupport::AddSeamUVWTag(strip.get(), 1);
    if (shape.selected)
    {
      EXPECT_TRUE(strip->GetPolygonS()->SelectAll(0, 1));
    }
    strip->SetActive(true);
    scene.objects.push_back(testsupport::InsertIntoDocument(scene.doc.get(), std::move(strip)));
  }
  return scene;
}

std::vector<ObjectCopy> CopyObjects(const Scene& scene)
{
  std::vector<ObjectCopy> copies;
  for (const PolygonObject* object : scene.objects)
    copies.push_back(testsupport::CopyObject(*object));
  return copies;
}

AtomArrayPtr ActiveObjects(const Scene& scene)
{
  AtomArrayPtr array(AtomArray::Alloc());
  EXPECT_TRUE(scene.doc->CollectActiveObjectsOfType(array.get(), GETACTIVEOBJECTFLAGS::CHILDREN, NOTOK, NOTOK));
  return array;
}

std::vector<ObjectCopy> DriverResult(const SceneShape& shape, const BaseContainer& parameters, Float offset)
{
  // A separate scene is built so that the driver runs on untouched originals and the scene under
  // test is left alone.
  Scene scene = MakeScene(shape);
  ZoraderoSettings settings = ReadToolSettings(parameters);
  settings.offset = offset;
  SelectionIndexList selections;
  // A selection list holding entry 0 is passed only in polygon mode with a selection. Otherwise
  // the list stays empty.
  if (shape.mode == DOCUMENTMODE_POLYGONS && shape.selected)
  {
    EXPECT_TRUE(selections.Append(0).IsOk());
  }
  BaseContainer unused;
  for (PolygonObject* object : scene.objects)
  {
    const redov::Result<void> thickened = Zoradero(object, scene.doc.get(), &unused, settings, selections);
    EXPECT_TRUE(thickened.IsOk()) << thickened.GetError().ToString();
  }
  return CopyObjects(scene);
}

void ToolTest::SetUp()
{
  // The base SetUp runs first so that the state cache is empty before the tool is set up.
  EmptyStateCacheTest::SetUp();
  ClearHostEvents();
  tool.InitDefaults(nullptr, parameters);
}

void ToolTest::ScriptDrag(const std::vector<Float>& steps, MOUSEDRAGRESULT end)
{
  // Clearing first keeps steps from an earlier script in the same test from piling up.
  window.ClearDragSteps();
  for (Float step : steps)
  {
    ASSERT_TRUE(window.AddDragStep(step));
  }
  window.SetDragEnd(end);
}

redov::Result<void> ToolTest::DragOn(const Scene& scene)
{
  AtomArrayPtr objects = ActiveObjects(scene);
  // The final true asks for undo entries, so a successful drag leaves one per polygon object.
  return tool.CallZoradero(objects.get(), scene.doc.get(), &parameters, &view, &window, &input, true);
}

redov::Result<void> ToolTest::ApplyOn(const Scene& scene, bool addUndo)
{
  AtomArrayPtr objects = ActiveObjects(scene);
  return tool.CallZoradero(objects.get(), scene.doc.get(), &parameters, nullptr, nullptr, nullptr, addUndo);
}

} // namespace tooltest
