// Classes of platform objects: a class is an Id with a factory; every object made through it
// remembers the Id of its class. Classes are entered in registries like other objects. A class is
// either made whole with its factory, or built from a declared component (ObjectComponent: the
// factory of the class's instances, with their construction, destruction and interface table) and
// then finalized.
#pragma once

#include "redov/core/id.h"
#include "redov/core/strongref.h"

namespace redov
{

class ObjectClass;
class ObjectComponent;

// Base of objects made through a class: answers the Id of the class that made it.
class ClassObject : public RefCounted
{
public:
  // The Id of the object's class (empty for an object made without a class).
  const Id& GetClassId() const { return _classId; }

private:
  friend class ObjectClass;
class ObjectComponent;
  Id _classId;
};

// A declared class: its Id and the factory of its instances.
class ObjectClass : public RefCounted
{
public:
  // Makes a new bare instance (the class Id is set by CreateInstance); errors pass through.
  using Factory = Result<StrongRef<ClassObject>> (*)();

  // A finalized class that makes its instances with factory.
  ObjectClass(Id id, Factory factory) : _id(std::move(id)), _factory(factory), _finalized(true) {}
  // A class without component, to be built with AddComponent and Finalize.
  explicit ObjectClass(Id id) : _id(std::move(id)) {}

  // The class's Id.
  const Id& GetId() const { return _id; }
  // Adds component as the maker of the class's instances; illegal state once the class is
  // finalized or when it has its implementation component already (a class of this platform has one).
  Result<void> AddComponent(const ObjectComponent& component);
  // Ends the class's construction; illegal state when no component was added.
  Result<void> Finalize();
  // True once the class can make instances.
  Bool IsFinalized() const { return _finalized; }
  // A new instance carrying this class's Id; the factory's error, or illegal state without one
  // or before the class is finalized.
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
  Bool _finalized = false;
};

// A declared implementation component: its Id and the factory of the objects that implement it.
class ObjectComponent : public RefCounted
{
public:
  ObjectComponent(Id id, ObjectClass::Factory factory) : _id(std::move(id)), _factory(factory) {}

  const Id& GetId() const { return _id; }
  ObjectClass::Factory GetFactory() const { return _factory; }

private:
  Id _id;
  ObjectClass::Factory _factory = nullptr;
};

// Id of the registry of declared classes.
inline const char* const CLASS_REGISTRY_ID = "net.redov.registry.classes";
// Id of the registry of declared components.
inline const char* const COMPONENT_REGISTRY_ID = "net.redov.registry.components";

// Declares a class: makes it and enters it in the class registry (and, when registryId is not
// empty, in that registry too) under id; illegal state when id is taken in either.
Result<StrongRef<ObjectClass>> DeclareClass(const Id& id, ObjectClass::Factory factory, const Id& registryId = Id());
// Removes the class under id from the class registry and from registryId (when not empty).
void UndeclareClass(const Id& id, const Id& registryId = Id());
// The declared class under id, or null.
ObjectClass* FindClass(const Id& id);
// The declared component under id, or null.
ObjectComponent* FindComponent(const Id& id);
// The usual making of a declared class: allocates a class object under id, adds the declared
// component of the same id and finalizes it. Out of memory when the allocation fails, illegal state
// when no such component is declared.
Result<StrongRef<ObjectClass>> MakeClassOfComponent(const Id& id);

} // namespace redov
