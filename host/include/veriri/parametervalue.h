// A typed value of a parameter or container entry.
#pragma once

#include "veriri/hostalloc.h"
#include "veriri/types.h"

class BaseContainer;
class BaseList2D;
class NodeLink;

// Kind of value a ParameterValue holds.
enum class VALUETYPE : Int32
{
  NONE = 0,
  BOOL,
  INT32,
  FLOAT,
  VECTOR,
  STRING,
  LINK,
  CONTAINER,
  CUSTOM,
};

// Custom data held in a value (e.g. point-level animation data); cloned with the value.
class CustomValueData
{
public:
  virtual ~CustomValueData() = default;
  // The data type id of this data.
  virtual Int32 GetDataTypeId() const = 0;
  // A deep copy from the fallible allocator, or null when memory runs out.
  virtual CustomValueData* Clone() const = 0;
};

// One typed value; links are weak, sub-containers and custom data are owned.
class ParameterValue
{
public:
  ParameterValue() = default;
  ~ParameterValue();
  ParameterValue(const ParameterValue&) = delete;
  ParameterValue& operator=(const ParameterValue&) = delete;
  ParameterValue(ParameterValue&& other) noexcept;
  ParameterValue& operator=(ParameterValue&& other) noexcept;

  // The kind of value held.
  VALUETYPE GetType() const { return _type; }
  // Drops the value (type NONE).
  void Free();
  // Copies other into this value; false when memory runs out (this value is then NONE).
  Bool CopyFrom(const ParameterValue& other);

  // Setters: replace the value; the fallible ones answer false when memory runs out.
  void SetBool(Bool value);
  void SetInt32(Int32 value);
  void SetFloat(Float value);
  void SetVector(const Vector& value);
  Bool SetString(const String& value);
  Bool SetLink(BaseList2D* node);
  Bool SetContainer(const BaseContainer& value);
  // Takes ownership of data (freed with the value).
  void SetCustomData(CustomValueData* data);

  // Readers: the value converted to the asked kind, or the default when the kind differs.
  Bool GetBool(Bool def = false) const;
  Int32 GetInt32(Int32 def = 0) const;
  Float GetFloat(Float def = 0.0) const;
  Vector GetVector(const Vector& def = Vector()) const;
  String GetString(const String& def = String()) const;
  BaseList2D* GetLink() const;
  BaseContainer* GetContainer() const;
  // The custom data when its type id is dataType, else null.
  CustomValueData* GetCustomData(Int32 dataType) const;

private:
  VALUETYPE _type = VALUETYPE::NONE;
  Int64 _int = 0;
  Float _float = 0.0;
  Vector _vector;
  String _string;
  NodeLink* _link = nullptr;
  BaseContainer* _container = nullptr;
  CustomValueData* _custom = nullptr;
};
