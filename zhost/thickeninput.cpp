// Reading and checking the input of a thickening run.
#include "thickeninput.h"

#include <cmath>

#include "meshfile.h"
#include "progress.h"
#include "thickendocument.h"

namespace zhost
{

redov::Result<ThickenInput> LoadThickenInput(const ThickenOptions& options, bool showProgress)
{
  Progress loading("loading " + options.input, showProgress);
  ThickenInput input;
  ASSIGN_OR_RETURN(input.source, ReadMeshFile(options.input, loading.Callback()));
  input.counts = CountsOf(*input.source);
  RETURN_IF_ERROR(CheckThickenInput(*input.source, options.input));
  ASSIGN_OR_RETURN(input.tags, FindGroupTags(*input.source, options.only, options.input));
  return input;
}

MeshCounts CountsOf(const PolygonObject& object)
{
  return MeshCounts{object.GetPointCount(), object.GetPolygonCount()};
}

redov::Result<void> CheckShellPoints(const PolygonObject& shell, const std::string& input, double offset)
{
  const Vector* points = shell.GetPointR();
  for (Int32 i = 0; i < shell.GetPointCount(); ++i)
  {
    if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y) || !std::isfinite(points[i].z))
      return redov::IllegalArgumentError(
        redov::FormatString("@: coordinates too large to thicken by offset @ (the shell's point @ would not be a "
                            "finite number)",
                            input, FormatOffset(offset), i + 1));
  }
  return redov::OK;
}

} // namespace zhost
