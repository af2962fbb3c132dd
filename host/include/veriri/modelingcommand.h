// The argument record of a modeling command in the host's older, numeric-id command form.
#pragma once

#include "veriri/atomarray.h"
#include "veriri/types.h"

class BaseContainer;
class BaseDocument;
class BaseList2D;

// Which elements a modeling command works on.
enum class MODELINGCOMMANDMODE : Int32
{
  ALL = 0,
  POINTSELECTION = 1,
  POLYGONSELECTION = 2,
  EDGESELECTION = 3,
};

// How a modeling command works.
enum class MODELINGCOMMANDFLAGS : Int32
{
  NONE = 0,
  CREATEUNDO = 1,
};

// The arguments of one modeling command run. The document, the container and the object array
// belong to the caller; the result array belongs to the record and is freed with it.
struct ModelingCommandArgs
{
  ModelingCommandArgs() = default;
  ~ModelingCommandArgs() { AtomArray::Free(result); }
  ModelingCommandArgs(const ModelingCommandArgs&) = delete;
  ModelingCommandArgs& operator=(const ModelingCommandArgs&) = delete;

  BaseDocument* document = nullptr;
  BaseList2D* object = nullptr;
  BaseContainer* container = nullptr;
  MODELINGCOMMANDMODE mode = MODELINGCOMMANDMODE::ALL;
  MODELINGCOMMANDFLAGS flags = MODELINGCOMMANDFLAGS::NONE;
  AtomArray* objects = nullptr;
  AtomArray* result = nullptr;
};
