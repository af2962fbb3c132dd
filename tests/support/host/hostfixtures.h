// Fixture builders for tests on the host layer: polygon objects from points and
// polygons or outlines, documents, debug preferences, character and point-level
// animation data. Objects are owned by HostPtr and freed through the host.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "veriri.h"

namespace testsupport
{

// Frees host nodes through the host when the owning pointer goes.
struct HostNodeDeleter
{
  void operator()(BaseObject* object) const { BaseObject::Free(object); }
  void operator()(BaseTag* tag) const { BaseTag::Free(tag); }
  void operator()(BaseDocument* doc) const { BaseDocument::Free(doc); }
};

// Owning pointer to a host object, tag or document.
template <typename T>
using HostPtr = std::unique_ptr<T, HostNodeDeleter>;

// A polygon object (type 5100 unless given) with the points and polygons; asserts on
// allocation failure.
HostPtr<PolygonObject> MakePolygonObject(std::initializer_list<Vector> points, std::initializer_list<CPolygon> polygons,
                                         Int32 type = Opolygon);

// A row of count unit quads in the xz plane: 2 * count + 2 points, count polygons.
HostPtr<PolygonObject> MakeQuadStrip(Int32 count);

// Appends to object the members and the record of an n-gon given as point outlines
// (hull first, then holes); the index of its first member polygon.
Int32 AddOutlineNgon(PolygonObject* object, const std::vector<std::vector<Int32>>& outlines);

// The polygon-selection tags of object in tag order, as (name, number of selected polygons).
std::vector<std::pair<std::string, int>> PolygonSelectionCounts(const PolygonObject& object);

// Points whose corners carry more than one value in the object's UVW tag (the points of UV seams);
// 0 without a UVW tag.
int CountUvSeamPoints(const PolygonObject& object);

// An empty document.
HostPtr<BaseDocument> MakeDocument();

// Moves a detached object under parent as its last child; parent owns it afterwards.
template <typename T>
T* InsertUnder(BaseObject* parent, HostPtr<T> object)
{
  T* raw = object.release();
  raw->InsertUnderLast(parent);
  return raw;
}

// Number of children of object.
Int32 CountChildren(const BaseObject* object);

// Puts levels null objects into doc, each under the one before; answers the deepest.
BaseObject* InsertNestedNulls(BaseDocument& doc, Int32 levels);

// Sets the debug switches of the preferences sub-container 22010.
void SetDebugPreferences(Bool enable, Bool tags, Bool translation);
// Removes the debug sub-container from the preferences.
void ClearDebugPreferences();

// Appends to object a point-level animation track with keyCount keys, each holding
// point data for the object's point count with point i of key k = (i, k, 0).
AnimationTrack* AddPointAnimation(BaseObject* object, Int32 keyCount);

// Puts a joint weights tag with joints joints on object (weights zero) and returns it.
WeightTag* AddWeightTag(PolygonObject* object, Int32 joints);

} // namespace testsupport
