// The module's code run in process with its resources, for the reliability tests that inspect
// the module's own state (its conversion cache) while they thicken.
#pragma once

#include <gtest/gtest.h>

#include "reliability_meshes.h"

namespace reliabilitytest
{

// Loads the module's resources, runs the module's init records and registers the generator and
// the modeling tool for the test; undoes all of it afterwards.
class ModuleInProcess : public testing::Test
{
protected:
  void SetUp() override;
  void TearDown() override;
};

} // namespace reliabilitytest
