// Point, edge or polygon selection tag owning one BaseSelect.
#pragma once

#include "veriri/baseselect.h"
#include "veriri/basetag.h"

class SelectionTag : public BaseTag
{
  // Host objects are made only through the fallible allocator.
  template <typename T, typename... ARGS>
  friend T* HostNew(ARGS&&... args);

public:
  // True when tags of this type are selection tags (5674, 5701, 5673).
  static Bool IsSelectionType(Int32 type);

  ~SelectionTag() override;

  // The tag's selection (owned by the tag).
  BaseSelect* GetBaseSelect() const { return _select; }
  // Follows the object's count changes: points (5674), polygons and their edges (5673, 5701).
  Bool Message(Int32 id, void* data = nullptr) override;
  Bool FollowsCountChange(Int32 id) const override;
  // Stored form: the selection's ranges.
  Bool WriteTagData(FileStream& stream) const override;
  // Reads the ranges (level 0 only); false with the selection unchanged when damaged.
  Bool ReadTagData(FileStream& stream, Int32 level) override;

protected:
  friend class BaseTag;
  SelectionTag(Int32 type, BaseSelect* select) : BaseTag(type), _select(select) {}
  Bool CopyDataTo(BaseTag* dest) const override;

private:
  BaseSelect* _select = nullptr;
};
