// Mesh files by extension: ".obj" (Wavefront OBJ) for reading and writing polygon objects.
#pragma once

#include <string>

#include "hostobject.h"
#include "progress.h"
#include "redov/core/result.h"

namespace zhost
{

// The kinds of mesh file the program reads and writes.
enum class MESHFILE_KIND
{
  UNKNOWN,
  OBJ,
};

// The kind of file path names, by its extension (any letter case).
MESHFILE_KIND GetMeshFileKind(const std::string& path);

// The extensions the program knows, for messages (".obj").
std::string KnownMeshFileExtensions();

// Reads the polygon object of the mesh file at path; fails as the kind's reader does, and with
// "path: unknown file type" for an unknown extension.
redov::Result<PolygonObjectPtr> ReadMeshFile(const std::string& path, const ProgressCallback& progress = {});

// Writes object to the mesh file at path, all or nothing; fails as the kind's writer does, and
// with "path: unknown file type" for an unknown extension.
redov::Result<void> WriteMeshFile(PolygonObject& object, const std::string& path,
                                  const ProgressCallback& progress = {});

} // namespace zhost
