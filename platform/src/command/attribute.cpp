// The process-wide list of declared attributes.
#include "redov/command/attribute.h"

#include "redov/core/assert.h"

namespace redov
{

namespace
{
// Each declaration links itself into this list on construction; constinit makes the list usable
// before any declaration's constructor runs during static initialization.
constinit StaticList<AttributeDeclaration> g_attributes;
} // namespace

AttributeDeclaration::AttributeDeclaration(const char* module, const char* id, DATA_TYPE type, Data declaredDefault)
  : _module(module), _id(id), _type(type), _declaredDefault(std::move(declaredDefault))
{
  // A declared default must be empty or hold the declared type.
  DebugAssert(_declaredDefault.IsEmpty() || _declaredDefault.GetType() == _type);
  g_attributes.Link(this);
}

// Unlinking on destruction keeps the list free of declarations that no longer exist.
AttributeDeclaration::~AttributeDeclaration() { g_attributes.Unlink(this); }

const AttributeDeclaration* FindAttributeDeclaration(const Id& id)
{
  std::lock_guard lock(g_attributes.GetMutex());
  // Walks the list under its mutex; the first declaration with this id answers, so a later
  // duplicate is never found, and null means none matches.
  for (const AttributeDeclaration* attribute = g_attributes.GetFirst(); attribute; attribute = attribute->GetNext())
  {
    if (attribute->GetId() == id)
      return attribute;
  }
  return nullptr;
}

Int GetAttributeDeclarationCount(std::string_view module)
{
  std::lock_guard lock(g_attributes.GetMutex());
  Int count = 0;
  // Counts exact module matches; an undeclared module gives 0.
  for (const AttributeDeclaration* attribute = g_attributes.GetFirst(); attribute; attribute = attribute->GetNext())
    count += module == attribute->GetModule() ? 1 : 0;
  return count;
}

} // namespace redov
