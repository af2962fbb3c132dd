// Modeling library (1015814): queued edits applied to a polygon object in one step.
#pragma once

#include "redov/core/basearray.h"
#include "veriri/types.h"

class PolygonObject;

class Modeling
{
public:
  // Allocates a modeling object; null when memory runs out.
  static Modeling* Alloc();
  // Frees a modeling object (null is fine) and clears the caller's pointer.
  static void Free(Modeling*& modeling);

  // Prepares edits of object (flags 0); false for a null object.
  Bool InitObject(PolygonObject* object, Int32 flags = 0);
  // Queues dissolving n-gon number index - polygon count of object into its members;
  // false when the object was not initialised or the index names no n-gon.
  Bool DropNgon(PolygonObject* object, Int32 index, Int32 flags = 0);
  // Applies the queued edits to object; false on failure (the object keeps what it had).
  Bool ApplyChanges(PolygonObject* object, Int32 flags = 0, void* reserved = nullptr);

  Modeling() = default;
  Modeling(const Modeling&) = delete;
  Modeling& operator=(const Modeling&) = delete;

private:
  PolygonObject* _object = nullptr;
  redov::BaseArray<Int32> _droppedNgons;
};
