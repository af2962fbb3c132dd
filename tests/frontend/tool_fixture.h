// Tool fixtures: documents with active polygon objects, the tool with its default parameters, a
// viewport with a scripted drag, and the results of direct driver runs to compare with.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/host/hostfixtures.h"
#include "support/host/objectcopy.h"
#include "support/state_cache_fixture.h"
#include "tools/zoradero_tool.h"
#include "veriri.h"

namespace tooltest
{

using testsupport::HostPtr;
using testsupport::ObjectCopy;

// What a scene holds besides its polygon objects.
struct SceneShape
{
  int polygonObjects = 2;  // quad strips with a UV seam, each active
  bool selected = false;   // polygons 0 and 1 of each strip selected
  bool activeNull = false; // an active null object first
  Int32 mode = DOCUMENTMODE_MODEL;
};

// A document with active objects (owned by the document).
struct Scene
{
  HostPtr<BaseDocument> doc;
  std::vector<PolygonObject*> objects;
  BaseObject* null = nullptr;
};

// A scene of shape.
Scene MakeScene(const SceneShape& shape);

// Saved copies of the scene's polygon objects.
std::vector<ObjectCopy> CopyObjects(const Scene& scene);

// Frees an AtomArray through the host.
struct AtomArrayDeleter
{
  void operator()(AtomArray* array) const { AtomArray::Free(array); }
};
using AtomArrayPtr = std::unique_ptr<AtomArray, AtomArrayDeleter>;

// An array of the scene's active objects as the host collects them (the null first when active).
AtomArrayPtr ActiveObjects(const Scene& scene);

// What the driver alone makes of a scene of shape with the tool settings of parameters, offset
// replaced by offset, each object limited to its selected polygons when the mode and selection
// call for it.
std::vector<ObjectCopy> DriverResult(const SceneShape& shape, const BaseContainer& parameters, Float offset);

// Every tool test starts with an empty event log and conversion cache, and a tool whose
// parameters hold its defaults.
class ToolTest : public testsupport::EmptyStateCacheTest
{
protected:
  void SetUp() override;

  ZoraderoTool tool;
  BaseContainer parameters;
  BaseDraw view;
  EditorWindow window;
  BaseContainer input;

  // Scripts the window's drag: steps (horizontal), then end.
  void ScriptDrag(const std::vector<Float>& steps, MOUSEDRAGRESULT end);
  // Runs CallZoradero as a drag over scene's active objects, with undo.
  redov::Result<void> DragOn(const Scene& scene);
  // Runs CallZoradero once over scene's active objects, with or without undo.
  redov::Result<void> ApplyOn(const Scene& scene, bool addUndo);
};

} // namespace tooltest
