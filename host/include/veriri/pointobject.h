// Object holding points (a Tpoint variable tag kept outside the walked tag list) and the
// point selection and hidden sets.
//
// The point tag, and a polygon object's polygon tag, are reached only through GetTag(Tpoint)
// and GetTag(Tpolygon), never through FirstTag/GetNext: tag positions recorded by callers
// count every walked tag from the first, so they count exactly the tags put on the object,
// the same for every object whatever made it, and walks never meet the geometry storage.
#pragma once

#include "veriri/baseobject.h"
#include "veriri/baseselect.h"
#include "veriri/variabletag.h"

// The selection sets a polygon object owns.
enum class SELECTIONSET : Int32
{
  POINT_SELECTED = 0,
  POINT_HIDDEN,
  EDGE_SELECTED,
  EDGE_HIDDEN,
  POLYGON_SELECTED,
  POLYGON_HIDDEN,
  EDGE_PHONGBREAK,
  COUNT,
};

class PointObject : public BaseObject
{
  // Host objects are made only through the fallible allocator.
  template <typename T, typename... ARGS>
  friend T* HostNew(ARGS&&... args);

public:
  ~PointObject() override;
  Bool IsInstanceOf(Int32 type) const override { return type == Opoint || BaseObject::IsInstanceOf(type); }

  // Number of points (the element count of the point tag).
  Int32 GetPointCount() const;
  // Points for reading, null when there are none.
  const Vector* GetPointR() const;
  // Points for writing, null when there are none.
  Vector* GetPointW();
  // The point tag (5600) for the types 5600 and 5604, else the walked list's tag.
  BaseTag* GetTag(Int32 type, Int32 nr = 0) const override;

  // Selected points, or null while the test switch hides it.
  BaseSelect* GetPointS() const { return GetSelection(SELECTIONSET::POINT_SELECTED); }
  // Hidden points, or null while the test switch hides it.
  BaseSelect* GetPointH() const { return GetSelection(SELECTIONSET::POINT_HIDDEN); }
  // One of the object's selection sets (edge and polygon sets exist on polygon objects only).
  BaseSelect* GetSelection(SELECTIONSET which) const;
  // Test switch: makes one selection getter answer null.
  void SetSelectionMissing(SELECTIONSET which, Bool missing);
  // Test switch: the point and polygon array getters answer null.
  void SetArraysMissing(Bool missing) { _arraysMissing = missing; }

protected:
  friend class BaseObject;
  explicit PointObject(Int32 type) : BaseObject(type) {}
  // Allocates the point tag and the selection sets; false when memory runs out.
  Bool InitPointObject();
  BaseObject* AllocSameKind() const override;
  Bool CopyDataTo(BaseObject* dest) const override;
  // Resizes the points keeping the first ones, sending MSG_POINTS_CHANGED to every tag.
  Bool ResizePoints(Int32 pointCount, const Int32* map);
  // Sends the count-change message id with change to every walked tag; false when a tag
  // that keeps data per element of that kind could not follow.
  Bool SendCountChangeToTags(Int32 id, VariableChanged& change);
  // Makes room for count elements in hidden (the point or polygon tag) and in every walked
  // variable tag that follows the count-change message id, so that the resize after it cannot
  // fail for their memory; false when memory runs out, with every count and value unchanged.
  Bool ReserveTagRoom(Int32 id, VariableTag* hidden, Int32 count);

  VariableTag* _pointTag = nullptr;
  BaseSelect* _selections[static_cast<Int32>(SELECTIONSET::COUNT)] = {};
  Bool _selectionMissing[static_cast<Int32>(SELECTIONSET::COUNT)] = {};
  Bool _arraysMissing = false;
};
