// Owning pointers to host objects for the host program: freed through the host when they go.
#pragma once

#include <memory>

#include "veriri/basedocument.h"
#include "veriri/polygonobject.h"

namespace zhost
{

// Frees a host object or document through the host.
struct HostFree
{
  void operator()(BaseObject* object) const { BaseObject::Free(object); }
  void operator()(BaseDocument* document) const { BaseDocument::Free(document); }
};

// A polygon object owned by the program.
using PolygonObjectPtr = std::unique_ptr<PolygonObject, HostFree>;
// A document owned by the program.
using DocumentPtr = std::unique_ptr<BaseDocument, HostFree>;

} // namespace zhost
