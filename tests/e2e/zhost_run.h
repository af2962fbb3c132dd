// Runs the built zhost program as a process and collects what it left.
#pragma once

#include <string>
#include <vector>

#include "support/tempfolder.h"

namespace e2etest
{

// What a run of the program left: its exit code (-1 when it did not exit normally) and its two
// outputs.
struct ZhostRun
{
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs zhost with args (each quoted for the shell), its outputs caught in folder and removed again.
ZhostRun RunZhost(const testsupport::TempFolder& folder, const std::vector<std::string>& args);

} // namespace e2etest
