// Declared classes: made on declaration, found through the class registry.
#include "redov/core/objectclass.h"

#include "redov/core/registry.h"

namespace redov
{

Result<StrongRef<ClassObject>> ObjectClass::CreateInstance() const
{
  if (!_factory)
    return IllegalStateError(FormatString("@: class @ has no factory", "CreateInstance", _id.ToString()));
  ASSIGN_OR_RETURN(StrongRef<ClassObject> object, _factory());
  if (!object)
    return IllegalStateError(FormatString("@: class @ made no object", "CreateInstance", _id.ToString()));
  object->_classId = _id;
  return object;
}

Result<StrongRef<ObjectClass>> DeclareClass(const Id& id, ObjectClass::Factory factory, const Id& registryId)
{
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

} // namespace redov
