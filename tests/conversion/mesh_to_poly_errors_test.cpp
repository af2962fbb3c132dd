// Malformed meshes, records and tags on the way back: one table, each row a clear error of its
// class with its message, and no sanitizer report; and every failed allocation an error.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "back_fixture.h"
#include "object_snapshot.h"
#include "redov/core/alloc.h"
#include "redov/core/parallelfor.h"
#include "redov/mesh/meshvaluetypes.h"
#include "support/host/tagfixtures.h"
#include "support/mesh_builder.h"
#include "utils/mesh_to_poly.h"
#include "veriri/baseselect.h"

using namespace redov;
using namespace backtest;
using testsupport::MeshBuilder;

namespace
{

struct ErrorRow
{
  const char* name;
  std::function<void(MeshBuilder&)> build;          // the mesh (map 0 positions, then the row's maps)
  std::function<void(MeshObjectInterface&)> damage; // changes after the mesh was built (may be null)
  std::function<void(BackRun&)> prepare;            // tags and records (may be null)
  ERROR_TYPE type;
  const char* message;
  Int64 breakFrom = 0; // stop request from this break test on (0: none)
};

// Builds a grid of two quads over six points and no further maps, so any record a row adds names a
// map index that this mesh does not have.
void Strip(MeshBuilder& b) { b.Grid(2, 1); }

// Adds map 1 after the positions in map 0: one weight per vertex, half the vertex index. For
// example, vertex 4 gets 2.0. Records in the rows below point at it with index 1.
void StripWithWeights(MeshBuilder& b)
{
  b.Grid(2, 1).JoinedMapOf<VertexWeight>(MESHMAPCLASS_WEIGHT, [](MeshValue v) { return VertexWeight{0.5 * v}; });
}

// Adds map 1 with values stored per corner. Each corner gets the colour (vertex, polygon, 0), so a
// vertex shared by both quads has different values on either side.
void StripWithCornerColors(MeshBuilder& b)
{
  b.Grid(2, 1).CornerMapOf<VertexRGB>(MESHMAPCLASS_RGB, [](MeshValue v, MeshValue p) {
    return VertexRGB{Float32(v), Float32(p), 0.0f};
  });
}

// Puts an all-zero vertex map tag on the run's object and returns it, so a row can aim a record at
// it.
VariableTag* AddVertexMap(BackRun& run)
{
  return testsupport::AddVertexMapTag(run.object.get(), [](Int32) { return 0.0f; });
}

// Gives the run's object n-gon records whose translation the host refuses.
void RefuseNgonTranslation(BackRun& run)
{
  // Without n-gon records the translate switch below has nothing to act on. The ASSERT also leaves
  // this void helper early, so that case fails the row instead of testing nothing.
  ASSERT_NE(run.object->GetAndBuildNgon(), nullptr);
  run.object->GetNgonBase()->SetTranslateFails(true);
}

// Each row runs twice, parallel and serial. Its message must match the whole text, including the
// function prefix and any repeated prefix, because the comparison at the end is exact.
const ErrorRow kErrorRows[] = {
  {"record whose tag is gone", StripWithWeights, nullptr,
   [](BackRun& r) {
     // The record keeps pointing at this tag after the tag is freed two lines down, which is the
     // reference the conversion must reject.
     BaseTag* tag = AddVertexMap(r);
     AppendRecord(r, 1, tag, Tvertexmap);
     BaseTag::Free(tag);
   },
   ERROR_TYPE::ILLEGAL_ARGUMENT, "ConvertMeshMapToTag: invalid BaseTag reference"},
  {"record of a map the mesh lacks", StripWithWeights, nullptr,
   [](BackRun& r) { AppendRecord(r, 5, AddVertexMap(r), Tvertexmap); }, ERROR_TYPE::ILLEGAL_ARGUMENT,
   "ConvertMeshMapToTag: invalid MeshMap reference"},
  {"record of a kind that is not carried", StripWithWeights, nullptr,
   [](BackRun& r) { AppendRecord(r, 1, r.object->CreateDataTag(Tphong, 0), Tphong); }, ERROR_TYPE::ILLEGAL_ARGUMENT,
   "ConvertMeshMapToTag: invalid tag type (5612)"},
  {"record whose tag is of another type", StripWithWeights, nullptr,
   [](BackRun& r) { AppendRecord(r, 1, AddVertexMap(r), Tuvw); }, ERROR_TYPE::ILLEGAL_ARGUMENT,
   "ConvertMeshMapToTag: invalid tag type (5682)"},
  {"map of a value type no tag takes",
   [](MeshBuilder& b) {
     // An Int32 value type, which the expected message names as int32.
     b.Grid(2, 1).JoinedMapOf<Int32>(MESHMAPCLASS_VERTEXINDEX, [](MeshValue v) { return Int32(v); });
   },
   nullptr, [](BackRun& r) { AppendRecord(r, 1, AddVertexMap(r), Tvertexmap); }, ERROR_TYPE::UNKNOWN,
   "ConvertMeshMapToTag: invalid MeshMap data type: int32"},
  {"per-corner values for a vertex map",
   [](MeshBuilder& b) {
     // Weights given per corner rather than per vertex, for a tag that holds one value per point.
     b.Grid(2, 1).CornerMapOf<VertexWeight>(MESHMAPCLASS_WEIGHT,
                                            [](MeshValue, MeshValue p) { return VertexWeight{Float64(p)}; });
   },
   nullptr, [](BackRun& r) { AppendRecord(r, 1, AddVertexMap(r), Tvertexmap); }, ERROR_TYPE::UNKNOWN,
   "ConvertMeshMapToTag: ConvertMeshMapToTag: conversion of weight MeshMap to vertex map tag: disjoint vertex data "
   "not supported"},
  {"vertex colours refusing per-corner storage", StripWithCornerColors, nullptr,
   [](BackRun& r) {
     AppendRecord(r, 1, testsupport::AddPointColorTag(r.object.get(), [](Int32) { return ColorA32{}; }), Tvertexcolor);
     // This switch is static and outlives the run, so the test loop turns it off again after every
     // conversion.
     VariableTag::SetModeSwitchFails(true);
   },
   ERROR_TYPE::UNKNOWN, "ConvertMeshMapToTag: conversion of vertex color tag to per polygon vertex storage failed"},
  {"point colours from weights", StripWithWeights, nullptr,
   [](BackRun& r) {
     AppendRecord(r, 1, testsupport::AddPointColorTag(r.object.get(), [](Int32) { return ColorA32{}; }), Tvertexcolor);
   },
   ERROR_TYPE::UNKNOWN, "ConvertMeshMapToTag: invalid MeshMap type"},
  {"polygon naming a vertex the mesh lacks", Strip,
   [](MeshObjectInterface& m) { m.GetPolygon(1)->SetPlain(1, 2, 99, 4); }, nullptr, ERROR_TYPE::ILLEGAL_ARGUMENT,
   "ConvertPolygons: polygon 1 names vertex 99 that has no point"},
  {"n-gon tessellation naming a vertex the mesh lacks",
   [](MeshBuilder& b) {
     // Five points making one pentagon n-gon. The damage step then replaces entry 1 of its
     // tessellation with 42, far past the five points.
     b.Points({{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {1, 3, 0}, {-1, 1, 0}}).Ngon({0, 1, 2, 3, 4});
   },
   [](MeshObjectInterface& m) { m.GetPolygon(0)->GetTessellationPtr()[1] = 42; }, nullptr, ERROR_TYPE::ILLEGAL_ARGUMENT,
   "ConvertPolygons: n-gon 0 has an invalid tessellation"},
  {"host refusing a vertex selection",
   [](MeshBuilder& b) { b.Grid(2, 1).StandardSelections().SelectVertices(0, {1, 4}); },
   nullptr, [](BackRun&) { BaseSelect::SetFromArrayFails(true); }, ERROR_TYPE::UNKNOWN,
   "ConvertVertexSelection: call to BaseSelect::FromArray failed"},
  {"no polygon array", Strip, nullptr, [](BackRun& r) { r.object->SetPolygonArrayMissing(true); }, ERROR_TYPE::UNKNOWN,
   "ConvertPolygons: call to GetPolygonW failed"},
  {"no n-gon records", Strip, nullptr, [](BackRun& r) { r.object->SetNgonBuildFails(true); }, ERROR_TYPE::OUT_OF_MEMORY,
   "ConvertPolygons: call to GetNgonBase failed"},
  {"host refusing to remove the old n-gon records", Strip, nullptr, RefuseNgonTranslation, ERROR_TYPE::OUT_OF_MEMORY,
   "ConvertPolygons: call to NgonBase Translate failed"},
  {"host refusing to remove the n-gon records of an object left without polygons",
   [](MeshBuilder& b) { b.Points({{0, 0, 0}, {1, 0, 0}}); }, nullptr, RefuseNgonTranslation,
   ERROR_TYPE::OUT_OF_MEMORY, "ConvertMeshToPolyObject: call to NgonBase Translate failed"},
  {"stop request while counting", Strip, nullptr, nullptr, ERROR_TYPE::THREAD_CANCELLED,
   "ConvertMeshToPolyObject: thread interruption", 1},
  {"stop request after the points", Strip, nullptr, nullptr, ERROR_TYPE::THREAD_CANCELLED,
   "ConvertMeshToPolyObject: thread interruption", 3},
  {"stop request in the triangles and quads", Strip, nullptr, nullptr, ERROR_TYPE::THREAD_CANCELLED,
   "ConvertPolygons: thread interruption", 4},
  {"stop request after the n-gons", Strip, nullptr, nullptr, ERROR_TYPE::THREAD_CANCELLED,
   "ConvertPolygons: user interruption", 5},
  {"stop request in a tag's polygons", StripWithCornerColors, nullptr,
   [](BackRun& r) {
     // breakFrom 6 sets the stop request late enough that counting, points, polygons and n-gons
     // are all done before this tag's polygons are reached.
     AppendRecord(r, 1, testsupport::AddCornerColorTag(r.object.get(), [](Int32, Int32, Int32) { return ColorA32{}; }),
                  Tvertexcolor);
   },
   ERROR_TYPE::THREAD_CANCELLED, "ConvertMeshMapToTag: thread interruption", 6},
};

} // namespace

// Every row runs parallel and then serial. Both must give the same error type and message.
TEST(MeshToPolyErrors, MalformedMeshesRecordsAndTagsGiveClearErrors)
{
  for (const Bool parallel : {true, false})
    for (const ErrorRow& row : kErrorRows)
    {
      SCOPED_TRACE(std::string(row.name) + (parallel ? " parallel" : " serial"));
      // g_enableParallelFor is global and shared by all tests. It is set back to true below,
      // before any assertion can leave the loop.
      g_enableParallelFor = parallel;
      MeshBuilder builder;
      row.build(builder);
      Result<MeshObjectRef> built = builder.Build();
      ASSERT_TRUE(built.IsOk()) << ErrorText(built);
      const MeshObjectRef mesh = std::move(built).GetValue();
      // Damage is applied to the built mesh, which lets a row create states that the builder would
      // not produce.
      if (row.damage)
        row.damage(*mesh);
      BaseThread thread;
      // A break value of 0 asks for no stop. Nonzero values pick which of the conversion's break
      // checks starts reporting the stop.
      thread.SetBreakFrom(row.breakFrom);
      const auto run = ConvertBack(
        mesh, SYNCFLAGS::SYNCFLAGS_ALL, nullptr,
        [&](BackRun& r) {
          if (row.prepare)
            row.prepare(r);
        },
        nullptr, &thread);
      // The host's failure switches are reset before the assertions. A failing ASSERT returns from
      // the test and would otherwise leave them set for the next row or test.
      VariableTag::SetModeSwitchFails(false);
      BaseSelect::SetFromArrayFails(false);
      g_enableParallelFor = true;
      ASSERT_TRUE(run->result.IsError());
      EXPECT_EQ(run->result.GetError().GetType(), row.type) << ErrorText(run->result);
      EXPECT_EQ(run->result.GetError().GetMessage(), row.message);
    }
}

// A pentagon placed beside the two-quad strip. Its points come after the grid's six, which is why
// the n-gon names indices 6 to 10.
TEST(MeshToPolyErrors, EveryFailedAllocationIsAnErrorOrChangesNothing)
{
  // A strip beside a pentagon n-gon, with the standard selections, written back while each of its
  // allocations fails in turn; serially, so that the allocations come in one order. Every failure is
  // injected. It ends the conversion as running out of memory, or as the host's refusal to rebuild the
  // n-gon outlines, or it is one the host absorbs (its log of messages, the polygon map of its n-gon
  // records, which it rebuilds on demand): then the object is written as without it. The host's
  // refusals to resize the object and to take a record are among the errors.
  const auto build = [] {
    MeshBuilder builder;
    builder.Grid(2, 1)
      .Points({{3, 0, 0}, {4, 0, 0}, {5, 1, 0}, {4, 2, 0}, {3, 2, 0}})
      .Ngon({6, 7, 8, 9, 10})
      .StandardSelections();
    Result<MeshObjectRef> mesh = builder.Build();
    // EXPECT rather than ASSERT, because this lambda must return a value. On failure it returns an
    // empty reference.
    EXPECT_TRUE(mesh.IsOk()) << ErrorText(mesh);
    return mesh.IsOk() ? std::move(mesh).GetValue() : MeshObjectRef();
  };
  // ConvertBackFailingAt writes into this the number of allocations the last run made.
  Int allocations = 0;
  // A fresh mesh is built on every call, so no run sees state left behind by an earlier one.
  const auto convert = [&](Int failAt) {
    return ConvertBackFailingAt(failAt, allocations, build(), SYNCFLAGS::SYNCFLAGS_ALL);
  };
  g_enableParallelFor = false;
  // failAt 0 injects no failure. This run is the reference, both for the object's contents and for
  // how many allocations there are to fail.
  const std::unique_ptr<BackRun> written = convert(0);
  ASSERT_TRUE(written->result.IsOk()) << ErrorText(written->result);
  ASSERT_EQ(written->object->CountNgons(), 1);
  const ObjectSnapshot expected = TakeSnapshot(*written->object);
  // Each allocation counted in the reference run is failed once, in order, from the first to the
  // last.
  const Int reference = allocations;
  std::set<std::string> messages;
  for (Int n = 1; n <= reference; ++n)
  {
    SCOPED_TRACE("allocation " + std::to_string(n));
    const std::unique_ptr<BackRun> run = convert(n);
    // If fewer allocations happened than n, the run never reached the one meant to fail, and the
    // case would test nothing.
    ASSERT_GE(allocations, n) << "no allocation failed";
    if (run->result.IsOk())
    {
      // An absorbed failure must leave the same object as the reference run: polygons in the same
      // order (identity mapping) and no tolerance.
      ExpectSameObject(expected, TakeSnapshot(*run->object), Identity(run->object->GetPolygonCount()), 0.0);
      continue;
    }
    const Error& error = run->result.GetError();
    const std::string message = error.GetMessage();
    // ResetPoints is the one accepted refusal that is not an out-of-memory error.
    EXPECT_TRUE(error.GetType() == ERROR_TYPE::OUT_OF_MEMORY ||
                (error.GetType() == ERROR_TYPE::UNKNOWN && message == "ConvertPolygons: call to NgonBase ResetPoints failed"))
      << ErrorText(run->result);
    messages.insert(message);
  }
  g_enableParallelFor = true;
  // The set holds each message once, so a count of 1 means at least one failed allocation produced
  // that message.
  for (const char* message : {"ConvertMeshToPolyObject: call to ResizeObject failed",
                              "ConvertPolygons: call to NgonBase Create failed",
                              "ConvertPolygons: call to NgonBase ResetPoints failed"})
    EXPECT_EQ(messages.count(message), 1u) << message;
}
