// What the program prints on standard output (summaries, descriptions, help), with failed writes
// reported: a full disk or a closed pipe must not end a run as a success.
#pragma once

#include <string_view>

#include "redov/core/result.h"

namespace zhost
{

// Writes text to standard output and flushes it. Fails with "standard output: cannot write
// (reason)" when any of it was not written, or an earlier write to standard output failed.
redov::Result<void> WriteStandardOutput(std::string_view text);

} // namespace zhost
