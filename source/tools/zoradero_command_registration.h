// The load-time registrations of the modeling command front end: the thickening command and its
// conversion class, entered in the command framework's registries when the platform initialises
// the module and erased when it frees it.
#pragma once

#include "redov/core/result.h"

// Enters a new ZoraderoCommand under "net.redov.command.modeling.zoradero" in the command class
// registry and a new ZoraderoCommandConversion under "net.redov.command.conversion.modeling.zoradero"
// in the conversion class registry. Out of memory, or an illegal-state error when a key is taken;
// nothing stays entered after a failure.
redov::Result<void> RegisterZoraderoCommandClasses();

// Erases both entries (the registries release the classes); harmless when they are not there.
void UnregisterZoraderoCommandClasses();
