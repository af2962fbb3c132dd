// ToolObjectCopies: the untouched copies a drag restores its objects from. One copy per object of
// the drag's array, in array order, each a clone of the object without its children; the record
// frees them. It remembers whether the objects were touched since they were last restored, so that
// a restore of untouched objects costs nothing.
#pragma once

#include "redov/core/basearray.h"
#include "redov/core/result.h"
#include "veriri/atomarray.h"
#include "veriri/baseobject.h"

class ToolObjectCopies
{
public:
  ToolObjectCopies() = default;
  ~ToolObjectCopies();
  ToolObjectCopies(const ToolObjectCopies&) = delete;
  ToolObjectCopies& operator=(const ToolObjectCopies&) = delete;

  // Copies every object of objects, in order. Fails with an illegal-state error for a null entry
  // and with out of memory when a copy or the list cannot be made; the copies made so far stay in
  // the record (and go with it), the objects are untouched.
  redov::Result<void> Make(const AtomArray& objects);
  // Notes that the objects are about to be changed.
  void Touch() { _touched = true; }
  // Copies every copy back onto its object (the objects Make copied) when they were touched since
  // the last restore; out of memory when one cannot be restored (every other one still is, and the
  // objects stay marked touched).
  redov::Result<void> RestoreAll(const AtomArray& objects);

private:
  redov::BaseArray<BaseObject*> _copies;
  redov::Bool _touched = false;
};
