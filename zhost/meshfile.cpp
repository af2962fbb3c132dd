// Mesh file reading and writing by extension, each a profiled stage of a run.
#include "meshfile.h"

#include <algorithm>
#include <cctype>

#include "objreader.h"
#include "objwriter.h"
#include "redov/core/profiling.h"
#include "veriri/documentfile.h"

namespace zhost
{
namespace
{
constexpr const char* kUnit = "zhost/meshfile";
REDOV_PROFILING_FUNCTION(g_readProfile, kUnit, "ReadMeshFile");
REDOV_PROFILING_FUNCTION(g_writeProfile, kUnit, "WriteMeshFile");

// The first polygon object of the tree from object on, depth first, or null.
BaseObject* FindPolygonObject(BaseObject* object)
{
  for (; object; object = object->GetNext())
  {
    if (object->IsInstanceOf(Opolygon))
      return object;
    if (BaseObject* below = FindPolygonObject(object->GetDown()))
      return below;
  }
  return nullptr;
}

// The first polygon object of the document file at path, taken out of the document.
redov::Result<PolygonObjectPtr> ReadDocumentFile(const std::string& path)
{
  ASSIGN_OR_RETURN(BaseDocument * loaded, LoadDocument(path));
  DocumentPtr document(loaded);
  BaseObject* object = FindPolygonObject(document->GetFirstObject());
  if (!object)
    return redov::IllegalArgumentError(path + ": holds no polygon object");
  object->Remove();
  return PolygonObjectPtr(static_cast<PolygonObject*>(object));
}

// Writes a document holding a copy of object to path.
redov::Result<void> WriteDocumentFile(const PolygonObject& object, const std::string& path)
{
  DocumentPtr document(BaseDocument::Alloc());
  BaseObject* copy = static_cast<BaseObject*>(object.GetClone(COPYFLAGS::NONE));
  if (!document || !copy)
  {
    BaseObject::Free(copy);
    return redov::OutOfMemoryError();
  }
  document->InsertObjectLast(copy);
  return SaveDocument(*document, path);
}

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
  if (extension == DOCUMENT_FILE_EXTENSION)
    return MESHFILE_KIND::DOCUMENT;
  return MESHFILE_KIND::UNKNOWN;
}

std::string KnownMeshFileExtensions() { return std::string(".obj or ") + DOCUMENT_FILE_EXTENSION; }

redov::Result<PolygonObjectPtr> ReadMeshFile(const std::string& path, const ProgressCallback& progress)
{
  redov::ProfilingScope profile(g_readProfile, path);
  switch (GetMeshFileKind(path))
  {
    case MESHFILE_KIND::OBJ: return ReadObjFile(path, progress);
    case MESHFILE_KIND::DOCUMENT: return ReadDocumentFile(path);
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
    case MESHFILE_KIND::DOCUMENT: return WriteDocumentFile(object, path);
    case MESHFILE_KIND::UNKNOWN: break;
  }
  return UnknownKindError(path);
}

} // namespace zhost
