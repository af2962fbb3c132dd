// The faces of an input mesh file as its user knows them, for the messages of a run that made a shell
// of it and failed: an OBJ file's faces by their lines and its vertices as the file numbers them (from
// 1), a document's by the numbers of its polygon object's polygons and points (from 0). The file is
// read again as the run read it.
#pragma once

#include <string>

#include "hostobject.h"
#include "redov/core/result.h"

namespace zhost
{

// Why the faces of the mesh file at path along the edge joining points low and high (0-based, as the
// file is read) keep a shell from closing, or "" when their uses of it pair up: "in.obj:6: face runs
// from vertex 2 to vertex 3 as the face on line 5 does (one of them is wound against the other)", or
// for more faces "in.obj:7: edge from vertex 1 to vertex 2 is a side of 3 faces (lines 5, 6 and 7)"
// (the line of the first face beyond two), and for a document "in.vdoc: object "name": edge from
// point 0 to point 1 is a side of 3 polygons (0, 1 and 2)". Fails as reading the file does.
redov::Result<std::string> DescribeUnpairedInputEdge(const std::string& path, Int32 low, Int32 high);

} // namespace zhost
