// Node data of an object plugin: the callbacks through which the host asks a plugin object for
// its parameters, messages and, for generators, its output objects.
#pragma once

#include "veriri/hierarchyhelp.h"
#include "veriri/nodedata.h"

class BaseObject;

class ObjectData : public NodeData
{
public:
  // The output objects of generator op (registered with OBJECT_GENERATOR) for the build context
  // hh: a new object hierarchy the host owns from then on, or op's cache when nothing changed.
  // The base answers null (no output).
  virtual BaseObject* BuildOutput(BaseObject* op, HierarchyHelp* hh);
};
