#include "generator_fixture.h"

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

} // namespace testsupport
