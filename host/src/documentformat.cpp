// Document file format: the checks shared by writer and reader.
#include "documentformat.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "veriri/animation.h"
#include "veriri/character.h"
#include "veriri/plugins.h"
#include "veriri/sdstag.h"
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

// count and a noun, in the singular for one ("1 polygon", "2 polygons").
String Counted(Int64 count, const char* noun)
{
  return redov::FormatString("@ @@", count, noun, count == 1 ? "" : "s");
}

// True when value is a finite number.
Bool IsFiniteValue(Float32 value) { return std::isfinite(value); }
Bool IsFiniteValue(const Vector& value) { return value.IsFinite(); }

// The first of count values that is not finite, or -1.
template <typename VALUE>
Int64 FindNonFinite(const VALUE* values, Int64 count)
{
  for (Int64 i = 0; i < count; ++i)
  {
    if (!IsFiniteValue(values[i]))
      return i;
  }
  return -1;
}

// The first of count records of a variable tag holding a value that is not finite, or -1: its records
// are made of Vectors or Float32 values; polygon corners are not values (-1).
Int64 FindNonFiniteRecord(const VariableTag& tag, Int32 count)
{
  const void* data = tag.GetLowlevelDataAddressR();
  const Int64 elementSize = tag.GetElementSize();
  Int64 value = -1;
  switch (tag.GetType())
  {
    case Tpolygon: return -1;
    case Tpoint:
    case Tsticktexture:
    case Tuvw:
    case Tnormal:
      value = FindNonFinite(static_cast<const Vector*>(data), count * (elementSize / Int64(sizeof(Vector))));
      return value < 0 ? -1 : value / (elementSize / Int64(sizeof(Vector)));
    default:
      value = FindNonFinite(static_cast<const Float32*>(data), count * (elementSize / Int64(sizeof(Float32))));
      return value < 0 ? -1 : value / (elementSize / Int64(sizeof(Float32)));
  }
}

// The records of a variable tag of object: one per point or polygon, held, finite.
redov::Result<void> CheckVariableRecords(const PointObject& object, const VariableTag& tag)
{
  const Bool perPoint = tag.IsPerPoint();
  const Int32 expected =
    perPoint ? object.GetPointCount() : static_cast<const PolygonObject&>(object).GetPolygonCount();
  const Int32 count = tag.GetElementCount();
  if (count != expected)
    return redov::IllegalArgumentError(redov::FormatString("object \"@\": tag type @ holds @ for @", object.GetName(),
                                                           tag.GetType(), Counted(count, "record"),
                                                           Counted(expected, perPoint ? "point" : "polygon")));
  if (count > 0 && !tag.GetLowlevelDataAddressR())
  {
    if (tag.GetType() == Tsoftselection)
      return redov::OK;
    return redov::IllegalArgumentError(redov::FormatString("object \"@\": tag type @ has no data for its @",
                                                           object.GetName(), tag.GetType(), Counted(count, "record")));
  }
  const Int64 bad = count > 0 ? FindNonFiniteRecord(tag, count) : -1;
  if (bad >= 0)
    return redov::IllegalArgumentError(
      redov::FormatString("object \"@\": tag type @, record @, holds a value that is not a finite number",
                          object.GetName(), tag.GetType(), bad));
  return redov::OK;
}

// The first index of select at or above count, or -1 when it selects none. Its ranges ascend, so
// the walk from the last one back ends at the first that lies below count.
Int64 FindSelectedFrom(const BaseSelect& select, Int64 count)
{
  Int64 bad = -1;
  for (Int32 seg = select.GetSegments() - 1; seg >= 0; --seg)
  {
    Int32 first = INT32_MAX;
    Int32 last = INT32_MAX;
    // GetRange shows no range that starts at the largest index: it keeps that index then.
    (void)select.GetRange(seg, INT32_MAX, &first, &last);
    if (last < count)
      break;
    bad = std::max<Int64>(first, count);
  }
  return bad;
}

// The elements a selection indexes on an object, with their noun.
struct Selectable
{
  Int64 count;
  const char* noun;
};

// The elements that a selection of object indexes: points when perPoint, else polygons, or their
// edges (four per polygon, a triangle's too) when perEdge.
Selectable SelectableOf(const PointObject& object, Bool perPoint, Bool perEdge)
{
  if (perPoint)
    return {object.GetPointCount(), "point"};
  const Int64 polygons = static_cast<const PolygonObject&>(object).GetPolygonCount();
  return perEdge ? Selectable{4 * polygons, "edge"} : Selectable{polygons, "polygon"};
}

// An error naming what (the object and the set or tag, a text made by what() only for the error) when
// select names an element beyond the elements.
template <typename WHAT>
redov::Result<void> CheckSelection(const BaseSelect& select, const Selectable& elements, WHAT&& what)
{
  const Int64 bad = FindSelectedFrom(select, elements.count);
  if (bad < 0)
    return redov::OK;
  return redov::IllegalArgumentError(
    redov::FormatString("@ names @ @ of @", what(), elements.noun, bad, elements.count));
}

// The selection sets of object, in stored order, each within the elements it indexes (edge and
// polygon sets are stored for polygon objects only).
redov::Result<void> CheckSelectionSets(const PointObject& object)
{
  static constexpr const char* kSetNames[] = {"selected points",   "hidden points",   "selected edges", "hidden edges",
                                              "selected polygons", "hidden polygons", "shading breaks"};
  for (Int32 i = 0; i < StoredSelectionCount(object); ++i)
  {
    const SELECTIONSET set = static_cast<SELECTIONSET>(i);
    const BaseSelect* select = object.GetSelection(set);
    if (!select)
      continue;
    const Bool perPoint = set == SELECTIONSET::POINT_SELECTED || set == SELECTIONSET::POINT_HIDDEN;
    const Bool perEdge =
      set == SELECTIONSET::EDGE_SELECTED || set == SELECTIONSET::EDGE_HIDDEN || set == SELECTIONSET::EDGE_PHONGBREAK;
    RETURN_IF_ERROR(CheckSelection(*select, SelectableOf(object, perPoint, perEdge), [&] {
      return redov::FormatString("object \"@\": selection set @ (@)", object.GetName(), i, kSetNames[i]);
    }));
  }
  return redov::OK;
}

// A selection tag of object within the points, polygons or edges it indexes; polygon and edge
// selections of an object without polygons pass.
redov::Result<void> CheckSelectionTag(const PointObject& object, const SelectionTag& tag)
{
  const BaseSelect* select = tag.GetBaseSelect();
  const Bool perPoint = tag.GetType() == Tpointselection;
  if (!select || (!perPoint && !object.IsInstanceOf(Opolygon)))
    return redov::OK;
  return CheckSelection(*select, SelectableOf(object, perPoint, tag.GetType() == Tedgeselection), [&] {
    const String tagText = redov::FormatString("object \"@\": tag type @", object.GetName(), tag.GetType());
    return tag.GetName().empty() ? tagText : redov::FormatString("@ (\"@\")", tagText, tag.GetName());
  });
}

// The weights of a subdivision-weight tag of object: one per point and four per polygon, finite.
redov::Result<void> CheckSubdivisionWeights(const PolygonObject& object, const SubdivisionWeightTag& tag)
{
  const Int32 points = tag.GetElementCount();
  const Int32 polygons = tag.GetPolygonCount();
  if (points != object.GetPointCount() || polygons != object.GetPolygonCount())
    return redov::IllegalArgumentError(
      redov::FormatString("object \"@\": tag type @ holds weights for @ and @ for @ and @", object.GetName(),
                          tag.GetType(), Counted(points, "point"), Counted(polygons, "polygon"),
                          Counted(object.GetPointCount(), "point"), Counted(object.GetPolygonCount(), "polygon")));
  if (FindNonFinite(tag.GetPointWeights(), points) >= 0 ||
      FindNonFinite(tag.GetEdgeWeights(), 4 * Int64(polygons)) >= 0)
    return redov::IllegalArgumentError(redov::FormatString(
      "object \"@\": tag type @ holds a weight that is not a finite number", object.GetName(), tag.GetType()));
  return redov::OK;
}
} // namespace

redov::Result<void> CheckObjectMatrix(const BaseObject& object)
{
  const Matrix& matrix = object.GetMatrix();
  if (!matrix.off.IsFinite() || !matrix.v1.IsFinite() || !matrix.v2.IsFinite() || !matrix.v3.IsFinite())
    return redov::IllegalArgumentError(
      redov::FormatString("object \"@\": the matrix holds a value that is not a finite number", object.GetName()));
  return redov::OK;
}

redov::Result<void> CheckObjectGeometry(const PointObject& object)
{
  RETURN_IF_ERROR(CheckHeld(object, Tpoint, "points"));
  const Vector* points = object.GetPointR();
  const Int64 badPoint = points ? FindNonFinite(points, object.GetPointCount()) : -1;
  if (badPoint >= 0)
    return redov::IllegalArgumentError(
      redov::FormatString("object \"@\": point @ is not a finite number", object.GetName(), badPoint));
  if (!object.IsInstanceOf(Opolygon))
    return CheckSelectionSets(object);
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
  RETURN_IF_ERROR(CheckSelectionSets(object));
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

redov::Result<void> CheckPointAnimation(const BaseObject& object)
{
  AnimationTrack* track = object.FindAnimationTrack(ParamId{ID_POINTANIMATION_TRACK, 0});
  AnimationCurve* curve = track ? track->GetCurve() : nullptr;
  for (Int32 k = 0; curve && k < curve->GetKeyCount(); ++k)
  {
    const ParameterValue* value = curve->GetKey(k)->GetDataInstance()->GetData(ID_POINTANIMATION_KEYDATA);
    const auto* data = value ? static_cast<PointAnimationData*>(value->GetCustomData(DTYPE_POINTANIMATION)) : nullptr;
    if (!data)
      continue;
    for (const VariableTag* tag : {data->GetPointTag(), data->GetTangentTag()})
    {
      if (tag && tag->GetLowlevelDataAddressR() && FindNonFiniteRecord(*tag, tag->GetElementCount()) >= 0)
        return redov::IllegalArgumentError(
          redov::FormatString("object \"@\": point animation key @ holds a @ that is not a finite number",
                              object.GetName(), k, tag == data->GetPointTag() ? "point" : "tangent"));
    }
  }
  return redov::OK;
}

redov::Result<void> CheckTagRecords(const BaseObject& object, const BaseTag& tag)
{
  if (!object.IsInstanceOf(Opoint))
    return redov::OK;
  const PointObject& points = static_cast<const PointObject&>(object);
  if (VariableTag::IsVariableType(tag.GetType()))
  {
    const Bool perPolygon = !static_cast<const VariableTag&>(tag).IsPerPoint();
    if (perPolygon && !object.IsInstanceOf(Opolygon))
      return redov::OK;
    return CheckVariableRecords(points, static_cast<const VariableTag&>(tag));
  }
  if (SelectionTag::IsSelectionType(tag.GetType()))
    return CheckSelectionTag(points, static_cast<const SelectionTag&>(tag));
  const Bool finite = tag.GetType() == Tweights     ? static_cast<const WeightTag&>(tag).HoldsFiniteWeights()
                      : tag.GetType() == Tposemorph ? static_cast<const PoseMorphTag&>(tag).HoldsFiniteValues()
                                                    : true;
  if (!finite)
    return redov::IllegalArgumentError(
      redov::FormatString("object \"@\": tag type @ holds a @ that is not a finite number", object.GetName(),
                          tag.GetType(), tag.GetType() == Tweights ? "weight" : "morph value"));
  if (tag.GetType() == Tsds && object.IsInstanceOf(Opolygon))
    return CheckSubdivisionWeights(static_cast<const PolygonObject&>(object),
                                   static_cast<const SubdivisionWeightTag&>(tag));
  return redov::OK;
}
