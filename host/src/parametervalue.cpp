// Typed values: plain kinds by value, links weak, sub-containers and custom data owned.
#include "veriri/parametervalue.h"

#include <utility>

#include "veriri/basecontainer.h"
#include "veriri/hostalloc.h"
#include "veriri/nodelink.h"

ParameterValue::~ParameterValue() { Free(); }

// The move assignment Frees this first, so this relies on the members' default values being null
// and NONE.
ParameterValue::ParameterValue(ParameterValue&& other) noexcept { *this = std::move(other); }

ParameterValue& ParameterValue::operator=(ParameterValue&& other) noexcept
{
  if (this == &other)
    return *this;
  // Owned pointers move over and are nulled in other so its destructor cannot free them; plain
  // fields are copied whether used or not.
  Free();
  _type = other._type;
  _int = other._int;
  _float = other._float;
  _vector = other._vector;
  _string = std::move(other._string);
  _link = other._link;
  _container = other._container;
  _custom = other._custom;
  other._type = VALUETYPE::NONE;
  other._link = nullptr;
  other._container = nullptr;
  other._custom = nullptr;
  return *this;
}

void ParameterValue::Free()
{
  // Every setter calls Free first, so a value owns at most one of link, container and custom data
  // at a time.
  NodeLink::Free(_link);
  HostDelete(_container);
  _container = nullptr;
  if (_custom)
  {
    // Custom data is destroyed by an explicit destructor call and its memory handed to
    // redov::FreeMemory; data given to SetCustomData is released the same way.
    _custom->~CustomValueData();
    redov::FreeMemory(_custom);
    _custom = nullptr;
  }
  _string.clear();
  _type = VALUETYPE::NONE;
}

Bool ParameterValue::CopyFrom(const ParameterValue& other)
{
  if (this == &other)
    return true;
  Free();
  // Plain kinds copy every plain field; a link gets its own NodeLink to the same node, a container
  // a deep copy and custom data its Clone.
  switch (other._type)
  {
    case VALUETYPE::NONE: return true;
    case VALUETYPE::BOOL:
    case VALUETYPE::INT32:
    case VALUETYPE::FLOAT:
    case VALUETYPE::VECTOR:
      _type = other._type;
      _int = other._int;
      _float = other._float;
      _vector = other._vector;
      return true;
    case VALUETYPE::STRING: return SetString(other._string);
    case VALUETYPE::LINK: return SetLink(other.GetLink());
    case VALUETYPE::CONTAINER: return SetContainer(*other._container);
    case VALUETYPE::CUSTOM:
    {
      CustomValueData* copy = other._custom->Clone();
      // A failed Clone leaves this NONE, since Free ran above.
      if (!copy)
        return false;
      SetCustomData(copy);
      return true;
    }
  }
  // Reached only for a type value outside the listed cases.
  return false;
}

void ParameterValue::SetBool(Bool value)
{
  Free();
  _type = VALUETYPE::BOOL;
  // A Bool is stored in _int as 0 or 1, so GetInt32 and GetFloat read it as a number.
  _int = value ? 1 : 0;
}

void ParameterValue::SetInt32(Int32 value)
{
  Free();
  _type = VALUETYPE::INT32;
  _int = value;
}

void ParameterValue::SetFloat(Float value)
{
  Free();
  _type = VALUETYPE::FLOAT;
  _float = value;
}

void ParameterValue::SetVector(const Vector& value)
{
  Free();
  _type = VALUETYPE::VECTOR;
  _vector = value;
}

Bool ParameterValue::SetString(const String& value)
{
  Free();
  _type = VALUETYPE::STRING;
  _string = value;
  return true;
}

Bool ParameterValue::SetLink(BaseList2D* node)
{
  Free();
  _link = NodeLink::Alloc();
  // After a failed allocation the value stays NONE from Free.
  if (!_link)
    return false;
  _link->SetLink(node);
  _type = VALUETYPE::LINK;
  return true;
}

Bool ParameterValue::SetContainer(const BaseContainer& value)
{
  Free();
  // The copy keeps value's id; a failed CopyFrom deletes the partial copy and leaves this NONE.
  BaseContainer* copy = HostNew<BaseContainer>(value.GetId());
  if (!copy)
    return false;
  if (!copy->CopyFrom(value).IsOk())
  {
    HostDelete(copy);
    return false;
  }
  _container = copy;
  _type = VALUETYPE::CONTAINER;
  return true;
}

void ParameterValue::SetCustomData(CustomValueData* data)
{
  Free();
  // Null data leaves the value empty.
  if (!data)
    return;
  _custom = data;
  _type = VALUETYPE::CUSTOM;
}

Bool ParameterValue::GetBool(Bool def) const
{
  // Bool and Int32 read as each other; any non-zero int reads true.
  if (_type == VALUETYPE::BOOL || _type == VALUETYPE::INT32)
    return _int != 0;
  return def;
}

Int32 ParameterValue::GetInt32(Int32 def) const
{
  if (_type == VALUETYPE::BOOL || _type == VALUETYPE::INT32)
    return static_cast<Int32>(_int);
  if (_type == VALUETYPE::FLOAT)
    return static_cast<Int32>(_float);
  return def;
}

Float ParameterValue::GetFloat(Float def) const
{
  if (_type == VALUETYPE::FLOAT)
    return _float;
  if (_type == VALUETYPE::BOOL || _type == VALUETYPE::INT32)
    return static_cast<Float>(_int);
  return def;
}

Vector ParameterValue::GetVector(const Vector& def) const { return _type == VALUETYPE::VECTOR ? _vector : def; }

String ParameterValue::GetString(const String& def) const { return _type == VALUETYPE::STRING ? _string : def; }

BaseList2D* ParameterValue::GetLink() const { return (_type == VALUETYPE::LINK && _link) ? _link->GetLink() : nullptr; }

BaseContainer* ParameterValue::GetContainer() const { return _type == VALUETYPE::CONTAINER ? _container : nullptr; }

CustomValueData* ParameterValue::GetCustomData(Int32 dataType) const
{
  // Custom data is answered only when its data type id equals dataType.
  if (_type != VALUETYPE::CUSTOM || !_custom || _custom->GetDataTypeId() != dataType)
    return nullptr;
  return _custom;
}
