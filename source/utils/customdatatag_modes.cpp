// CustomDataTagData: storage mode switches with their value conversions. Each builds the new
// storage aside and commits it only when it is complete, so a failure leaves mode, class and
// values as they were.
#include "customdatatag.h"
#include "veriri/basetag.h"
#include "veriri/polygonobject.h"

namespace
{
constexpr Int32 MODE_VERTEX = static_cast<Int32>(CUSTOMDATATAG_MODE::VERTEX);
constexpr Int32 MODE_POLYVERTEX = static_cast<Int32>(CUSTOMDATATAG_MODE::POLYVERTEX);

redov::Error MissingObjectError(const char* function)
{
  return redov::IllegalStateError(redov::FormatString("CustomDataTagData::@: the tag has no object", function));
}
} // namespace

// Copies one entry's value from source into target; it fails when either index yields no vertex.
redov::Result<void> CustomDataTagData::CopyEntry(redov::MeshMap& target, Int64 targetEntry,
                                                 const redov::MeshMap& source, Int64 sourceEntry)
{
  ASSIGN_OR_RETURN(redov::ConstGenericVertex from, source.GetVertex(sourceEntry));
  ASSIGN_OR_RETURN(redov::GenericVertex to, target.GetWritableVertex(targetEntry));
  return to.CopyFrom(from);
}

redov::Result<void> CustomDataTagData::SetMode(Int32 mode)
{
  // Any mode other than VERTEX is taken as POLYVERTEX, so an unknown value selects per-corner
  // storage.
  const Int32 newMode = mode != MODE_VERTEX ? MODE_POLYVERTEX : MODE_VERTEX;
  if (newMode == _mode)
    return redov::OK;
  const BaseObject* object = GetTagObject();
  if (!object)
    return MissingObjectError("SetMode");
  // A point object asked for vertex mode is converted even when it is not a polygon object, since
  // per-point values need no polygons.
  if (object->IsInstanceOf(Opoint) && newMode == MODE_VERTEX)
    return ConvertToVertexMode();
  // An object that is not a polygon object cannot hold per-corner values, so Reset clears the
  // storage and classes and returns the tag to vertex mode.
  if (!object->IsInstanceOf(Opolygon))
  {
    Reset();
    return redov::OK;
  }
  return newMode == MODE_VERTEX ? ConvertToVertexMode() : ConvertToPolyVertexMode();
}

redov::Result<void> CustomDataTagData::ConvertToPolyVertexMode()
{
  // The old map is fetched first, so storage without a map fails before the object is looked at.
  ASSIGN_OR_RETURN(const redov::MeshMap* pointMap, _data.GetMeshMap());
  const BaseObject* object = GetTagObject();
  if (!object)
    return MissingObjectError("ConvertToPolyVertexMode");
  if (!object->IsInstanceOf(Opolygon))
  {
    Reset();
    return redov::OK;
  }
  // The class id comes from the tag's plugin type, so the new storage keeps the tag's registered
  // class.
  ASSIGN_OR_RETURN(const redov::Id classId, GetRegisteredClassId());
  const PolygonObject* polygonObject = static_cast<const PolygonObject*>(object);
  const Int32 polygonCount = polygonObject->GetPolygonCount();
  ASSIGN_OR_RETURN(PreparedData prepared, PrepareData(GetNode(), classId, polygonCount, MODE_POLYVERTEX));

  // Each corner takes the value of its point; points the old storage does not cover leave the
  // corner at the class default.
  const CPolygon* polygons = polygonObject->GetPolygonR();
  // Only points below both the old entry count and the object's point count are read. For example,
  // 8 stored values on a 10-point object leave every corner on points 8 and 9 at the class
  // default.
  const Int64 pointValueCount = std::min<Int64>(_data.GetCount(), polygonObject->GetPointCount());
  if (polygons)
  {
    ASSIGN_OR_RETURN(redov::MeshMap * cornerMap, prepared.data.GetWritableMeshMap());
    for (Int32 p = 0; p < polygonCount; ++p)
    {
      // Polygon p owns entries p*4 to p*4+3, one for each of a, b, c and d in that order.
      const Int32 points[4] = {polygons[p].a, polygons[p].b, polygons[p].c, polygons[p].d};
      for (Int32 k = 0; k < 4; ++k)
      {
        if (points[k] < 0 || points[k] >= pointValueCount)
          continue;
        RETURN_IF_ERROR(CopyEntry(*cornerMap, Int64(p) * 4 + k, *pointMap, points[k]));
      }
    }
  }
  // The new storage is committed only after every corner has been filled.
  CommitData(std::move(prepared));
  return redov::OK;
}

redov::Result<void> CustomDataTagData::ConvertToVertexMode()
{
  ASSIGN_OR_RETURN(const redov::MeshMap* cornerMap, _data.GetMeshMap());
  // This is read before anything changes, so the old layout's polygon count is known; in vertex
  // mode the raw entry count is used.
  const Int64 oldPolygonCount = _mode != MODE_VERTEX ? _data.GetCount() / 4 : _data.GetCount();
  const BaseObject* object = GetTagObject();
  if (!object)
    return MissingObjectError("ConvertToVertexMode");
  if (!object->IsInstanceOf(Opoint))
  {
    Reset();
    return redov::OK;
  }
  ASSIGN_OR_RETURN(const redov::Id classId, GetRegisteredClassId());
  const PointObject* pointObject = static_cast<const PointObject*>(object);
  const Int32 pointCount = pointObject->GetPointCount();
  // contributions[w] counts the corners that have added a value to point w; the loop sets every
  // count to zero.
  redov::BaseArray<Int32> contributions;
  RETURN_IF_ERROR(contributions.Resize(pointCount));
  for (Int32 w = 0; w < pointCount; ++w)
    contributions[w] = 0;
  ASSIGN_OR_RETURN(PreparedData prepared, PrepareData(GetNode(), classId, pointCount, MODE_VERTEX));

  // Each point becomes the mean of its corners' values (a triangle's repeated corner counts
  // once); points no corner refers to keep the class default.
  const CPolygon* polygons =
    object->IsInstanceOf(Opolygon) ? static_cast<const PolygonObject*>(object)->GetPolygonR() : nullptr;
  // With a vertex-mode source there are no corners to average, so every point keeps the class
  // default.
  if (polygons && _mode != MODE_VERTEX)
  {
    // This is clamped to the polygons that both the old storage and the object have, so a changed
    // topology cannot index past the old entries.
    const Int64 polygonCount =
      std::min<Int64>(oldPolygonCount, static_cast<const PolygonObject*>(object)->GetPolygonCount());
    ASSIGN_OR_RETURN(redov::MeshMap * pointMap, prepared.data.GetWritableMeshMap());
    const redov::CustomDataTagClassInterface& dataClass = *prepared.dataClass;
    for (Int64 p = 0; p < polygonCount; ++p)
    {
      const Int32 points[4] = {polygons[p].a, polygons[p].b, polygons[p].c, polygons[p].d};
      // A triangle contributes three corners; its fourth slot is skipped, so its repeated point is
      // counted once.
      const Int32 cornerCount = polygons[p].IsTriangle() ? 3 : 4;
      for (Int32 k = 0; k < cornerCount; ++k)
      {
        const Int32 w = points[k];
        if (w < 0 || w >= pointCount)
          continue;
        ASSIGN_OR_RETURN(redov::ConstGenericVertex corner, cornerMap->GetVertex(p * 4 + k));
        const void* cornerValue = corner.GetJoinedValue();
        // A corner without a value of its own is skipped and does not count toward the mean.
        if (!cornerValue)
          continue;
        ASSIGN_OR_RETURN(redov::GenericVertex point, pointMap->GetWritableVertex(w));
        // The first contribution overwrites the default, and later ones are summed into it with
        // the class's AtrAdd.
        if (contributions[w] == 0)
          RETURN_IF_ERROR(point.SetJoinedValue(cornerValue));
        else
          RETURN_IF_ERROR(dataClass.AtrAdd(point.GetWritableJoinedValue(), cornerValue));
        ++contributions[w];
      }
    }
    for (Int32 w = 0; w < pointCount; ++w)
    {
      // A point with zero or one contribution already holds its final value. For example, corners
      // 3, 5 and 7 sum to 15, which is divided by 3 to give 5.
      if (contributions[w] < 2)
        continue;
      ASSIGN_OR_RETURN(redov::GenericVertex point, pointMap->GetWritableVertex(w));
      RETURN_IF_ERROR(dataClass.AtrDivide(point.GetWritableJoinedValue(), static_cast<Float64>(contributions[w])));
    }
  }
  CommitData(std::move(prepared));
  return redov::OK;
}
