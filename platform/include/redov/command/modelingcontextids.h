// Ids of the command data entries that describe the context of a modeling command run.
#pragma once

#include "redov/core/types.h"

namespace redov
{

// The mesh objects a modeling command edits (MeshObjectArrayRef).
inline const char* const MODELING_CONTEXT_INPUTOBJECTS_ID = "net.redov.command.context.modeling.inputobjects";
// What the run works on (UInt32, a MODELINGCONTEXTMODE value).
inline const char* const MODELING_CONTEXT_MODE_ID = "net.redov.command.context.modeling.mode";
// How the run works (UInt32, MODELINGCONTEXT_FLAG_* bits).
inline const char* const MODELING_CONTEXT_FLAGS_ID = "net.redov.command.context.modeling.flags";

// Element kinds a modeling command run works on.
enum class MODELINGCONTEXTMODE : UInt32
{
  ALL = 1,
  POINTS = 2,
  EDGES = 4,
  POLYGONS = 8,
};

// Bit of the context flags: the run records undo for what it changes.
inline constexpr UInt32 MODELING_CONTEXT_FLAG_CREATEUNDO = 1;

} // namespace redov
