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

redov::Result<void> CheckObjectGeometry(const PolygonObject& object)
{
  const Int32 pointCount = object.GetPointCount();
  const Int32 polygonCount = object.GetPolygonCount();
  const CPolygon* polygons = object.GetPolygonR();
  for (Int32 p = 0; polygons && p < polygonCount; ++p)
  {
    for (Int32 corner : {polygons[p].a, polygons[p].b, polygons[p].c, polygons[p].d})
    {
      if (corner < 0 || corner >= pointCount)
        return redov::IllegalArgumentError(
          redov::FormatString("object \"@\": polygon @ names point @ of @", object.GetName(), p, corner, pointCount));
    }
  }
  const NgonBase* ngons = object.GetNgonBase();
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
