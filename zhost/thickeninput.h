// The input of a thickening run, as `thicken` and `drag` both take it: the mesh file read, checked
// to have polygons, and the groups that --only names found among its polygon-selection tags.
#pragma once

#include <string>
#include <vector>

#include "hostobject.h"
#include "options.h"
#include "redov/core/result.h"
#include "summary.h"

namespace zhost
{

// A read and checked input.
struct ThickenInput
{
  PolygonObjectPtr source;
  // The polygon-selection tags of source that the groups name, in their order.
  std::vector<BaseTag*> tags;
  MeshCounts counts;
};

// Reads options.input (showing progress when asked) and finds the groups options.only names;
// fails as ReadMeshFile, CheckThickenInput and FindGroupTags do.
redov::Result<ThickenInput> LoadThickenInput(const ThickenOptions& options, bool showProgress);

// Points and polygons of object.
MeshCounts CountsOf(const PolygonObject& object);

} // namespace zhost
