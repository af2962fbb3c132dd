// Helpers shared by the benchmark programs.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <utility>

#include "redov/core/result.h"

namespace benchsupport
{

// Stops the program when a set-up step failed, since figures of a failed step mean nothing.
inline void Require(const redov::Result<void>& result)
{
  if (result.IsError())
  {
    std::fprintf(stderr, "benchmark set-up failed: %s\n", result.GetError().ToString().c_str());
    std::exit(1);
  }
}

// Value of a set-up step; stops the program on an error.
template <typename T>
T Require(redov::Result<T> result)
{
  Require(redov::Result<void>(result));
  return std::move(result).GetValue();
}

// Keeps freed memory in the process, as a long-running host does, so that large runs reuse
// pages instead of paying the operating system for fresh ones after every iteration.
inline void KeepFreedMemory()
{
  mallopt(M_MMAP_MAX, 0); // no separate mappings for large blocks
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

// The body of a benchmark program's main: keeps freed memory, then runs the benchmarks the
// arguments select; 1 for an argument the library does not know.
inline int RunKeepingFreedMemory(int argc, char** argv)
{
  KeepFreedMemory();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

} // namespace benchsupport
