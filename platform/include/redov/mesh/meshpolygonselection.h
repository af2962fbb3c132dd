// MeshPolygonSelection: a set of selected polygons, iterated in ascending order.
#pragma once

#include "redov/mesh/meshindexselection.h"

namespace redov
{

class MeshPolygonSelection : public MeshIndexSelection
{
};

} // namespace redov
