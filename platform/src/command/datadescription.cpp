// The description database: descriptions by (category, id), each a map of entries.
#include "redov/command/datadescription.h"

#include <mutex>
#include <shared_mutex>

#include "redov/core/hashmap.h"

namespace redov
{

namespace
{
// A description's key: its category and id in one Id ("category:id").
Id DescriptionKey(const Id& category, const Id& descriptionId)
{
  return Id(category.ToString() + ":" + descriptionId.ToString());
}

std::shared_mutex g_descriptionsMutex;

// One description: its entries by id.
using Description = HashMap<Id, Data>;

// The descriptions by key; made on first use and kept until the process ends.
HashMap<Id, Description>& Descriptions()
{
  static HashMap<Id, Description> descriptions;
  return descriptions;
}
} // namespace

Result<Data> GetDescriptionEntry(const Id& category, const Id& descriptionId, const Id& entry)
{
  std::shared_lock lock(g_descriptionsMutex);
  const Description* description = std::as_const(Descriptions()).Find(DescriptionKey(category, descriptionId));
  if (!description)
    return IllegalArgumentError(FormatString("@: no @ description @", "GetDescriptionEntry", category, descriptionId));
  const Data* value = description->Find(entry);
  if (!value)
    return IllegalArgumentError(
      FormatString("@: @ description @ has no entry @", "GetDescriptionEntry", category, descriptionId, entry));
  return *value;
}

Result<void> SetDescriptionEntry(const Id& category, const Id& descriptionId, const Id& entry, Data value)
{
  std::unique_lock lock(g_descriptionsMutex);
  ASSIGN_OR_RETURN(Description & description, Descriptions().FindOrInsert(DescriptionKey(category, descriptionId)));
  return description.Set(entry, std::move(value));
}

Bool EraseDescription(const Id& category, const Id& descriptionId)
{
  std::unique_lock lock(g_descriptionsMutex);
  return Descriptions().Erase(DescriptionKey(category, descriptionId));
}

Result<Data> GetDataDescriptionDefault(const Id& attributeId)
{
  return GetDescriptionEntry(Id(DESCRIPTION_CATEGORY_DATA), attributeId, Id(DESCRIPTION_DATA_DEFAULTVALUE));
}

} // namespace redov
