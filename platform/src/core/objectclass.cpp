// Declared classes: made on declaration, found through the class registry.
#include "redov/core/objectclass.h"

#include "redov/core/registry.h"

namespace redov
{

// A class takes a single component, keeping only its factory. A second call fails, and so does any
// call after Finalize.
Result<void> ObjectClass::AddComponent(const ObjectComponent& component)
{
  if (_finalized)
    return IllegalStateError(FormatString("@: class @ is finalized", "AddComponent", _id.ToString()));
  if (_factory)
    return IllegalStateError(
      FormatString("@: class @ has its implementation component already", "AddComponent", _id.ToString()));
  _factory = component.GetFactory();
  return OK;
}

// CreateInstance refuses until this has run, and this refuses a class that was given no factory.
Result<void> ObjectClass::Finalize()
{
  if (!_factory)
    return IllegalStateError(FormatString("@: class @ has no component", "Finalize", _id.ToString()));
  _finalized = true;
  return OK;
}

Result<StrongRef<ClassObject>> ObjectClass::CreateInstance() const
{
  if (!_finalized)
    return IllegalStateError(FormatString("@: class @ is not finalized", "CreateInstance", _id.ToString()));
  if (!_factory)
    return IllegalStateError(FormatString("@: class @ has no factory", "CreateInstance", _id.ToString()));
  ASSIGN_OR_RETURN(StrongRef<ClassObject> object, _factory());
  if (!object)
    return IllegalStateError(FormatString("@: class @ made no object", "CreateInstance", _id.ToString()));
  // The made object records the id of the class that created it.
  object->_classId = _id;
  return object;
}

// The class goes into the class registry and, when registryId is not empty, into that registry as
// well. If the second insert fails, or that registry cannot be had, the first insert is undone, so
// the class ends up in neither.
Result<StrongRef<ObjectClass>> DeclareClass(const Id& id, ObjectClass::Factory factory, const Id& registryId)
{
  // GetRegistry makes the class registry on first use.
  ASSIGN_OR_RETURN(Registry & classes, GetRegistry(Id(CLASS_REGISTRY_ID)));
  ASSIGN_OR_RETURN(StrongRef<ObjectClass> declared, NewObject<ObjectClass>(id, factory));
  RETURN_IF_ERROR(classes.InsertEntry(id, declared));
  if (!registryId.IsEmpty())
  {
    Result<Registry&> target = GetRegistry(registryId);
    Result<void> inserted =
      target.IsOk() ? target.GetValue().InsertEntry(id, declared) : Result<void>(target.GetError());
    if (inserted.IsError())
    {
      classes.EraseEntry(id);
      return inserted.GetError();
    }
  }
  return declared;
}

// Uses FindRegistry, which creates no registry, so only registries that already exist are touched.
void UndeclareClass(const Id& id, const Id& registryId)
{
  if (Registry* classes = FindRegistry(Id(CLASS_REGISTRY_ID)))
    classes->EraseEntry(id);
  if (registryId.IsEmpty())
    return;
  if (Registry* target = FindRegistry(registryId))
    target->EraseEntry(id);
}

ObjectClass* FindClass(const Id& id) { return FindRegistryEntry<ObjectClass>(Id(CLASS_REGISTRY_ID), id); }

ObjectComponent* FindComponent(const Id& id)
{
  return FindRegistryEntry<ObjectComponent>(Id(COMPONENT_REGISTRY_ID), id);
}

// Makes a finalized class that shares its id with a declared component. The class is not entered
// in any registry.
Result<StrongRef<ObjectClass>> MakeClassOfComponent(const Id& id)
{
  const ObjectComponent* component = FindComponent(id);
  if (!component)
    return IllegalStateError(FormatString("@: no component @ is declared", "MakeClassOfComponent", id.ToString()));
  ASSIGN_OR_RETURN(StrongRef<ObjectClass> made, NewObject<ObjectClass>(id));
  RETURN_IF_ERROR(made->AddComponent(*component));
  RETURN_IF_ERROR(made->Finalize());
  return made;
}

} // namespace redov
