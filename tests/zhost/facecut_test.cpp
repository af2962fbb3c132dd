// The writer's face cut: answering at once for a strictly convex face gives what the n-gon builder's
// cut gives, on faces that are and are not strictly convex.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "facecut.h"
#include "support/host/hostfixtures.h"
#include "veriri/ngonbuilder.h"

using namespace zhost;

namespace
{
// count points around a circle of radius r centred at (cx, 0, 0), tilted out of the xy plane.
std::vector<Vector> Circle(int count, double r, double cx = 0.0, int turns = 1)
{
  std::vector<Vector> points;
  for (int k = 0; k < count; ++k)
  {
    // With turns above 1 the points wind round the centre several times, so 5 points twice round
    // visit every second corner of a pentagon and make a pentagram, and 9 points four times round
    // make a nine-pointed star.
    const double angle = 2.0 * M_PI * turns * k / count;
    // The z term of 0.3 r cos(angle) tilts the circle out of the xy plane, and cx moves its centre
    // along x, as the row far from the origin does with 1e7.
    points.emplace_back(cx + r * std::cos(angle), r * std::sin(angle), 0.3 * r * std::cos(angle));
  }
  return points;
}
} // namespace

TEST(FaceCut, AnswersAsTheBuildersCutDoes)
{
  const struct
  {
    const char* name;
    std::vector<Vector> points;
  } rows[] = {
    {"regular 64-gon", Circle(64, 1.0)},
    {"2000 corners far from the origin", Circle(2000, 1.0, 1.0e7)},
    {"pentagram: every corner turns left, twice round", Circle(5, 1.0, 0.0, 2)},
    {"9 corners three times round", Circle(9, 1.0, 0.0, 4)},
    {"hexagon with a corner on its neighbours' line",
     {Vector(2, 0, 0), Vector(1, 1, 0), Vector(0, 2, 0), Vector(-2, 0, 0), Vector(-1, -1.5, 0), Vector(1, -1.5, 0)}},
    {"concave arrow",
     {Vector(0, 0, 0), Vector(4, 0, 0), Vector(4, 4, 0), Vector(2, 1, 0), Vector(0, 4, 0), Vector(-1, 2, 0)}},
    {"bow tie",
     {Vector(0, 0, 0), Vector(2, 2, 0), Vector(4, 0, 0), Vector(4, 2, 0), Vector(2, 0, 0), Vector(0, 2, 0)}},
    {"all on one line", {Vector(0, 0, 0), Vector(1, 1, 1), Vector(2, 2, 2), Vector(3, 3, 3), Vector(4, 4, 4)}},
    {"thin hexagon, a few last bits high",
     {Vector(2, 1, 0), Vector(1, 1 + 1.5e-15, 0), Vector(-1, 1 + 1.5e-15, 0), Vector(-2, 1, 0),
      Vector(-1, 1 - 1.5e-15, 0), Vector(1, 1 - 1.5e-15, 0)}},
  };
  int refusedRows = 0;
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    // The face lists the corners 0 to n-1 in the order given.
    redov::BaseArray<Int32> face;
    for (Int32 i = 0; i < Int32(row.points.size()); ++i)
      ASSERT_TRUE(face.Append(i).IsOk());
    for (bool reversed : {false, true})
    {
      SCOPED_TRACE(reversed ? "reversed" : "as given");
      // The reversal is made in place on the face, and only in the second pass, so that pass
      // checks the same outline wound the other way.
      if (reversed)
        std::reverse(face.begin(), face.end());
      bool refused = false;
      // CutAsRead sets refused when it turns the face down.
      const redov::Result<void> cut = CutAsRead(row.points.data(), face, &refused);

      testsupport::HostPtr<PolygonObject> object = testsupport::MakePolygonObject({}, {});
      ASSERT_TRUE(object->ResizeObject(Int32(row.points.size()), 0));
      std::copy(row.points.begin(), row.points.end(), object->GetPointW());
      // A single n-gon with a single outline holding the face, over the same points.
      NgonOutlineList ngons;
      ASSERT_TRUE(ngons.Append().IsOk());
      ASSERT_TRUE(ngons[0].Append().IsOk());
      ASSERT_TRUE(ngons[0][0].AppendBlock(face.GetFirst(), face.GetCount()).IsOk());
      redov::BaseArray<Int32> first;
      // failed stays -1 unless the builder names an n-gon, and a value of 0 or above must agree
      // with the cut's refused flag.
      Int failed = -1;
      const redov::Result<void> builder = AddNgonsFromOutlines(object.get(), ngons, first, &failed);
      EXPECT_EQ(refused, failed >= 0);
      EXPECT_EQ(cut.IsOk(), builder.IsOk());
      // Messages are compared only when both sides fail.
      if (cut.IsError() && builder.IsError())
      {
        EXPECT_EQ(cut.GetError().GetMessage(), builder.GetError().GetMessage());
      }
      refusedRows += refused ? 1 : 0;
    }
  }
  // At least one row in one winding must be refused, so the refusing path is checked as well as
  // the accepting one.
  EXPECT_GT(refusedRows, 0) << "some faces are refused";
}
