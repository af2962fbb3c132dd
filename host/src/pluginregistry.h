// Host-internal bookkeeping of plugins: which module registered which plugin, and the live plugin
// instances, so that unloading a module leaves none of its code reachable.
#pragma once

#include "veriri/baseobject.h"

// Names the module whose start is registering plugins now ("" outside a module load).
void SetRegisteringModule(const String& module);
// True when plugin id was registered while module was loading.
Bool IsPluginOfModule(Int32 id, const String& module);
// The module named by SetRegisteringModule ("" outside a module load).
String GetRegisteringModule();
// Removes every object plugin registration made while module was loading.
void UnregisterPluginsOfModule(const String& module);
// Removes every tool plugin registration made while module was loading and destroys its instance.
void UnregisterToolPluginsOfModule(const String& module);

// A new object of registered object plugin type with a new instance of the plugin, initialised;
// null when type is not registered, memory runs out or the instance's Init answers false.
BaseObject* AllocPluginObject(Int32 type);
// Destroys the plugin instances of every live object whose type module registered (the objects
// stay, without behaviour).
void FreePluginInstancesOfModule(const String& module);
// True when object has a plugin instance of a type registered with OBJECT_GENERATOR.
Bool IsGeneratorObject(const BaseObject* object);
// Asks generator object for its output (its ObjectData's BuildOutput).
BaseObject* BuildGeneratorOutput(BaseObject* object, HierarchyHelp* hh);

// The evaluation state the host keeps inside objects.
struct EvaluationAccess
{
  // Number of outputs object kept so far (0 for objects that never built one).
  static UInt64 GetBuildSerial(const BaseObject* object);
  // Keeps output as object's cache (freeing the previous one unless it is the same) and notes the
  // build; out of memory when the build record cannot be made (output then stays the caller's).
  static redov::Result<void> KeepOutput(BaseObject* object, BaseObject* output);
  // Frees object's cache and build record (object destruction).
  static void FreeEvaluationState(BaseObject* object);
};
