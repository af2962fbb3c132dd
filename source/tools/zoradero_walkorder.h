// ZoraderoWalkOrder: a spatial order for the engine's loops over a large mesh whose arrays come in no
// local order (the open-edge search over the polygons uses it). Elements are visited along a Z-order
// (Morton) curve through their positions, so that elements near each other in space, which share
// polygons, lists and positions, are visited close together in time however the mesh's arrays are
// ordered. Only the order of the work changes: every result is still written at its own element's
// index, so the output is the same bits in any order. Loops whose own arrays stream in index order
// and whose scattered reads can be asked for ahead keep index order instead.
// A code packs 10 bits per axis of a position scaled into the mesh's bounding box; orders are sorted
// by code with a stable radix sort (ties keep index order), in time linear in the element count.
#pragma once

#include <atomic>

#include "redov/core/basearray.h"
#include "redov/mesh/meshobject.h"

// When off, the engine's loops always run in index order (tests compare both orders); on by default.
extern std::atomic<redov::Bool> g_zoraderoSpatialWalks;
// Meshes with fewer polygons keep index order: their data stays in the caches, so a walk only adds
// its own cost (tests lower it to walk small meshes).
extern std::atomic<redov::Int> g_zoraderoSpatialWalkMinPolygons;

namespace ZoraderoWalkOrder
{

// How many elements ahead of the current one a loop asks for the data of the next ones: far enough
// for the memory system to deliver, near enough that nothing is evicted before use.
inline constexpr redov::Int kPrefetchDistance = 8;

// Hint that the line holding address will be read soon; never faults, changes nothing.
inline void PrefetchRead(const void* address) { __builtin_prefetch(address, 0, 3); }

// True when the mesh's own order already keeps neighbours together: at least half of the polygons
// start within kNearVertices vertex indices of the polygon before them (as generated and most
// modelled meshes do). The loops then keep index order, which the memory system streams best; a
// mesh with fewer than two polygons counts as ordered.
redov::Bool IsIndexOrderLocal(const redov::MeshObjectInterface& mesh);

// The Morton code of every vertex of mesh (map 0's positions) in codes; a non-finite coordinate
// counts as the box's low side. Fails only for lack of memory.
redov::Result<void> ComputeVertexCodes(const redov::MeshObjectInterface& mesh, redov::BaseArray<redov::UInt32>& codes);

// Positions 0 .. count - 1 of codes ordered by code, ties by position; fails only for lack of memory.
redov::Result<void> SortByCode(const redov::BaseArray<redov::UInt32>& codes, redov::BaseArray<redov::Int32>& order);

} // namespace ZoraderoWalkOrder
