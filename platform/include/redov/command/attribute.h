// Attribute declarations: the named, typed values a module offers (settings of its commands), each
// with an optional declared default, and the lookup of a declared attribute by id.
#pragma once

#include "redov/command/data.h"
#include "redov/core/staticlist.h"

namespace redov
{

// A static record {module, attribute id, value type, declared default}. Constructing it appends it
// to the process-wide attribute list; destroying it removes it. Define records at namespace scope,
// so that loading a library declares its attributes before anything runs. The declared default is
// empty when the attribute has none; otherwise it has the attribute's type.
class AttributeDeclaration : public StaticListNode<AttributeDeclaration>
{
public:
  AttributeDeclaration(const char* module, const char* id, DATA_TYPE type, Data declaredDefault = Data());
  ~AttributeDeclaration();
  AttributeDeclaration(const AttributeDeclaration&) = delete;
  AttributeDeclaration& operator=(const AttributeDeclaration&) = delete;

  const char* GetModule() const { return _module; }
  const Id& GetId() const { return _id; }
  DATA_TYPE GetType() const { return _type; }
  // The declared default (empty when there is none).
  const Data& GetDeclaredDefault() const { return _declaredDefault; }

private:
  const char* _module;
  Id _id;
  DATA_TYPE _type;
  Data _declaredDefault;
};

// The first declaration of id in the attribute list, or null.
const AttributeDeclaration* FindAttributeDeclaration(const Id& id);

// Number of attributes that module declares.
Int GetAttributeDeclarationCount(std::string_view module);

} // namespace redov
