/*
 * Reads the example meshes from the source tree's examples folder, clones objects through the
 * host, flattens polygon object trees into comparable Shape lists, and measures the process's
 * memory. Shape collection walks followers and children depth first, so ShapesOf and OutputShapes
 * give a fixed order for a given tree. Memory comes from the sanitizer's live-heap count when an
 * address or thread sanitizer is detected at compile time, else from the resident page count in
 * /proc/self/statm.
 */
#include "reliability_meshes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

#include "objreader.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// Clang reports sanitizers through __has_feature, while GCC defines the macros checked below, so
// either compiler sets the same flag.
#define RELIABILITY_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define RELIABILITY_SANITIZED 1
#endif
#ifdef RELIABILITY_SANITIZED
// The sanitizer runtime's count of live heap bytes (its header is not installed with every compiler).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace reliabilitytest
{

zhost::PolygonObjectPtr ReadExample(const std::string& name)
{
  redov::Result<zhost::PolygonObjectPtr> read =
    zhost::ReadObjFile(std::string(ZORADERO_SOURCE_DIR) + "/examples/" + name + ".obj");
  EXPECT_TRUE(read.IsOk()) << read.GetError().GetMessage();
  // The EXPECT above has already marked the test failed, and a null pointer keeps the example's
  // slot in ReadExamples.
  return read.IsOk() ? std::move(read).GetValue() : zhost::PolygonObjectPtr();
}

std::vector<zhost::PolygonObjectPtr> ReadExamples()
{
  std::vector<zhost::PolygonObjectPtr> examples;
  for (const char* name : {"sheet", "prism", "tube"})
    examples.push_back(ReadExample(name));
  return examples;
}

zhost::PolygonObjectPtr CopyOf(const PolygonObject& object)
{
  zhost::PolygonObjectPtr copy(static_cast<PolygonObject*>(object.GetClone(COPYFLAGS::NONE)));
  EXPECT_NE(copy, nullptr);
  return copy;
}

namespace
{
// Appends the shapes of the polygon objects at and below object and its followers, depth first.
void CollectShapes(const BaseObject* object, std::vector<Shape>& shapes)
{
  for (; object; object = object->GetNext())
  {
    if (object->IsInstanceOf(Opolygon))
    {
      const auto* polygons = static_cast<const PolygonObject*>(object);
      Shape shape;
      shape.points.assign(polygons->GetPointR(), polygons->GetPointR() + polygons->GetPointCount());
      for (Int32 q = 0; q < polygons->GetPolygonCount(); ++q)
      {
        const CPolygon& p = polygons->GetPolygonR()[q];
        // Each polygon adds four corners a, b, c, d, triangles included, so the corner count is
        // always four times the polygon count.
        shape.corners.insert(shape.corners.end(), {p.a, p.b, p.c, p.d});
      }
      shapes.push_back(std::move(shape));
    }
    // Children are visited after the object itself, so a parent's shape comes before its
    // descendants'.
    CollectShapes(object->GetDown(), shapes);
  }
}
} // namespace

std::vector<Shape> ShapesOf(const BaseObject* object)
{
  std::vector<Shape> shapes;
  CollectShapes(object, shapes);
  return shapes;
}

std::vector<Shape> OutputShapes(const BaseDocument& doc)
{
  std::vector<Shape> shapes;
  for (const BaseObject* generator = doc.GetFirstObject(); generator; generator = generator->GetNext())
    if (const BaseObject* output = generator->GetCache())
      CollectShapes(output, shapes);
  return shapes;
}

std::size_t CurrentMemoryBytes()
{
#ifdef RELIABILITY_SANITIZED
  return __sanitizer_get_current_allocated_bytes();
#else
  long pages = 0, resident = 0;
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm)
  {
    // A short or unreadable file gives zero resident pages, as does a file that cannot be opened,
    // so the result is then 0 bytes.
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
      resident = 0;
    std::fclose(statm);
  }
  // The second field of statm counts resident pages; times the page size it gives bytes, e.g. 2500
  // pages at 4096 bytes each is 10240000 bytes.
  return static_cast<std::size_t>(resident) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#endif
}

} // namespace reliabilitytest
