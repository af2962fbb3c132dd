// Factories of the command data classes the command framework declares.
#pragma once

#include "redov/core/objectclass.h"

namespace redov
{

// A new plain command data object; out of memory when it cannot be made.
Result<StrongRef<ClassObject>> MakeDataDictionary();

// A new legacy command data object of modeling commands (one record slot); out of memory when it
// cannot be made.
Result<StrongRef<ClassObject>> MakeModelingLegacyCommandData();

} // namespace redov
