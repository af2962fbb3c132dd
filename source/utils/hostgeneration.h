// The host API generation this module is built for, and the behaviours that differ between the
// generations. Every difference is chosen at compile time (if constexpr), so each build compiles
// every branch and carries only its own.
#pragma once

#include "redov/core/types.h"

namespace hostgeneration
{
// The host API version of this build: 21000 is the reference, 20017 and 19064 the older ones.
inline constexpr redov::Int32 kHostApi = ZORADERO_API_VERSION;

// The older generations (20017 and 19064): messages without step names, strict tolerances, no
// three-plane rule, the shorter border correction, debug dumps switched by the modeling options
// and the mesh-object wrapper path.
inline constexpr redov::Bool kOlderHost = kHostApi < 21000;

// The oldest generation (19064): every conversion needs a document, every state is cached, no
// point-level animation and no custom data tags.
inline constexpr redov::Bool kOldestHost = kHostApi < 20000;
} // namespace hostgeneration
