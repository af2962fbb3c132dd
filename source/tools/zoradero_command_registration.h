// The load-time registrations of the modeling command front end: the thickening command and its
// conversion class are declared (Ids, implementation components, classes) when the module loads,
// resolved when the platform initialises the module, entered in the command framework's registries
// by the module's init record, erased when it frees the module; the classes and Ids are released
// after.
#pragma once

#include "redov/core/result.h"

// Enters an object of the declared class "net.redov.command.modeling.zoradero" (a ZoraderoCommand)
// under that id in the command class registry and one of the declared class
// "net.redov.command.conversion.modeling.zoradero" (a ZoraderoCommandConversion) under that id in the
// conversion class registry. Out of memory, or an illegal-state error when a key is taken or a class
// is not declared; nothing stays entered after a failure.
redov::Result<void> RegisterZoraderoCommandClasses();

// Erases both entries (the registries release the classes); harmless when they are not there.
void UnregisterZoraderoCommandClasses();
