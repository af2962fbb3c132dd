// The faces of an input mesh file as its user knows them, for the messages of a run that made a shell
// of it and failed: an OBJ file's faces by their lines and its vertices as the file numbers them (from
// 1), a document's by the numbers of its polygon object's polygons and points (from 0). The file is
// read again as the run read it.
#pragma once

#include <string>
#include <vector>

#include "hostobject.h"
#include "options.h"
#include "redov/core/result.h"

namespace zhost
{

// An n-gon of an input file: where the user finds it ("in.obj:8", the line of its face, or "in.vdoc:
// object "name": n-gon 3"), its outline's corners and whether the groups of a run select it.
struct InputNgon
{
  std::string place;
  Int32 corners = 0;
  bool selected = true;
};

// The n-gons of the mesh file at path in the order they are read (an OBJ file's faces of more than
// four corners once merged, in file order), each selected when groups is empty or a group of groups
// holds its polygons. Fails as reading the file and finding the groups do.
redov::Result<std::vector<InputNgon>> ListInputNgons(const std::string& path, const std::vector<std::string>& groups);

// error as the user reads it when it is the OBJ writer's refusal of a face of shell, the shell made
// of the input of options, that would not read back ("out.obj: face 5 would not read back (reason)"):
// named by the input's face it was made from, as ListInputNgons places it ("in.obj:8: the face's
// offset would not read back from out.obj (reason)", or "the face would not read back" for a face of
// the source). The shell's n-gons are the source's that stay, then the offsets of those thickened,
// each in order. Any other error, or one whose face is not traced to the input, is kept as it is.
redov::Error NameShellFaceByInput(const redov::Error& error, PolygonObject& shell, const ThickenOptions& options);

// Why the faces of the mesh file at path along the edge joining points low and high (0-based, as the
// file is read) keep a shell from closing, or "" when their uses of it pair up: "in.obj:6: face runs
// from vertex 2 to vertex 3 as the face on line 5 does (one of them is wound against the other)", or
// for more faces "in.obj:7: edge from vertex 1 to vertex 2 is a side of 3 faces (lines 5, 6 and 7)"
// (the line of the first face beyond two), and for a document "in.vdoc: object "name": edge from
// point 0 to point 1 is a side of 3 polygons (0, 1 and 2)". Fails as reading the file does.
redov::Result<std::string> DescribeUnpairedInputEdge(const std::string& path, Int32 low, Int32 high);

} // namespace zhost
