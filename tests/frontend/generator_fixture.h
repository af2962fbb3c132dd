// A registered generator with the module's resources loaded, and documents holding generators.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "support/diagnostics.h"
#include "support/host/hostfixtures.h"
#include "support/host/tagfixtures.h"
#include "tools/zoradero_generator.h"
#include "utils/modulestrings.h"
#include "veriri.h"

namespace testsupport
{

// Loads the module's resources and registers the generator for the test; removes both afterwards.
class GeneratorTest : public testing::Test
{
protected:
  void SetUp() override;
  void TearDown() override;

  // A new generator object inserted at the top of doc (owned by doc).
  BaseObject* AddGenerator(BaseDocument* doc);
  // The generator's parameters.
  static BaseContainer& Parameters(BaseObject* generator) { return *generator->GetDataInstance(); }
  // Builds generator's output once per allocation a normal build makes, with that allocation
  // failing, and hands each answer with the diagnostics written to check before freeing it. Fails
  // the test unless some build reports running out of memory, and unless every build either
  // reports it in one line or gives the normal output (or a bare null when no clone was made).
  static void SweepBuildFailures(BaseObject* generator, BaseDocument* doc,
                                 const std::function<void(const BaseObject*, const CaptureDiagnostics&)>& check);
  // The generator's instance.
  static ZoraderoGenerator& Instance(BaseObject* generator)
  {
    return *static_cast<ZoraderoGenerator*>(generator->GetNodeData());
  }
};

} // namespace testsupport
