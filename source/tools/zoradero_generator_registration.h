// Registration of the generator object with the host.
#pragma once

#include "redov/core/types.h"

// Registers ZoraderoGenerator as object plugin 1000004 (a generator, display name string 1,
// description "ozoraderogen", icon "ozoraderogen.tif" from the resource folder when it loads);
// the host's answer.
redov::Bool RegisterZoraderoGenerator();
