/*
 * Turns a polygon object into plain value structs so tests can compare its state with == before
 * and after an operation. CopyObject takes the points, the polygons as index lists, the n-gon
 * count and every selection set, then calls CopyTag for each tag in tag-list order. CopyTag and
 * the selection sets both use SelectedIndices to expand selections into sorted index lists. The
 * copy holds no pointers into the object.
 */
#include "support/host/objectcopy.h"

#include <limits>

namespace testsupport
{

namespace
{

// A variable tag contributes element size × element count raw bytes, and a selection tag its
// indices. A tag of both kinds fills both fields; any other tag keeps only type and count. A null
// data address leaves the bytes empty.
TagCopy CopyTag(const BaseTag& tag)
{
  TagCopy copy;
  copy.type = tag.GetType();
  copy.count = tag.GetElementCount();
  if (const auto* variable = dynamic_cast<const VariableTag*>(&tag))
  {
    const auto* data = static_cast<const unsigned char*>(variable->GetLowlevelDataAddressR());
    const size_t size = static_cast<size_t>(variable->GetElementSize()) * static_cast<size_t>(copy.count);
    if (data)
      copy.bytes.assign(data, data + size);
  }
  if (const auto* selection = dynamic_cast<const SelectionTag*>(&tag))
    copy.selected = SelectedIndices(*selection->GetBaseSelect());
  return copy;
}

} // namespace

std::vector<Int32> SelectedIndices(const BaseSelect& select)
{
  std::vector<Int32> indices;
  // Each readable segment is a contiguous range expanded index by index, and unreadable segments
  // are skipped. For example, segments 0..2 and 5..5 give 0, 1, 2, 5.
  for (Int32 segment = 0; segment < select.GetSegments(); ++segment)
  {
    Int32 first = 0;
    Int32 last = 0;
    if (!select.GetRange(segment, std::numeric_limits<Int32>::max(), &first, &last))
      continue;
    for (Int32 index = first; index <= last; ++index)
      indices.push_back(index);
  }
  return indices;
}

ObjectCopy CopyObject(const PolygonObject& object)
{
  ObjectCopy copy;
  const redov::Vector* points = object.GetPointR();
  // A null point or polygon array yields an empty list instead of being read.
  for (Int32 i = 0; points && i < object.GetPointCount(); ++i)
    copy.points.push_back(points[i]);
  const CPolygon* polygons = object.GetPolygonR();
  for (Int32 i = 0; polygons && i < object.GetPolygonCount(); ++i)
    copy.polygons.push_back({polygons[i].a, polygons[i].b, polygons[i].c, polygons[i].d});
  copy.ngonCount = object.CountNgons();
  for (Int32 set = 0; set < static_cast<Int32>(SELECTIONSET::COUNT); ++set)
  {
    const BaseSelect* select = object.GetSelection(static_cast<SELECTIONSET>(set));
    // A missing set is recorded as {-1} so it compares unequal to a present but empty set, which
    // yields {}.
    copy.sets.push_back(select ? SelectedIndices(*select) : std::vector<Int32>{-1});
  }
  for (const BaseTag* tag = object.GetFirstTag(); tag; tag = tag->GetNext())
    copy.tags.push_back(CopyTag(*tag));
  return copy;
}

} // namespace testsupport
