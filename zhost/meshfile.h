// Mesh files by extension: ".obj" (Wavefront OBJ) and ".vdoc" (the host's document file, which
// keeps every tag, custom data included) for reading and writing polygon objects.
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
  DOCUMENT,
};

// The kind of file path names, by its extension (any letter case).
MESHFILE_KIND GetMeshFileKind(const std::string& path);

// The extensions the program knows, for messages (".obj or .vdoc").
std::string KnownMeshFileExtensions();

// Reads the polygon object of the mesh file at path (of a document: its first polygon object, depth
// first); fails as the kind's reader does, with "path: holds no polygon object" for a document
// without one, with "path: object "name": uvw tag, polygon P, holds a value a 32-bit float cannot
// hold" (or normal tag) for texture coordinates and normals an OBJ file refuses too, and with
// "path: unknown file type" for an unknown extension.
redov::Result<PolygonObjectPtr> ReadMeshFile(const std::string& path, const ProgressCallback& progress = {});

// Writes object to the mesh file at path, all or nothing (a document holds a copy of object); fails
// as the kind's writer does, for a document also as ReadMeshFile would read it, and with "path:
// unknown file type" for an unknown extension.
redov::Result<void> WriteMeshFile(PolygonObject& object, const std::string& path,
                                  const ProgressCallback& progress = {});

} // namespace zhost
