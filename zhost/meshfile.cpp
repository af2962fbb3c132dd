// Mesh file reading and writing by extension, each a profiled stage of a run.
#include "meshfile.h"

#include <algorithm>
#include <cctype>

#include "objreader.h"
#include "objwriter.h"
#include "redov/core/profiling.h"

namespace zhost
{
namespace
{
constexpr const char* kUnit = "zhost/meshfile";
REDOV_PROFILING_FUNCTION(g_readProfile, kUnit, "ReadMeshFile");
REDOV_PROFILING_FUNCTION(g_writeProfile, kUnit, "WriteMeshFile");

// The error for a path whose extension names no known kind.
redov::Error UnknownKindError(const std::string& path)
{
  return redov::IllegalArgumentError(path + ": unknown file type (expected " + KnownMeshFileExtensions() + ")");
}
} // namespace

MESHFILE_KIND GetMeshFileKind(const std::string& path)
{
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return MESHFILE_KIND::UNKNOWN;
  std::string extension = path.substr(dot);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == ".obj")
    return MESHFILE_KIND::OBJ;
  return MESHFILE_KIND::UNKNOWN;
}

std::string KnownMeshFileExtensions() { return ".obj"; }

redov::Result<PolygonObjectPtr> ReadMeshFile(const std::string& path, const ProgressCallback& progress)
{
  redov::ProfilingScope profile(g_readProfile, path);
  switch (GetMeshFileKind(path))
  {
    case MESHFILE_KIND::OBJ: return ReadObjFile(path, progress);
    case MESHFILE_KIND::UNKNOWN: break;
  }
  return UnknownKindError(path);
}

redov::Result<void> WriteMeshFile(PolygonObject& object, const std::string& path, const ProgressCallback& progress)
{
  redov::ProfilingScope profile(g_writeProfile, path);
  switch (GetMeshFileKind(path))
  {
    case MESHFILE_KIND::OBJ: return WriteObjFile(object, path, progress);
    case MESHFILE_KIND::UNKNOWN: break;
  }
  return UnknownKindError(path);
}

} // namespace zhost
