// Shell checks for tests: closed and consistently oriented surfaces, enclosed volume, element counts.
#pragma once

#include <string>

#include "redov/mesh/meshobject.h"

namespace testsupport
{

struct ShellReport
{
  int vertexCount = 0;
  int polygonCount = 0;
  // Undirected edges over all outlines (holes included).
  int edgeCount = 0;
  // Edges not used by exactly two polygon sides running in opposite directions.
  int badEdgeCount = 0;
  // Edges used more often in one direction than in the other: open or wound against each other.
  int unpairedEdgeCount = 0;
  // Signed volume enclosed by the polygons (positive when their normals face outward).
  double signedVolume = 0.0;
  // The first bad edge as "a-b: uses n, direction sum s", empty when there is none.
  std::string firstProblem;

  // True when every edge has exactly two opposite uses: a closed, consistently oriented surface.
  bool IsWatertight() const { return badEdgeCount == 0; }
  // True when every edge is used as often in one direction as in the other: closed and oriented, also
  // where surfaces touch at a point or four faces meet at an edge in two opposite pairs.
  bool IsClosedAndOriented() const { return unpairedEdgeCount == 0; }
};

// Checks every outline segment of every polygon of mesh and sums the volume of the cones from each
// polygon's hull centroid over its outlines (exact for any closed surface).
ShellReport CheckShell(const redov::MeshObjectInterface& mesh);

// CheckShell of the points and faces of an OBJ file, read by a parser of its own (so a check does not
// rest on the program's reader); fails the test when the faces do not build a mesh.
ShellReport CheckObjShell(const std::string& path);

} // namespace testsupport
