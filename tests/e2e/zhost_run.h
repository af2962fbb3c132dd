// Running the built zhost program from a test, and reading its OBJ output back.
#pragma once

#include <string>
#include <vector>

#include "hostobject.h"
#include "support/tempfolder.h"

namespace testsupport
{

// What a run of the program left: its exit code and its two outputs.
struct ZhostRun
{
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs zhost with args (each quoted for the shell) after the shell commands prefix (such as "cd
// FOLDER && " or "ulimit -f 1; "), its outputs caught in folder (its standard output in the file
// standardOutput instead when one is given).
ZhostRun RunZhostAfter(const std::string& prefix, const TempFolder& folder, const std::vector<std::string>& args,
                       const std::string& standardOutput = "");

// Runs zhost with args (each quoted for the shell), its outputs caught in folder.
ZhostRun RunZhost(const TempFolder& folder, const std::vector<std::string>& args);

// Runs zhost with args as RunZhost does, its standard output going to the file standardOutput
// (such as /dev/full) instead of being caught: the run's out stays empty.
ZhostRun RunZhostWritingTo(const TempFolder& folder, const std::string& standardOutput,
                           const std::vector<std::string>& args);

// Runs zhost with args as RunZhost does, with folder as its working folder.
ZhostRun RunZhostInFolder(const TempFolder& folder, const std::vector<std::string>& args);

// Reads an OBJ file with the program's reader (a failed read fails the test and answers null).
zhost::PolygonObjectPtr ReadBack(const std::string& path);

} // namespace testsupport
