// Mesh file reading and writing by extension, each a profiled stage of a run.
#include "meshfile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>

#include "failure.h"
#include "meshinfo.h"
#include "objparse.h"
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

// Fails with "path: object "name": kind tag, polygon P, holds a value a 32-bit float cannot hold"
// for the first polygon whose corner values in the tag of TYPE (Tuvw or Tnormal) are not all ones
// an OBJ file can hold: they are thickened as Float32, so a larger one would become infinite.
template <Int32 TYPE>
redov::Result<void> CheckCornerValues(const PolygonObject& object, const std::string& path)
{
  for (const BaseTag* tag = object.GetFirstTag(); tag; tag = tag->GetNext())
  {
    const auto* values = tag->ReadableData<TYPE>();
    for (Int32 p = 0; values && p < tag->GetElementCount(); ++p)
    {
      for (const Vector& value : {values[p].a, values[p].b, values[p].c, values[p].d})
      {
        if (!IsObjCornerValue(value.x) || !IsObjCornerValue(value.y) || !IsObjCornerValue(value.z))
          return redov::IllegalArgumentError(
            redov::FormatString("@: object \"@\": @ tag, polygon @, holds a value a 32-bit float cannot hold", path,
                                object.GetName(), TagKindName(*tag), p));
      }
    }
  }
  return redov::OK;
}

// Checks the texture coordinates and normals of object stored in the document file at path.
redov::Result<void> CheckDocumentCornerValues(const PolygonObject& object, const std::string& path)
{
  RETURN_IF_ERROR(CheckCornerValues<Tuvw>(object, path));
  return CheckCornerValues<Tnormal>(object, path);
}

// The first polygon object of the document file at path, taken out of the document; fails as
// CheckDocumentCornerValues does.
redov::Result<PolygonObjectPtr> ReadDocumentFile(const std::string& path)
{
  ASSIGN_OR_RETURN(BaseDocument * loaded, LoadDocument(path));
  DocumentPtr document(loaded);
  BaseObject* object = FindPolygonObject(document->GetFirstObject());
  if (!object)
    return redov::IllegalArgumentError(path + ": holds no polygon object");
  RETURN_IF_ERROR(CheckDocumentCornerValues(*static_cast<PolygonObject*>(object), path));
  object->Remove();
  return PolygonObjectPtr(static_cast<PolygonObject*>(object));
}

// Writes a document holding a copy of object to path, checked as it will be read.
redov::Result<void> WriteDocumentFile(const PolygonObject& object, const std::string& path)
{
  RETURN_IF_ERROR(CheckDocumentCornerValues(object, path));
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

// The faces of the OBJ file at path: its lines whose first word is "f" (lines end at LF or CR). Reads
// the file in small pieces, so that it works when memory has run out; -1 when it cannot be read.
Int64 CountObjFaces(const std::string& path)
{
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file)
    return -1;
  char piece[1 << 14];
  Int64 faces = 0;
  // Where the scan is on its line: before the first word, on an "f" first, or past the first word.
  enum class AT { START, F, REST } at = AT::START;
  std::size_t read = 0;
  while ((read = std::fread(piece, 1, sizeof(piece), file.get())) > 0)
  {
    for (std::size_t i = 0; i < read; ++i)
    {
      const char c = piece[i];
      const bool blank = c == ' ' || c == '\t';
      if (c == '\n' || c == '\r')
      {
        faces += at == AT::F ? 1 : 0;
        at = AT::START;
      }
      else if (at == AT::START && !blank)
        at = c == 'f' ? AT::F : AT::REST;
      else if (at == AT::F)
      {
        faces += blank ? 1 : 0;
        at = AT::REST;
      }
    }
  }
  return faces + (at == AT::F ? 1 : 0);
}

// What reading the mesh file at path does, for a message about memory running out.
std::string ReadingWhat(const std::string& path)
{
  if (GetMeshFileKind(path) != MESHFILE_KIND::OBJ)
    return "read the document";
  const Int64 faces = CountObjFaces(path);
  return faces < 0 ? "read it" : "read " + FormatCountOf(faces, "face");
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
  redov::Result<PolygonObjectPtr> object = redov::CatchAllocFailure([&]() -> redov::Result<PolygonObjectPtr> {
    switch (GetMeshFileKind(path))
    {
      case MESHFILE_KIND::OBJ: return ReadObjFile(path, progress);
      case MESHFILE_KIND::DOCUMENT: return ReadDocumentFile(path);
      case MESHFILE_KIND::UNKNOWN: break;
    }
    return UnknownKindError(path);
  });
  if (object.IsError())
    return InWords(object.GetError(), path, ReadingWhat(path));
  return object;
}

redov::Result<void> WriteMeshFile(PolygonObject& object, const std::string& path, const ProgressCallback& progress)
{
  redov::ProfilingScope profile(g_writeProfile, path);
  redov::Result<void> written = redov::CatchAllocFailure([&]() -> redov::Result<void> {
    switch (GetMeshFileKind(path))
    {
      case MESHFILE_KIND::OBJ: return WriteObjFile(object, path, progress);
      case MESHFILE_KIND::DOCUMENT: return WriteDocumentFile(object, path);
      case MESHFILE_KIND::UNKNOWN: break;
    }
    return UnknownKindError(path);
  });
  const Int32 polygons = object.GetPolygonCount();
  return InWords(std::move(written), path, "write " + FormatCountOf(polygons, "polygon"));
}

} // namespace zhost
