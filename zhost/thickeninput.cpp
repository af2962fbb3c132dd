// Reading and checking the input of a thickening run.
#include "thickeninput.h"

#include "meshfile.h"
#include "progress.h"
#include "thickendocument.h"

namespace zhost
{

redov::Result<ThickenInput> LoadThickenInput(const ThickenOptions& options, bool showProgress)
{
  // The Progress lives until the function returns, so its line is erased on every return,
  // including early failures.
  Progress loading("loading " + options.input, showProgress);
  ThickenInput input;
  ASSIGN_OR_RETURN(input.source, ReadMeshFile(options.input, loading.Callback()));
  input.counts = CountsOf(*input.source);
  // The checks run in order and the first failure is returned, so groups are only looked up on an
  // object that has polygons.
  RETURN_IF_ERROR(CheckThickenInput(*input.source, options.input));
  ASSIGN_OR_RETURN(input.tags, FindGroupTags(*input.source, options.only, options.input));
  return input;
}

MeshCounts CountsOf(const PolygonObject& object)
{
  return MeshCounts{object.GetPointCount(), object.GetPolygonCount()};
}

} // namespace zhost
