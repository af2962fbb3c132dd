// Classes of platform objects: a class is an Id with a factory; every object made through it
// remembers the Id of its class. Classes are entered in registries like other objects.
#pragma once

#include "redov/core/id.h"
#include "redov/core/strongref.h"

namespace redov
{

class ObjectClass;

// Base of objects made through a class: answers the Id of the class that made it.
class ClassObject : public RefCounted
{
public:
  // The Id of the object's class (empty for an object made without a class).
  const Id& GetClassId() const { return _classId; }

private:
  friend class ObjectClass;
  Id _classId;
};

// A declared class: its Id and the factory of its instances.
class ObjectClass : public RefCounted
{
public:
  // Makes a new bare instance (the class Id is set by CreateInstance); errors pass through.
  using Factory = Result<StrongRef<ClassObject>> (*)();

  ObjectClass(Id id, Factory factory) : _id(std::move(id)), _factory(factory) {}

  // The class's Id.
  const Id& GetId() const { return _id; }
  // A new instance carrying this class's Id; the factory's error, or illegal state without one.
  Result<StrongRef<ClassObject>> CreateInstance() const;
  // A new instance as a T; illegal state when the class makes something else.
  template <typename T>
  Result<StrongRef<T>> CreateInstanceAs() const
  {
    ASSIGN_OR_RETURN(StrongRef<ClassObject> object, CreateInstance());
    T* typed = dynamic_cast<T*>(object.Get());
    if (!typed)
      return IllegalStateError(
        FormatString("@: class @ does not make the asked interface", "CreateInstanceAs", _id.ToString()));
    return StrongRef<T>(typed);
  }

private:
  Id _id;
  Factory _factory = nullptr;
};

// Id of the registry of declared classes.
inline const char* const CLASS_REGISTRY_ID = "net.redov.registry.classes";

// Declares a class: makes it and enters it in the class registry (and, when registryId is not
// empty, in that registry too) under id; illegal state when id is taken in either.
Result<StrongRef<ObjectClass>> DeclareClass(const Id& id, ObjectClass::Factory factory, const Id& registryId = Id());
// Removes the class under id from the class registry and from registryId (when not empty).
void UndeclareClass(const Id& id, const Id& registryId = Id());
// The declared class under id, or null.
ObjectClass* FindClass(const Id& id);

} // namespace redov
