// Document file format: the checks shared by writer and reader.
#include "documentformat.h"

#include "veriri/plugins.h"
#include "veriri/selectiontag.h"
#include "veriri/variabletag.h"

Int32 StoredSelectionCount(const BaseObject& object)
{
  if (object.IsInstanceOf(Opolygon))
    return static_cast<Int32>(SELECTIONSET::COUNT);
  if (object.IsInstanceOf(Opoint))
    return static_cast<Int32>(SELECTIONSET::POINT_HIDDEN) + 1;
  return 0;
}

Bool IsStorableTagType(Int32 type)
{
  if (VariableTag::IsVariableType(type) || SelectionTag::IsSelectionType(type))
    return true;
  return type == Tphong || type == Tsds || type == Tweights || type == Tposemorph || FindTagPlugin(type) != nullptr;
}

namespace
{
// An error when the geometry tag of type holds elements without their data.
redov::Result<void> CheckHeld(const PointObject& object, Int32 type, const char* what)
{
  const BaseTag* tag = object.GetTag(type);
  if (tag->GetElementCount() > 0 && !tag->GetLowlevelDataAddressR())
    return redov::IllegalArgumentError(
      redov::FormatString("object \"@\": @ @ without their data", object.GetName(), tag->GetElementCount(), what));
  return redov::OK;
}
} // namespace

redov::Result<void> CheckObjectGeometry(const PointObject& object)
{
  RETURN_IF_ERROR(CheckHeld(object, Tpoint, "points"));
  if (!object.IsInstanceOf(Opolygon))
    return redov::OK;
  RETURN_IF_ERROR(CheckHeld(object, Tpolygon, "polygons"));
  const Int32 pointCount = object.GetPointCount();
  const BaseTag* polygonTag = object.GetTag(Tpolygon);
  const Int32 polygonCount = polygonTag->GetElementCount();
  const CPolygon* polygons = static_cast<const CPolygon*>(polygonTag->GetLowlevelDataAddressR());
  for (Int32 p = 0; p < polygonCount; ++p)
  {
    for (Int32 corner : {polygons[p].a, polygons[p].b, polygons[p].c, polygons[p].d})
    {
      if (corner < 0 || corner >= pointCount)
        return redov::IllegalArgumentError(
          redov::FormatString("object \"@\": polygon @ names point @ of @", object.GetName(), p, corner, pointCount));
    }
  }
  const NgonBase* ngons = static_cast<const PolygonObject&>(object).GetNgonBase();
  for (Int32 r = 0; ngons && r < ngons->GetCount(); ++r)
  {
    const NgonOutline& record = ngons->GetOutlines()[r];
    for (Int32 i = 0; i < record.count; ++i)
    {
      const Int32 polygon = NgonCodePolygon(record.edges[i]);
      if (polygon >= polygonCount)
        return redov::IllegalArgumentError(redov::FormatString("object \"@\": n-gon @ names polygon @ of @",
                                                               object.GetName(), r, polygon, polygonCount));
    }
  }
  return redov::OK;
}
