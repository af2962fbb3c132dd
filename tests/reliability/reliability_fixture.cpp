/*
 * Sets up the module in process for each test and takes it down afterwards. SetUp loads the
 * module's resources, runs its init records under kModuleId, then registers the generator and the
 * modeling tool. TearDown unregisters both and then frees the module and its resources.
 */
#include "reliability_fixture.h"

#include "redov/core/moduleinit.h"
#include "res/description/zoraderotool.h"
#include "tools/zoradero_generator.h"
#include "tools/zoradero_generator_registration.h"
#include "tools/zoradero_tool_registration.h"
#include "utils/modulestrings.h"
#include "veriri/objectplugin.h"
#include "veriri/toolplugin.h"

namespace reliabilitytest
{
namespace
{
constexpr const char* kModuleId = "net.zidavirav.zoradero";
} // namespace

void ModuleInProcess::SetUp()
{
  // A failing ASSERT here returns from SetUp and skips the steps after it; gtest still calls
  // TearDown.
  ASSERT_TRUE(GetModuleResource().Load(ZORADERO_RESOURCE_FOLDER).IsOk());
  ASSERT_TRUE(redov::InitModule(kModuleId).IsOk());
  ASSERT_TRUE(RegisterZoraderoGenerator());
  ASSERT_TRUE(RegisterZoraderoTool());
}

void ModuleInProcess::TearDown()
{
  EXPECT_TRUE(UnregisterToolPlugin(ID_ZORADEROTOOL));
  EXPECT_TRUE(UnregisterObjectPlugin(ID_ZORADERO_GENERATOR));
  redov::FreeModule(kModuleId);
  GetModuleResource().Free();
}

} // namespace reliabilitytest
