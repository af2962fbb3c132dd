// The process-wide declaration list and the resolution of a module's declarations.
#include "redov/core/declaration.h"

#include <mutex>

#include "redov/core/registry.h"

namespace redov
{

namespace
{
// Constant-initialized, so the list exists before any static Declaration's constructor links into
// it, whatever the order of dynamic initialization across units.
constinit StaticList<Declaration> g_declarations;

// Held while declarations resolve or release (before the list's own lock when both are taken).
std::recursive_mutex& ResolutionMutex()
{
  // Recursive, because Get, ResolveDeclarations and ReleaseDeclarations hold it while Resolve or
  // Release take it again.
  static std::recursive_mutex mutex;
  return mutex;
}

// The order resolution follows: ids, then components, then classes; releases walk it backwards.
constexpr DECLARATIONKIND KINDS_IN_ORDER[] = {DECLARATIONKIND::ID, DECLARATIONKIND::COMPONENT, DECLARATIONKIND::CLASS};

// True when declaration belongs to module.
Bool BelongsTo(const Declaration& declaration, std::string_view module) { return module == declaration.GetModule(); }

// Releases module's resolved declarations of kind, from the last of the list back.
void ReleaseKind(std::string_view module, DECLARATIONKIND kind)
{
  // Walking from the last entry back undoes declarations in the reverse of their order in the
  // list.
  for (Declaration* declaration = g_declarations.GetLast(); declaration; declaration = declaration->GetPrevious())
  {
    if (BelongsTo(*declaration, module) && declaration->GetKind() == kind)
      declaration->Release();
  }
}

// Releases module's declarations of every kind before last (in reverse order of kinds).
void ReleaseKindsBefore(std::string_view module, Int last)
{
  // Example: last 3 releases classes, then components, then ids.
  for (Int k = last - 1; k >= 0; --k)
    ReleaseKind(module, KINDS_IN_ORDER[k]);
}

// Resolves module's declarations of the first kindCount kinds (list locked, resolution held); on
// failure everything resolved by this call's kinds is released.
Result<void> ResolveKinds(std::string_view module, Int kindCount)
{
  for (Int k = 0; k < kindCount; ++k)
  {
    for (Declaration* declaration = g_declarations.GetFirst(); declaration; declaration = declaration->GetNext())
    {
      if (!BelongsTo(*declaration, module) || declaration->GetKind() != KINDS_IN_ORDER[k])
        continue;
      Result<void> resolved = declaration->Resolve();
      if (resolved.IsError())
      {
        // Releases every resolved declaration of kinds 0 to k in the module, including those
        // resolved before this call.
        ReleaseKindsBefore(module, k + 1);
        const Error& error = resolved.GetError();
        // The error keeps its type, file and line, but its message names the failing declaration
        // and its unit.
        return Error(error.GetType(),
                     FormatString("declaration @ of @: @", declaration->GetIdText(), declaration->GetUnit(),
                                  error.GetMessage()),
                     error.GetFile(), error.GetLine());
      }
    }
  }
  return OK;
}

// Removes the entry of key from registry registryId when it is object.
void EraseOwnEntry(const char* registryId, const Id& key, const RefCounted* object)
{
  Registry* registry = FindRegistry(Id(registryId));
  // Erases only when the key still maps to this object, so an entry that another object now holds
  // under the same key survives.
  if (registry && object && registry->FindEntry(key) == object)
    registry->EraseEntry(key);
}
} // namespace

Declaration::Declaration(const char* module, const char* unit, const char* id, DECLARATIONKIND kind)
  : _module(module), _unit(unit), _id(id), _kind(kind)
{
  // A declaration joins the process-wide list on construction and leaves it on destruction.
  g_declarations.Link(this);
}

Declaration::~Declaration() { g_declarations.Unlink(this); }

Result<void> Declaration::Resolve()
{
  std::lock_guard lock(ResolutionMutex());
  // A resolved declaration is not made twice; _resolved is set only after Make succeeds, so a
  // later call retries a failed Make.
  if (_resolved)
    return OK;
  RETURN_IF_ERROR(Make());
  _resolved = true;
  return OK;
}

void Declaration::Release()
{
  std::lock_guard lock(ResolutionMutex());
  // Drop runs only for a resolved declaration, and once for each resolution.
  if (!_resolved)
    return;
  Drop();
  _resolved = false;
}

IdDeclaration::IdDeclaration(const char* module, const char* unit, const char* id)
  : Declaration(module, unit, id, DECLARATIONKIND::ID)
{
}

Id IdDeclaration::Get()
{
  std::lock_guard lock(ResolutionMutex());
  // A failed resolution yields an empty Id rather than an error.
  if (Resolve().IsError())
    return Id();
  return _value;
}

Result<void> IdDeclaration::Make()
{
  _value = Id(GetIdText());
  return OK;
}

void IdDeclaration::Drop() { _value = Id(); }

ComponentDeclaration::ComponentDeclaration(const char* module, const char* unit, const char* id,
                                           ObjectClass::Factory factory)
  : Declaration(module, unit, id, DECLARATIONKIND::COMPONENT), _factory(factory)
{
}

Result<void> ComponentDeclaration::Make()
{
  const Id id(GetIdText());
  ASSIGN_OR_RETURN(Registry & components, GetRegistry(Id(COMPONENT_REGISTRY_ID)));
  ASSIGN_OR_RETURN(StrongRef<ObjectComponent> component, NewObject<ObjectComponent>(id, _factory));
  RETURN_IF_ERROR(components.InsertEntry(id, component));
  // The component is kept only after the registry accepts it, so Drop erases only entries this
  // declaration inserted.
  _value = std::move(component);
  return OK;
}

void ComponentDeclaration::Drop()
{
  if (_value)
    EraseOwnEntry(COMPONENT_REGISTRY_ID, _value->GetId(), _value.Get());
  _value.Reset();
}

ClassDeclaration::ClassDeclaration(const char* module, const char* unit, const char* id, Making making)
  : Declaration(module, unit, id, DECLARATIONKIND::CLASS), _making(making)
{
}

ObjectClass* ClassDeclaration::Get()
{
  std::lock_guard resolution(ResolutionMutex());
  if (!IsResolved())
  {
    {
      // The class is made of its module's components: those resolve first.
      std::lock_guard list(g_declarations.GetMutex());
      // A count of 2 covers the ID and COMPONENT kinds; the list lock is released before the class
      // resolves itself.
      if (ResolveKinds(GetModule(), 2).IsError())
        return nullptr;
    }
    if (Resolve().IsError())
      return nullptr;
  }
  return _value.Get();
}

Result<void> ClassDeclaration::Make()
{
  const Id id(GetIdText());
  ASSIGN_OR_RETURN(Registry & classes, GetRegistry(Id(CLASS_REGISTRY_ID)));
  ASSIGN_OR_RETURN(StrongRef<ObjectClass> made, _making(id));
  // A making that succeeds but returns no class becomes an error.
  if (!made)
    return IllegalStateError(FormatString("@: the making of class @ gave none", "ClassDeclaration", id));
  RETURN_IF_ERROR(classes.InsertEntry(id, made));
  _value = std::move(made);
  return OK;
}

void ClassDeclaration::Drop()
{
  if (_value)
    EraseOwnEntry(CLASS_REGISTRY_ID, _value->GetId(), _value.Get());
  _value.Reset();
}

Result<void> ResolveDeclarations(std::string_view module)
{
  std::lock_guard resolution(ResolutionMutex());
  // Same lock order as Get: resolution first, then the list.
  std::lock_guard list(g_declarations.GetMutex());
  return ResolveKinds(module, 3);
}

void ReleaseDeclarations(std::string_view module)
{
  std::lock_guard resolution(ResolutionMutex());
  std::lock_guard list(g_declarations.GetMutex());
  // Undoes ResolveDeclarations: classes first, then components, then ids.
  ReleaseKindsBefore(module, 3);
}

Int GetDeclarationCount(std::string_view module, DECLARATIONKIND kind)
{
  // Counting takes only the list lock, because it neither resolves nor releases.
  std::lock_guard list(g_declarations.GetMutex());
  Int count = 0;
  for (const Declaration* declaration = g_declarations.GetFirst(); declaration; declaration = declaration->GetNext())
    count += BelongsTo(*declaration, module) && declaration->GetKind() == kind ? 1 : 0;
  return count;
}

} // namespace redov
