// Default answers of the object-data callbacks.
#include "veriri/objectdata.h"

BaseObject* ObjectData::BuildOutput(BaseObject* op, HierarchyHelp* hh)
{
  (void)op;
  (void)hh;
  return nullptr;
}
