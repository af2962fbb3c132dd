// Registration of the modeling tool with the host.
#pragma once

#include "redov/core/types.h"

// Registers one ZoraderoTool instance (default settings) as tool plugin 1000003 (display name
// string 0, info 4346, help "zoraderotool", which names its description, icon "zoraderotool.tif"
// from the resource folder when it loads); the host owns the instance from then on, also when it
// refuses it. The host's answer; false when the instance cannot be made.
redov::Bool RegisterZoraderoTool();
