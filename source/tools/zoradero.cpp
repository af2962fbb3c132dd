// The thickening driver: one polygon object from its conversion to the update message.
#include "tools/zoradero.h"

#include <cmath>

#include "tools/zoradero_thicken.h"
#include "utils/meshobject_sync.h"
#include "veriri/basethread.h"
#include "veriri/polygonobject.h"

using namespace redov;

namespace
{

// Checks the driver's arguments; nothing has been touched when one is refused.
Result<void> CheckArguments(BaseObject* object, BaseDocument* document, BaseContainer* parameters,
                            const ZoraderoSettings& settings)
{
  if (!document)
    return IllegalArgumentError("Zoradero: invalid BaseDocument argument");
  if (!parameters)
    return IllegalArgumentError("Zoradero: invalid BaseContainer argument");
  if (!object || !object->IsInstanceOf(Opolygon))
    return IllegalArgumentError("Zoradero: invalid BaseObject argument");
  // NaN and the infinities pass the zero test below and would change the object for nothing.
  if (!std::isfinite(settings.offset))
    return IllegalArgumentError("Zoradero: invalid offset argument");
  return OK;
}

// Runs the engine on the state's mesh and writes the result back into the state's source.
Result<void> ThickenState(BaseDocument* document, PolyMeshState& state, const ZoraderoSettings& settings,
                          const SelectionIndexList& selections)
{
  ASSIGN_OR_RETURN(MeshObjectRef & stateMesh, state.GetMeshObject());
  // Our own reference keeps the mesh alive whatever the state does with its own.
  const MeshObjectRef mesh = stateMesh;
  RETURN_IF_ERROR(ThickenMesh(mesh, settings, selections));
  mesh->SetChangeFlags(MESHCHANGEFLAGS::GEOMETRY);
  return SyncPolyMeshState(document, GetCurrentThread(), &state, false);
}

// The object's conversion state, the engine on its mesh, the write-back and the release. The
// state is released on every path once it was had: one left half-edited in the cache would be
// handed, unconverted, to every later call for this object.
Result<void> ThickenObject(BaseDocument* document, PolygonObject* object, const ZoraderoSettings& settings,
                           const SelectionIndexList& selections)
{
  ASSIGN_OR_RETURN(PolyMeshState * state, GetPolyMeshState(document, object, true, true, SYNCFLAGS::SYNCFLAGS_ALL));
  // No input reaches this: asked to create, the lookup answers a state or an error, never null.
  if (!state)
    return NullptrError("Zoradero: invalid PolyObject pointer");
  const Result<void> thickened = ThickenState(document, *state, settings, selections);
  const Result<void> released = ReleasePolyMeshState(state, true);
  RETURN_IF_ERROR(thickened);
  return released;
}

} // namespace

Result<void> Zoradero(BaseObject* object, BaseDocument* document, BaseContainer* parameters,
                      const ZoraderoSettings& settings, const SelectionIndexList& selections)
{
  return Zoradero(object, document, parameters, settings, selections, ZORADERO_FAILURE::RESTORE);
}

Result<void> Zoradero(BaseObject* object, BaseDocument* document, BaseContainer* parameters,
                      const ZoraderoSettings& settings, const SelectionIndexList& selections,
                      ZORADERO_FAILURE onFailure)
{
  RETURN_IF_ERROR(CheckArguments(object, document, parameters, settings));
  // -0.0 compares equal to 0.0 and is nothing to do as well.
  if (settings.offset == 0.0)
    return OK;
  // The conversion and the write-back may change the object before they fail; a failed call puts
  // this copy back, so that the object ends either thickened or as it was.
  BaseObject* saved = nullptr;
  if (onFailure == ZORADERO_FAILURE::RESTORE)
  {
    saved = static_cast<BaseObject*>(object->GetClone(COPYFLAGS::NO_HIERARCHY));
    if (!saved)
      return OutOfMemoryError("Zoradero: cannot keep a copy of the object");
  }
  const Result<void> thickened = ThickenObject(document, static_cast<PolygonObject*>(object), settings, selections);
  if (saved && thickened.IsError())
    static_cast<void>(saved->CopyTo(object, COPYFLAGS::NO_HIERARCHY));
  if (saved)
    BaseObject::Free(saved);
  RETURN_IF_ERROR(thickened);
  object->Message(MSG_UPDATE);
  return OK;
}
