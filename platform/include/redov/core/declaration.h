// Declarations: what a module offers the platform by name (Ids, implementation components and
// classes made of them), written as static records that link themselves into a process-wide list
// while the module's library loads. The platform resolves a module's declarations when it
// initialises the module, before the module's init records run: every Id, then every component
// (entered in the component registry), then every class (its making step run once, the class
// entered in the class registry), each kind in list order. Freeing the module releases them the
// other way round, after its free callbacks. A declaration asked for before its module was
// initialised resolves itself then (a program that links the module's code without loading it).
#pragma once

#include <string_view>

#include "redov/core/objectclass.h"
#include "redov/core/staticlist.h"

namespace redov
{

// The kinds of declaration, in the order they are resolved.
enum class DECLARATIONKIND : Int32
{
  ID = 0,
  COMPONENT = 1,
  CLASS = 2,
};

// A static record {module, source unit, id text, kind}. Constructing it appends it to the
// declaration list; destroying it removes it (and drops what it holds, without touching the
// registries: a module is freed before its library closes). Define records at namespace scope.
class Declaration : public StaticListNode<Declaration>
{
public:
  Declaration(const char* module, const char* unit, const char* id, DECLARATIONKIND kind);
  virtual ~Declaration();
  Declaration(const Declaration&) = delete;
  Declaration& operator=(const Declaration&) = delete;

  const char* GetModule() const { return _module; }
  const char* GetUnit() const { return _unit; }
  const char* GetIdText() const { return _id; }
  DECLARATIONKIND GetKind() const { return _kind; }
  // True between a successful resolution and the release.
  Bool IsResolved() const { return _resolved; }

  // Resolves the declaration unless it is resolved; the error of its making step.
  Result<void> Resolve();
  // Releases what the resolution made; harmless when it is not resolved.
  void Release();

protected:
  // Makes the declared thing; called once per resolution.
  virtual Result<void> Make() = 0;
  // Drops the declared thing (entries it made in registries included).
  virtual void Drop() = 0;

private:
  const char* _module;
  const char* _unit;
  const char* _id;
  DECLARATIONKIND _kind;
  Bool _resolved = false;
};

// An Id declaration: the Id made from its text while the declaration is resolved.
class IdDeclaration : public Declaration
{
public:
  IdDeclaration(const char* module, const char* unit, const char* id);
  // The declared Id (resolved now when needed); empty when it cannot be resolved.
  Id Get();

private:
  Result<void> Make() override;
  void Drop() override;
  Id _value;
};

// A component declaration: an ObjectComponent entered in the component registry under the id.
class ComponentDeclaration : public Declaration
{
public:
  ComponentDeclaration(const char* module, const char* unit, const char* id, ObjectClass::Factory factory);

private:
  Result<void> Make() override;
  void Drop() override;
  ObjectClass::Factory _factory;
  StrongRef<ObjectComponent> _value;
};

// A class declaration: the class its making step gives, entered in the class registry under the id
// and held as the declaration's value.
class ClassDeclaration : public Declaration
{
public:
  // Makes the class under the given id (usually MakeClassOfComponent); errors fail the resolution.
  using Making = Result<StrongRef<ObjectClass>> (*)(const Id& id);

  ClassDeclaration(const char* module, const char* unit, const char* id, Making making);
  // The declared class (resolved now, with the components of its module, when needed); null
  // when it cannot be resolved.
  ObjectClass* Get();

private:
  Result<void> Make() override;
  void Drop() override;
  Making _making;
  StrongRef<ObjectClass> _value;
};

// Resolves module's declarations (Ids, components, classes). When one fails, those resolved so
// far are released and its error is returned, naming the declaration.
Result<void> ResolveDeclarations(std::string_view module);

// Releases module's declarations in reverse order (classes, components, Ids).
void ReleaseDeclarations(std::string_view module);

// Number of module's declarations of kind in the list.
Int GetDeclarationCount(std::string_view module, DECLARATIONKIND kind);

} // namespace redov
