// A fixture whose tests start with an empty conversion-state cache and must leave it empty.
// Header only: it needs the module library, which only the module's test binaries link.
#pragma once

#include <gtest/gtest.h>

#include "utils/meshobject_sync.h"

namespace testsupport
{

class EmptyStateCacheTest : public ::testing::Test
{
protected:
  void SetUp() override { FreePolyMeshStateCache(); }
  void TearDown() override
  {
    EXPECT_EQ(GetPolyMeshStateCacheCount(), 0) << "a state was left in the cache";
    FreePolyMeshStateCache();
  }
};

} // namespace testsupport
