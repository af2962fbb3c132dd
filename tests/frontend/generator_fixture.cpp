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

void GeneratorTest::SweepBuildFailures(BaseObject* generator, BaseDocument* doc,
                                       const std::function<void(const BaseObject*, const CaptureDiagnostics&)>& check)
{
  HierarchyHelp hh(doc, nullptr);
  generator->SetDirty(DIRTYFLAGS::DATA);
  const redov::Int start = redov::GetAllocCount();
  BaseObject* normal = Instance(generator).BuildOutput(generator, &hh);
  const redov::Int allocations = redov::GetAllocCount() - start;
  ASSERT_NE(normal, nullptr);
  BaseObject::Free(normal);
  for (redov::Int failAt = 1; failAt <= allocations; ++failAt)
  {
    SCOPED_TRACE(failAt);
    generator->SetDirty(DIRTYFLAGS::DATA);
    CaptureDiagnostics diagnostics;
    BaseObject* output = nullptr;
    {
      redov::AllocFailureScope failure(failAt);
      output = Instance(generator).BuildOutput(generator, &hh);
    }
    check(output, diagnostics);
    BaseObject::Free(output);
  }
}

} // namespace testsupport
