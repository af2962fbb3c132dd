// The module init records of the conversion code: the enumeration types' registration and the
// free hook of the conversion state cache, listed under the module's id. They live in their own
// unit so that code which links the conversion without being the module (the host's migrated
// command) does not list them under the module's id.
#pragma once

// Runs the cache's free hook when the cache unit has set one; the free callback of the cache record.
void RunPolyMeshStateCacheFreeHook();
