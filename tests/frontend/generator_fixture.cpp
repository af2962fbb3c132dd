#include "generator_fixture.h"

#include "redov/core/alloc.h"
#include "tools/zoradero_generator_registration.h"
#include "utils/modulestrings.h"

namespace testsupport
{

void GeneratorTest::SetUp()
{
  ASSERT_TRUE(GetModuleResource().Load(ZORADERO_RESOURCE_FOLDER).IsOk());
  ASSERT_TRUE(RegisterZoraderoGenerator());
}

void GeneratorTest::TearDown()
{
  EXPECT_TRUE(UnregisterObjectPlugin(ID_ZORADERO_GENERATOR));
  GetModuleResource().Free();
}

BaseObject* GeneratorTest::AddGenerator(BaseDocument* doc)
{
  BaseObject* generator = BaseObject::Alloc(ID_ZORADERO_GENERATOR);
  EXPECT_NE(generator, nullptr);
  if (generator)
    doc->InsertObject(generator, nullptr, nullptr);
  return generator;
}

namespace
{
// The output hierarchy in depth-first order: each object's type, and a polygon object's point and
// polygon counts.
void Describe(const BaseObject* object, std::vector<Int32>& description)
{
  for (; object; object = object->GetNext())
  {
    description.push_back(object->GetType());
    if (object->GetType() == Opolygon)
    {
      const auto* polygons = static_cast<const PolygonObject*>(object);
      description.push_back(polygons->GetPointCount());
      description.push_back(polygons->GetPolygonCount());
    }
    Describe(object->GetDown(), description);
  }
}

std::vector<Int32> DescriptionOf(const BaseObject* output)
{
  std::vector<Int32> description;
  if (output)
  {
    description.push_back(output->GetType());
    Describe(output->GetDown(), description);
  }
  return description;
}
} // namespace

void GeneratorTest::SweepBuildFailures(BaseObject* generator, BaseDocument* doc,
                                       const std::function<void(const BaseObject*, const CaptureDiagnostics&)>& check)
{
  HierarchyHelp hh(doc, nullptr);
  generator->SetDirty(DIRTYFLAGS::DATA);
  redov::Int start = redov::GetAllocCount();
  BaseObject* normal = Instance(generator).BuildOutput(generator, &hh);
  const redov::Int allocations = redov::GetAllocCount() - start;
  ASSERT_NE(normal, nullptr);
  const std::vector<Int32> normalOutput = DescriptionOf(normal);
  BaseObject::Free(normal);
  redov::Int failures = 0;
  for (redov::Int failAt = 1; failAt <= allocations; ++failAt)
  {
    SCOPED_TRACE(failAt);
    generator->SetDirty(DIRTYFLAGS::DATA);
    CaptureDiagnostics diagnostics;
    BaseObject* output = nullptr;
    start = redov::GetAllocCount();
    {
      redov::AllocFailureScope failure(failAt);
      output = Instance(generator).BuildOutput(generator, &hh);
    }
    // A build that made fewer allocations than failAt (a later build can take a shorter way) had
    // nothing fail and gives the normal output. A failed build says so in one line, as running out
    // of memory. One that reports nothing gives the normal output, or, when the host could not
    // clone the child, the bare output null: the host answers no clone for a child it cannot copy
    // as for a child with nothing to copy, and the generator passes such a child over either way.
    const Bool injected = redov::GetAllocCount() - start >= failAt;
    const std::vector<Int32> produced = DescriptionOf(output);
    if (!injected)
    {
      EXPECT_TRUE(diagnostics.Lines().empty());
      EXPECT_EQ(produced, normalOutput);
    }
    else if (!diagnostics.Lines().empty())
    {
      ++failures;
      EXPECT_EQ(diagnostics.Lines().size(), 1u);
      EXPECT_TRUE(diagnostics.Contains("OutOfMemoryError")) << diagnostics.Lines()[0];
    }
    else
    {
      EXPECT_TRUE(produced == normalOutput || produced == std::vector<Int32>{Onull});
    }
    check(output, diagnostics);
    BaseObject::Free(output);
  }
  EXPECT_GT(failures, 0);
}

} // namespace testsupport
