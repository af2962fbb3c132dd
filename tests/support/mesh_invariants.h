// Invariant check of a mesh object for tests.
#pragma once

#include <string>

#include "redov/mesh/meshobject.h"

namespace testsupport
{

// Checks the kernel's invariants on a mesh: polygon vertex indices in range, vertex-polygon lists
// equal to a rebuild, every map with one slot per vertex, blocks naming existing polygons around their
// vertex, no joined entry 0, selections in range. Returns "" when all hold, else the first failure.
std::string CheckMeshInvariants(const redov::MeshObjectInterface& mesh);

} // namespace testsupport
