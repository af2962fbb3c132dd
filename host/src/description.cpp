// Description registry: resource names by description id.
#include "veriri/description.h"

#include "redov/core/hashmap.h"
#include "redov/core/newobj.h"
#include "veriri/baselist2d.h"
#include "veriri/nodedata.h"
#include "veriri/resource.h"

namespace
{
// Function-local static map, built on first use, that Register, Unregister and FindDescription all
// share; it maps description ids to resource names.
redov::HashMap<Int32, String>& GetDescriptions()
{
  static redov::HashMap<Int32, String> descriptions;
  return descriptions;
}
} // namespace

Description::~Description() { FreeParameters(); }

// Deletes each held Parameter through a reference to its slot, then empties the array so that no
// pointer to a freed Parameter stays behind.
void Description::FreeParameters()
{
  for (Parameter*& parameter : _parameters)
    redov::DeleteObj(parameter);
  _parameters.Reset();
}

// Returns false when the id is not registered or a parameter cannot be stored. When no resource
// exists for the name, the id and name are still recorded and the current parameters stay as they
// are.
Bool Description::LoadDescription(Int32 id)
{
  const String* name = FindDescription(id);
  if (!name)
    return false;
  _loadedId = id;
  _loadedName = *name;
  const DescriptionResource* resource = FindDescriptionResource(*name);
  if (!resource)
    return true;
  // Old parameters go only once a resource is found, so the new set replaces them rather than
  // mixing with them.
  FreeParameters();
  for (const DescriptionResourceEntry& entry : resource->entries)
  {
    BaseContainer data;
    // A failure here returns false and keeps the parameters added so far.
    if (data.SetString(DESC_NAME, entry.name).IsError() || data.SetString(DESC_SHORT_NAME, entry.shortName).IsError())
      return false;
    // A group of 0 means the parameter belongs to no group, so it gets an empty DescID.
    const DescID group = entry.group != 0 ? DescID(entry.group) : DescID();
    if (!SetParameter(DescID(DescLevel{entry.id, entry.dataType, 0}), data, group))
      return false;
  }
  return true;
}

// Linear search on the first level's id only, returning -1 when none matches. Two DescIDs that
// share a first-level id therefore map to one slot.
redov::Int Description::FindParameter(Int32 id) const
{
  for (redov::Int index = 0; index < _parameters.GetCount(); ++index)
  {
    if (_parameters[index]->id[0].id == id)
      return index;
  }
  return -1;
}

BaseContainer* Description::GetParameterI(const DescID& id, AtomArray* lookup) const
{
  (void)lookup;
  const redov::Int index = FindParameter(id[0].id);
  return index < 0 ? nullptr : &_parameters[index]->data;
}

// Updates the entry with the same first-level id, or appends a new one. If the append fails, the
// new Parameter is deleted so that it does not leak.
Bool Description::SetParameter(const DescID& id, const BaseContainer& parameter, const DescID& group)
{
  redov::Int index = FindParameter(id[0].id);
  if (index < 0)
  {
    redov::Result<Parameter*> made = redov::NewObj<Parameter>();
    if (made.IsError())
      return false;
    Parameter* added = made.GetValue();
    if (_parameters.Append(added).IsError())
    {
      redov::DeleteObj(added);
      return false;
    }
    index = _parameters.GetCount() - 1;
  }
  // The id and group are overwritten before the copy, so a failed CopyFrom still leaves them
  // changed.
  Parameter& held = *_parameters[index];
  held.id = id;
  held.group = group;
  return held.data.CopyFrom(parameter).IsOk();
}

// Only these six types get defaults: empty names and DESC_ANIMATE set to 0. Any other type returns
// false and leaves result untouched.
Bool GetCustomDataTypeDefault(Int32 type, BaseContainer& result)
{
  switch (type)
  {
    case DTYPE_GROUP:
    case DTYPE_BUTTON:
    case DTYPE_LONG:
    case DTYPE_REAL:
    case DTYPE_BOOL:
    case DTYPE_BASELISTLINK: break;
    default: return false;
  }
  result.FlushAll();
  return result.SetString(DESC_NAME, String()).IsOk() && result.SetString(DESC_SHORT_NAME, String()).IsOk() &&
         result.SetInt32(DESC_ANIMATE, 0).IsOk();
}

Bool RegisterDescription(Int32 id, const String& name)
{
  // Ids must be positive and names non-empty. For example, id 0 or an empty name is refused
  // without touching the map.
  if (id <= 0 || name.empty())
    return false;
  return GetDescriptions().Set(id, name).IsOk();
}

Bool UnregisterDescription(Int32 id) { return GetDescriptions().Erase(id); }

const String* FindDescription(Int32 id) { return GetDescriptions().Find(id); }

Bool GetNodeDescription(BaseList2D* node, Description* description, Int32& flags)
{
  // Flags are cleared first, so every failure path leaves 0. A node without NodeData succeeds and
  // adds nothing.
  flags = 0;
  if (!node || !description)
    return false;
  NodeData* data = node->GetNodeData();
  return data ? data->BuildDescription(node, description, flags) : true;
}
