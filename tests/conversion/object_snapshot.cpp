/*
 * Reads a polygon object into plain containers and compares two such snapshots, with the later
 * object's polygons allowed to be a permutation of the earlier one's. TakeSnapshot copies points,
 * the four indices of each polygon, the set of n-gon outlines, each polygon's n-gon record and the
 * polygon selection, then ReadTags adds tag values keyed by a kind name, one row per point or one
 * row of used-corner values per polygon. ExpectSameObject takes a snapshot from before and one
 * from after, plus the order mapping after's polygon k to before's polygon order[k]. Per-corner
 * rows of n-gon members may match any member of the same n-gon at that point.
 */
#include "object_snapshot.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace redov;

namespace backtest
{

namespace
{

// The used corners of polygon q (three for a triangle).
Int32 UsedCorners(const CPolygon& polygon) { return polygon.IsTriangle() ? 3 : 4; }

// Flattens a vector as x, y, z so every tag kind ends up as a row of doubles.
void Append(std::vector<double>& values, const Vector& v) { values.insert(values.end(), {v.x, v.y, v.z}); }

// Colours flatten as r, g, b, a, so a triangle's corner colour row holds 12 values.
void Append(std::vector<double>& values, const ColorA32& c) { values.insert(values.end(), {c.r, c.g, c.b, c.a}); }

// Per-corner values of a record of four corners.
template <typename RECORD, typename CORNER>
std::vector<double> CornerValues(const RECORD& record, const CPolygon& polygon)
{
  // Corners are taken in a, b, c, d order and only the first UsedCorners are read, so a triangle's
  // d never enters the row; a triangle UVW record gives 3 corners of 3 components, 9 values.
  const CORNER* corners[4] = {&record.a, &record.b, &record.c, &record.d};
  std::vector<double> values;
  for (Int32 j = 0; j < UsedCorners(polygon); ++j)
    Append(values, *corners[j]);
  return values;
}

// Reads the tags of object into snapshot.
void ReadTags(PolygonObject& object, ObjectSnapshot& snapshot)
{
  const Int32 pointCount = object.GetPointCount();
  const Int32 polygonCount = object.GetPolygonCount();
  const CPolygon* polygons = object.GetPolygonR();
  // Counts polygon selection tags in tag order, so the keys are "selection tag 0", "selection tag
  // 1" and so on; both objects must carry these tags in the same order for the keys to line up.
  Int32 selectionTags = 0;
  for (BaseTag* tag = object.GetFirstTag(); tag; tag = tag->GetNext())
  {
    const Int32 type = tag->GetType();
    if (type == Tuvw || type == Tnormal)
    {
      // operator[] creates the kind's entry on first use, and each polygon then appends one row.
      auto& rows = snapshot.perPolygon[type == Tuvw ? "uvw" : "normal"];
      for (Int32 q = 0; q < polygonCount; ++q)
        rows.push_back(type == Tuvw ? CornerValues<UVWStruct, Vector>(tag->ReadableData<Tuvw>()[q], polygons[q])
                                    : CornerValues<NormalStruct, Vector>(tag->ReadableData<Tnormal>()[q], polygons[q]));
    }
    else if (type == Tvertexcolor && tag->IsVertexColorPerPoint())
    {
      // One RGBA row per point when the colour tag is stored per point.
      auto& rows = snapshot.perPoint["point colour"];
      for (Int32 p = 0; p < pointCount; ++p)
        Append(rows.emplace_back(), tag->ReadableData<Tvertexcolor>()[p]);
    }
    else if (type == Tvertexcolor)
    {
      auto& rows = snapshot.perPolygon["corner colour"];
      for (Int32 q = 0; q < polygonCount; ++q)
      {
        VertexColorStruct record;
        // A failed read is reported, but the row from the record is still pushed, so the row count
        // stays at polygonCount.
        EXPECT_TRUE(static_cast<VariableTag*>(tag)->GetPolygonColors(q, record));
        rows.push_back(CornerValues<VertexColorStruct, ColorA32>(record, polygons[q]));
      }
    }
    else if (type == Tvertexmap || type == Tsoftselection)
    {
      auto& rows = snapshot.perPoint[type == Tvertexmap ? "vertex map" : "soft selection"];
      const Float32* data = static_cast<const Float32*>(tag->GetLowlevelDataAddressR());
      // A null data address leaves the kind's row list empty; otherwise each point gets a
      // one-value row.
      for (Int32 p = 0; data && p < pointCount; ++p)
        rows.push_back({data[p]});
    }
    else if (type == Tsticktexture)
    {
      auto& rows = snapshot.perPoint["stick texture"];
      for (Int32 p = 0; p < pointCount; ++p)
        Append(rows.emplace_back(), tag->ReadableData<Tsticktexture>()[p]);
    }
    else if (type == Tweights)
    {
      WeightTag* weights = static_cast<WeightTag*>(tag);
      for (Int32 joint = 0; joint < weights->GetJointCount(); ++joint)
      {
        // The buffer is filled for each joint in turn, and each joint gets its own kind "joint N"
        // with one value per point.
        std::vector<Float32> buffer(pointCount);
        weights->GetJointWeights(joint, buffer.data(), pointCount);
        auto& rows = snapshot.perPoint["joint " + std::to_string(joint)];
        for (const Float32 w : buffer)
          rows.push_back({w});
      }
    }
    else if (type == Tsds)
    {
      SubdivisionWeightTag* sds = static_cast<SubdivisionWeightTag*>(tag);
      auto& points = snapshot.perPoint["subdivision points"];
      for (Int32 p = 0; p < sds->GetElementCount(); ++p)
        points.push_back({sds->GetPointWeights()[p]});
      auto& sides = snapshot.perPolygon["subdivision sides"];
      for (Int32 q = 0; q < sds->GetPolygonCount(); ++q)
      {
        // Edge weights are stored four per polygon, triangle or not, so polygon q starts at 4 * q.
        const Float32* w = sds->GetEdgeWeights() + 4 * q;
        // A triangle's position 2 is no side; its c-a side is position 3.
        sides.push_back(polygons[q].IsTriangle() ? std::vector<double>{w[0], w[1], w[3]}
                                                 : std::vector<double>{w[0], w[1], w[2], w[3]});
      }
    }
    else if (type == Tpolygonselection)
    {
      const BaseSelect* select = static_cast<SelectionTag*>(tag)->GetBaseSelect();
      // Post-increment makes the first polygon selection tag number 0.
      auto& selected = snapshot.polygonSets["selection tag " + std::to_string(selectionTags++)];
      for (Int32 q = 0; q < polygonCount; ++q)
        if (select->IsSelected(q))
          selected.insert(q);
    }
    else if (type == Tposemorph)
    {
      PoseMorphTag* morphs = static_cast<PoseMorphTag*>(tag);
      // Only morph 0 is read, and only the node that FindNodeIndex gives for this object; with no
      // morph or no node the whole tag is skipped.
      PoseMorph* morph = morphs->GetMorphCount() > 0 ? morphs->GetMorph(0) : nullptr;
      MorphNode* node = morph ? morph->GetNode(morphs, morph->FindNodeIndex(morphs, &object)) : nullptr;
      if (!node)
        continue;
      auto& points = snapshot.perPoint["morph points"];
      for (Int32 p = 0; p < node->GetPointCount(); ++p)
        Append(points.emplace_back(), node->GetPoint(p));
      for (Int32 m = 0; m < node->GetVertexMapCount(); ++m)
      {
        auto& rows = snapshot.perPoint["morph vertex map " + std::to_string(m)];
        for (Int32 p = 0; p < pointCount; ++p)
          rows.push_back({node->GetVertexMapValue(m, p)});
      }
      for (Int32 m = 0; m < node->GetWeightMapCount(); ++m)
        for (Int32 j = 0; j < node->GetWeightMapJointCount(m); ++j)
        {
          // Joints the weight map does not hold get no row at all.
          if (!node->HasWeightMapJoint(m, j))
            continue;
          auto& rows = snapshot.perPoint["morph weight map " + std::to_string(m) + " joint " + std::to_string(j)];
          for (Int32 p = 0; p < pointCount; ++p)
            rows.push_back({node->GetWeightMapValue(m, j, p)});
        }
      for (Int32 s = 0; s < node->GetUVCount(); ++s)
      {
        auto& rows = snapshot.perPolygon["morph uv " + std::to_string(s)];
        for (Int32 q = 0; q < polygonCount; ++q)
        {
          UVWStruct uv;
          node->GetUV(s, q, uv);
          rows.push_back(CornerValues<UVWStruct, Vector>(uv, polygons[q]));
        }
      }
    }
  }
}

// Expects two value rows to agree within tolerance.
void ExpectNear(const std::vector<double>& before, const std::vector<double>& after, double tolerance,
                const std::string& what)
{
  // On a length mismatch the ASSERT returns from this helper only, so no value is compared.
  ASSERT_EQ(before.size(), after.size()) << what;
  for (std::size_t i = 0; i < before.size(); ++i)
    EXPECT_NEAR(before[i], after[i], tolerance * std::max(1.0, std::abs(before[i]))) << what << " value " << i;
}

// The value components at the corner of polygon q of before that lies at point, or empty.
std::vector<double> CornerAt(const ObjectSnapshot& before, const std::vector<double>& row, Int32 q, Int32 point)
{
  const std::vector<Int32>& corners = before.polygons[q];
  // A triangle is recognised by c == d among the stored indices, since triangles keep d equal to
  // c.
  const Int32 used = corners[2] == corners[3] ? 3 : 4;
  // Components per corner: a triangle UVW row of 9 values gives 3, so corner j is row[3j, 3j + 3).
  const std::size_t size = row.size() / std::size_t(used);
  for (Int32 j = 0; j < used; ++j)
    if (corners[j] == point)
      return std::vector<double>(row.begin() + j * size, row.begin() + (j + 1) * size);
  // Empty when point is no corner of polygon q, which Near then rejects unless the value is empty
  // too.
  return {};
}

// True when two value lists agree within tolerance.
bool Near(const std::vector<double>& a, const std::vector<double>& b, double tolerance)
{
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::abs(a[i] - b[i]) > tolerance * std::max(1.0, std::abs(a[i])))
      return false;
  return true;
}

// Expects every corner of after's polygon (points) to hold the value before's polygon source had at
// that point, or, for an n-gon member, the value some member of that n-gon had there.
void ExpectCornersNear(const ObjectSnapshot& before, const std::vector<std::vector<double>>& rows, Int32 source,
                       const std::vector<double>& after, const std::vector<Int32>& points, double tolerance,
                       const std::string& what)
{
  // A polygon outside any n-gon must keep its own corner values exactly in order.
  if (before.ngonOf[source] < 0)
  {
    ExpectNear(rows[source], after, tolerance, what);
    return;
  }
  // The corner layout is taken from after's polygon, whose points the values belong to.
  const Int32 used = points[2] == points[3] ? 3 : 4;
  const std::size_t size = after.size() / std::size_t(used);
  for (Int32 j = 0; j < used; ++j)
  {
    const std::vector<double> value(after.begin() + j * size, after.begin() + (j + 1) * size);
    bool found = false;
    // Searches every polygon of before that shares source's n-gon record for a corner at this
    // point holding this value.
    for (std::size_t q = 0; q < before.polygons.size() && !found; ++q)
      found = before.ngonOf[q] == before.ngonOf[source] &&
              Near(CornerAt(before, rows[q], Int32(q), points[j]), value, tolerance);
    EXPECT_TRUE(found) << what << " corner " << j << ": no member of the n-gon had this value at point " << points[j];
  }
}

} // namespace

// Polygons keep all four indices, including a triangle's d, and tag rows come last.
ObjectSnapshot TakeSnapshot(PolygonObject& object)
{
  ObjectSnapshot snapshot;
  snapshot.points.assign(object.GetPointR(), object.GetPointR() + object.GetPointCount());
  for (Int32 q = 0; q < object.GetPolygonCount(); ++q)
  {
    const CPolygon& p = object.GetPolygonR()[q];
    // d is stored even for triangles, so CornerAt and ExpectCornersNear can detect them by c == d.
    snapshot.polygons.push_back({p.a, p.b, p.c, p.d});
  }
  for (Int32 record = 0; record < object.CountNgons(); ++record)
    snapshot.ngons.insert(RecordOutlines(object, record));
  NgonBase* ngons = object.GetNgonBase();
  // The map is initialised once before the per-polygon lookups; without an n-gon base every
  // polygon gets -1.
  if (ngons)
    ngons->InitMap();
  for (Int32 q = 0; q < object.GetPolygonCount(); ++q)
    snapshot.ngonOf.push_back(ngons ? ngons->FindNgon(q) : -1);
  const BaseSelect* selected = object.GetPolygonS();
  for (Int32 q = 0; selected && q < object.GetPolygonCount(); ++q)
    if (selected->IsSelected(q))
      snapshot.polygonSets["selected polygons"].insert(q);
  ReadTags(object, snapshot);
  return snapshot;
}

// ASSERT failures end the whole comparison, so later kinds go unchecked once a kind is missing or
// its row count differs.
void ExpectSameObject(const ObjectSnapshot& before, const ObjectSnapshot& after, const std::vector<Int32>& order,
                      double tolerance)
{
  // Points are compared exactly and in the same order; only polygons are permuted.
  EXPECT_EQ(after.points, before.points);
  ASSERT_EQ(after.polygons.size(), order.size());
  for (std::size_t k = 0; k < order.size(); ++k)
    EXPECT_EQ(after.polygons[k], before.polygons[order[k]]) << "polygon " << k;
  EXPECT_EQ(after.ngons, before.ngons);
  // Only kinds present in before are checked; kinds that appear only in after are ignored.
  for (const auto& [kind, rows] : before.perPoint)
  {
    ASSERT_EQ(after.perPoint.count(kind), 1u) << kind;
    const auto& afterRows = after.perPoint.at(kind);
    ASSERT_EQ(afterRows.size(), rows.size()) << kind;
    for (std::size_t p = 0; p < rows.size(); ++p)
      ExpectNear(rows[p], afterRows[p], tolerance, kind + " point " + std::to_string(p));
  }
  for (const auto& [kind, rows] : before.perPolygon)
  {
    ASSERT_EQ(after.perPolygon.count(kind), 1u) << kind;
    const auto& afterRows = after.perPolygon.at(kind);
    ASSERT_EQ(afterRows.size(), order.size()) << kind;
    for (std::size_t k = 0; k < order.size(); ++k)
      ExpectCornersNear(before, rows, order[k], afterRows[k], after.polygons[k], tolerance,
                        kind + " polygon " + std::to_string(k));
  }
  for (const auto& [name, selected] : before.polygonSets)
  {
    std::set<Int32> mapped;
    // Maps the selection into after's numbering: with order {2, 0, 1} and before selecting {0},
    // after must select {1}.
    for (std::size_t k = 0; k < order.size(); ++k)
      if (selected.count(order[k]))
        mapped.insert(Int32(k));
    EXPECT_EQ(after.polygonSets.count(name) ? after.polygonSets.at(name) : std::set<Int32>(), mapped) << name;
  }
}

// Gives order[i] = i, so count 3 gives {0, 1, 2} and count 0 an empty order.
std::vector<Int32> Identity(Int32 count)
{
  std::vector<Int32> order(count);
  for (Int32 i = 0; i < count; ++i)
    order[i] = i;
  return order;
}

} // namespace backtest
