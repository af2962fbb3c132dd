// Polygon object: points, polygons (a Tpolygon variable tag kept outside the walked tag
// list), the seven selection sets and the n-gon records.
#pragma once

#include "veriri/ngonbase.h"
#include "veriri/pointobject.h"

class PolygonObject : public PointObject
{
  // Host objects are made only through the fallible allocator.
  template <typename T, typename... ARGS>
  friend T* HostNew(ARGS&&... args);

public:
  // Allocates a polygon object (type 5100, or a type derived from it) with zero-filled
  // points and polygons; null when memory runs out or a count is negative.
  static PolygonObject* Alloc(Int32 pointCount, Int32 polygonCount, Int32 type = Opolygon);

  ~PolygonObject() override;
  Bool IsInstanceOf(Int32 type) const override { return type == Opolygon || PointObject::IsInstanceOf(type); }

  // Number of polygons (the element count of the polygon tag).
  Int32 GetPolygonCount() const;
  // Polygons for reading, null when there are none.
  const CPolygon* GetPolygonR() const;
  // Polygons for writing, null when there are none.
  CPolygon* GetPolygonW();
  // The polygon tag (5604) for type 5604; see PointObject::GetTag.
  BaseTag* GetTag(Int32 type, Int32 nr = 0) const override;

  // Resizes points and polygons keeping existing elements and zero-filling new ones; every
  // tag receives MSG_POINTS_CHANGED and MSG_POLYGONS_CHANGED (map null); ngonCount -1
  // keeps the n-gon records, 0 drops them. False when memory runs out, also when a tag
  // could not follow the new counts.
  Bool ResizeObject(Int32 pointCount, Int32 polygonCount, Int32 ngonCount = -1, Int32 flags = RESIZEFLAGS_DEFAULT);
  // Reorders or drops points and polygons through maps of old -> new index or -1 (a null
  // map keeps that kind as it is); every tag and selection follows with the maps.
  Bool RemapElements(const Int32* pointMap, Int32 newPointCount, const Int32* polygonMap, Int32 newPolygonCount);

  // Selected edges (polygon * 4 + side), or null while the test switch hides it.
  BaseSelect* GetEdgeS() const { return GetSelection(SELECTIONSET::EDGE_SELECTED); }
  // Hidden edges, or null while the test switch hides it.
  BaseSelect* GetEdgeH() const { return GetSelection(SELECTIONSET::EDGE_HIDDEN); }
  // Selected polygons, or null while the test switch hides it.
  BaseSelect* GetPolygonS() const { return GetSelection(SELECTIONSET::POLYGON_SELECTED); }
  // Hidden polygons, or null while the test switch hides it.
  BaseSelect* GetPolygonH() const { return GetSelection(SELECTIONSET::POLYGON_HIDDEN); }
  // User edge shading breaks, or null while the test switch hides it.
  BaseSelect* GetPhongBreak() const { return GetSelection(SELECTIONSET::EDGE_PHONGBREAK); }

  // The object's n-gon records, or null when it has none.
  NgonBase* GetNgonBase() const { return _ngons; }
  // Makes the n-gon records when missing and rebuilds their outlines; the outline array
  // (non-null also when empty), or null on failure.
  const NgonOutline* GetAndBuildNgon();
  // Number of n-gon records.
  Int32 CountNgons() const;
  // Test switch: only the polygon array getters answer null (the points stay readable).
  void SetPolygonArrayMissing(Bool missing) { _polygonArrayMissing = missing; }
  // Test switch: GetAndBuildNgon fails (answers null and makes no records).
  void SetNgonBuildFails(Bool fails) { _ngonBuildFails = fails; }

protected:
  friend class BaseObject;
  explicit PolygonObject(Int32 type) : PointObject(type) {}
  // Allocates points, polygons and all seven selection sets; false when memory runs out.
  Bool InitPolygonObject(Int32 pointCount, Int32 polygonCount);
  BaseObject* AllocSameKind() const override;
  Bool CopyDataTo(BaseObject* dest) const override;
  // Resizes or remaps the polygons, their sets and records, sending MSG_POLYGONS_CHANGED.
  Bool ResizePolygons(Int32 polygonCount, const Int32* map);

private:
  VariableTag* _polygonTag = nullptr;
  NgonBase* _ngons = nullptr;
  Bool _ngonBuildFails = false;
  Bool _polygonArrayMissing = false;
};
