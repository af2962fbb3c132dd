// Description registry: resource names by description id.
#include "veriri/description.h"

#include "redov/core/hashmap.h"
#include "veriri/baselist2d.h"
#include "veriri/nodedata.h"

namespace
{
redov::HashMap<Int32, String>& GetDescriptions()
{
  static redov::HashMap<Int32, String> descriptions;
  return descriptions;
}
} // namespace

Bool Description::LoadDescription(Int32 id)
{
  const String* name = FindDescription(id);
  if (!name)
    return false;
  _loadedId = id;
  _loadedName = *name;
  return true;
}

Bool RegisterDescription(Int32 id, const String& name)
{
  if (id <= 0 || name.empty())
    return false;
  return GetDescriptions().Set(id, name).IsOk();
}

Bool UnregisterDescription(Int32 id) { return GetDescriptions().Erase(id); }

const String* FindDescription(Int32 id) { return GetDescriptions().Find(id); }

Bool GetNodeDescription(BaseList2D* node, Description* description, Int32& flags)
{
  flags = 0;
  if (!node || !description)
    return false;
  NodeData* data = node->GetNodeData();
  return data ? data->BuildDescription(node, description, flags) : true;
}
