// Temporary: operations not written yet report that they are not implemented.
#include "redov/mesh/meshmapcontainer.h"
#include "redov/mesh/meshobject.h"
#include "redov/mesh/meshvaluetypes.h"

namespace redov
{

// Expands to a return of FunctionNotImplementedError carrying the enclosing function's name, so it
// can only stand in a function whose result type accepts that error.
#define NOT_YET return FunctionNotImplementedError(__func__)











// Returns a default-constructed Vector whatever the arguments, and reports no error, unlike the
// functions below.
Vector MeshObjectInterface::CalculatePolygonNormal(Int, Bool, Int32) const { return {}; }
// Each of these functions ignores its arguments and returns the not-implemented error from
// NOT_YET.
Result<void> MeshObjectInterface::TessellatePolygon(ModelingContext&, Int, Int32) { NOT_YET; }
Result<void> MeshObjectInterface::FindEdges(MeshValue, MeshValue, BaseArray<MeshEdge>&) const { NOT_YET; }
Result<void> MeshObjectInterface::FindConnectedPolygons(const MeshEdge&, const MeshMap*, IndexSet&) const { NOT_YET; }
Result<void> MeshObjectInterface::FindConnectedPolygons(const MeshMap*, MeshValue, MeshValue, Int32, IndexSet&) const { NOT_YET; }
Result<void> MeshObjectInterface::FindConnectedPolygonGroups(const MeshMap*, MeshValue, BaseArray<IndexSet>&) const { NOT_YET; }
Result<void> MeshObjectInterface::RemovePolygons(ModelingContext&, const IndexSet&, Bool) { NOT_YET; }
Result<void> MeshObjectInterface::Compact(ModelingContext&, Bool, MeshCompactCallback*) { NOT_YET; }
Result<void> MeshObjectInterface::ReverseOutlines(ModelingContext&, const IndexSet&) { NOT_YET; }


} // namespace redov
