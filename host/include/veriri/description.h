// Descriptions: the parameter layouts of nodes, known to the host by id and resource name.
#pragma once

#include "redov/core/basearray.h"
#include "veriri/basecontainer.h"
#include "veriri/descid.h"

class AtomArray;
class BaseList2D;

// Entries of a parameter's description container.
inline constexpr Int32 DESC_NAME = 1;       // String: the parameter's name
inline constexpr Int32 DESC_SHORT_NAME = 2; // String: its short name
inline constexpr Int32 DESC_ANIMATE = 10;   // Int32: 1 when the parameter can be animated

// The description a node fills for the host: which description ids were loaded into it, and the
// parameters it holds (from the loaded description resource, and those the node adds), in order.
class Description
{
public:
  Description() = default;
  ~Description();
  Description(const Description&) = delete;
  Description& operator=(const Description&) = delete;

  // Loads the description registered under id; false when none is registered. When the resource
  // store holds a description of the registered name, its parameters replace those held (false
  // when memory runs out).
  Bool LoadDescription(Int32 id);
  // The id loaded last, or NOTOK.
  Int32 GetLoadedId() const { return _loadedId; }
  // The resource name of the description loaded last (empty when none).
  const String& GetLoadedName() const { return _loadedName; }

  // The single parameter the host asks about, or null when it asks for all.
  const DescID* GetSingleDescID() const { return _hasSingleId ? &_singleId : nullptr; }
  // Asks about one parameter only (host side).
  void SetSingleDescID(const DescID& id)
  {
    _singleId = id;
    _hasSingleId = true;
  }
  // The description container of the parameter whose first level is id's first level, or null;
  // lookup is accepted for callers that pass the host's lookup array and is not used.
  BaseContainer* GetParameterI(const DescID& id, AtomArray* lookup) const;
  // Adds parameter id with a copy of its description container under group, or replaces the one
  // held under id; false when memory runs out.
  Bool SetParameter(const DescID& id, const BaseContainer& parameter, const DescID& group);
  // Number of parameters held.
  Int32 GetParameterCount() const { return static_cast<Int32>(_parameters.GetCount()); }
  // Id and group of parameter index (0 .. count - 1).
  const DescID& GetParameterId(Int32 index) const { return _parameters[index]->id; }
  const DescID& GetParameterGroup(Int32 index) const { return _parameters[index]->group; }

private:
  struct Parameter
  {
    DescID id;
    DescID group;
    BaseContainer data;
  };
  // Index of the parameter whose first level id is id, or -1.
  redov::Int FindParameter(Int32 id) const;
  void FreeParameters();

  Int32 _loadedId = NOTOK;
  String _loadedName;
  DescID _singleId;
  Bool _hasSingleId = false;
  redov::BaseArray<Parameter*> _parameters;
};

// Fills result with the default description container of parameters of data type type (name
// strings empty, not animated); false for an unknown type or when memory runs out.
Bool GetCustomDataTypeDefault(Int32 type, BaseContainer& result);

// Registers the resource name of description id (replacing an earlier name); false for an
// empty name or id <= 0.
Bool RegisterDescription(Int32 id, const String& name);
// Removes the description registered under id; false when none.
Bool UnregisterDescription(Int32 id);
// The resource name registered for id, or null.
const String* FindDescription(Int32 id);
// Asks node (its node data, when it has some) to fill description; false when it fails.
// flags receives the flags the node set.
Bool GetNodeDescription(BaseList2D* node, Description* description, Int32& flags);
