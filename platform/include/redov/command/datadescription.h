// The description database: per category and id, a description made of entries (Id -> Data), for
// example the default value of a data attribute. Entries are set while modules load (or by tests)
// and read from any thread in between.
#pragma once

#include "redov/command/data.h"

namespace redov
{

// Category of the descriptions of data attributes.
inline const char* const DESCRIPTION_CATEGORY_DATA = "data";
// Entry of a data description that holds the attribute's default value.
inline const char* const DESCRIPTION_DATA_DEFAULTVALUE = "net.redov.description.data.base.defaultvalue";

// The entry of the description of descriptionId in category; an illegal-argument error when there
// is no such description or it has no such entry.
Result<Data> GetDescriptionEntry(const Id& category, const Id& descriptionId, const Id& entry);

// Stores value as entry of the description of descriptionId in category (made when missing);
// out of memory keeps the database as it was.
Result<void> SetDescriptionEntry(const Id& category, const Id& descriptionId, const Id& entry, Data value);

// Removes the description of descriptionId in category with all its entries; true when there was one.
Bool EraseDescription(const Id& category, const Id& descriptionId);

// The default value of the data description of attributeId (category "data", entry
// "net.redov.description.data.base.defaultvalue"); the lookup's error when there is none.
Result<Data> GetDataDescriptionDefault(const Id& attributeId);

} // namespace redov
