// Errors in words: diagnostic lines read back into errors, message-less and out-of-memory errors
// named by file and task, counts for people, and the report line with its --verbose detail.
#include <gtest/gtest.h>

#include "failure.h"

using namespace zhost;
using redov::ERROR_TYPE;
using namespace std::string_literals;

TEST(Failure, DiagnosticLinesBecomeErrorsWithoutTheirSourceLocation)
{
  const struct
  {
    const char* line;
    ERROR_TYPE type;
    const char* message;
    const char* file;
    redov::Int32 sourceLine;
  } rows[] = {
    {"../../source/utils/poly_to_mesh.cpp:216: IllegalStateError: ConvertPolygons: n-gon outline does not close",
     ERROR_TYPE::ILLEGAL_STATE, "in.vdoc: ConvertPolygons: n-gon outline does not close",
     "../../source/utils/poly_to_mesh.cpp", 216},
    {"/src/platform/include/redov/core/basearray.h:294: OutOfMemoryError", ERROR_TYPE::OUT_OF_MEMORY, "",
     "/src/platform/include/redov/core/basearray.h", 294},
    {"a.cpp:7: UnknownError: x: y: z", ERROR_TYPE::UNKNOWN, "in.vdoc: x: y: z", "a.cpp", 7},
    {"Assertion failed: index < count (../../source/tools/zoradero_mesh.cpp:88)", ERROR_TYPE::ILLEGAL_STATE,
     "in.vdoc: Assertion failed: index < count", "../../source/tools/zoradero_mesh.cpp", 88},
    {"ZoraderoMesh Init: no MeshMaps found", ERROR_TYPE::ILLEGAL_STATE, "in.vdoc: ZoraderoMesh Init: no MeshMaps found",
     nullptr, 0},
    {"name: IllegalStateError: not a location", ERROR_TYPE::ILLEGAL_STATE,
     "in.vdoc: name: IllegalStateError: not a location", nullptr, 0},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.line);
    const redov::Error error = ErrorFromDiagnostic(row.line, "in.vdoc");
    EXPECT_EQ(error.GetType(), row.type);
    EXPECT_EQ(error.GetMessage(), row.message);
    if (row.file)
    {
      EXPECT_STREQ(error.GetFile(), row.file);
      EXPECT_EQ(error.GetLine(), row.sourceLine);
    }
  }
}

TEST(Failure, ErrorsWithoutWordsAreNamedByFileAndTask)
{
  const redov::Error memory = redov::OutOfMemoryError();
  const redov::Error named = InWords(memory, "grid.obj", "read 2,000,000 faces");
  EXPECT_EQ(named.GetMessage(), "grid.obj: not enough memory to read 2,000,000 faces");
  EXPECT_TRUE(named.Is(ERROR_TYPE::OUT_OF_MEMORY));
  EXPECT_STREQ(named.GetFile(), memory.GetFile()) << "the source location is kept for --verbose";
  EXPECT_EQ(named.GetLine(), memory.GetLine());
  EXPECT_EQ(InWords(named, "grid.obj", "thicken it").GetMessage(), named.GetMessage()) << "words stay";
  EXPECT_EQ(InWords(redov::OutOfMemoryError("grid.obj: ConvertPoints: failed"), "grid.obj", "thicken 4 polygons")
              .GetMessage(),
            "grid.obj: not enough memory to thicken 4 polygons");
  EXPECT_EQ(InWords(redov::ThreadCancelledError(""), "a.obj", "read it").GetMessage(), "a.obj: stopped before it ended");
  EXPECT_EQ(InWords(redov::IllegalArgumentError("a.obj:3: bad"), "a.obj", "read it").GetMessage(), "a.obj:3: bad");

  const redov::Result<int> failed = InWords(redov::Result<int>(redov::OutOfMemoryError()), "a.obj", "read 1 face");
  ASSERT_TRUE(failed.IsError());
  EXPECT_EQ(failed.GetError().GetMessage(), "a.obj: not enough memory to read 1 face");
}

TEST(Failure, CountsReadAsPeopleWriteThem)
{
  EXPECT_EQ(FormatCount(0), "0");
  EXPECT_EQ(FormatCount(999), "999");
  EXPECT_EQ(FormatCount(1000), "1,000");
  EXPECT_EQ(FormatCount(2000000), "2,000,000");
  EXPECT_EQ(FormatCount(-12345), "-12,345");
  EXPECT_EQ(FormatCountOf(1, "step"), "1 step");
  EXPECT_EQ(FormatCountOf(0, "face"), "0 faces");
  EXPECT_EQ(FormatCountOf(1048576, "polygon"), "1,048,576 polygons");
  EXPECT_EQ(FormatPlainCountOf(1, "polygon"), "1 polygon");
  EXPECT_EQ(FormatPlainCountOf(0, "n-gon"), "0 n-gons");
  EXPECT_EQ(FormatPlainCountOf(4225, "point"), "4225 points");
}

TEST(Failure, TheReportIsOneLineAndVerboseAddsWhereTheErrorWasMade)
{
  const redov::Error error(ERROR_TYPE::OUT_OF_MEMORY, "a.obj: not enough memory to read 1 face", "src/x.cpp", 12);
  testing::internal::CaptureStderr();
  EXPECT_EQ(ReportFailure(error, false), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "zhost: a.obj: not enough memory to read 1 face\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(ReportFailure(error, true), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "zhost: a.obj: not enough memory to read 1 face\nzhost: (OutOfMemoryError made at src/x.cpp:12)\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(ReportFailure(redov::OutOfMemoryError(), false), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "zhost: not enough memory\n") << "never an empty problem";
  // Names and tokens from files reach the terminal escaped, a NUL included.
  const redov::Error named(ERROR_TYPE::ILLEGAL_ARGUMENT, "a\x1b[2J.obj: no group named 'r\0im\xff'"s, "src/\x1b.cpp",
                           3);
  testing::internal::CaptureStderr();
  EXPECT_EQ(ReportFailure(named, true), 1);
  EXPECT_EQ(
    testing::internal::GetCapturedStderr(),
    "zhost: a\\x1b[2J.obj: no group named 'r\\x00im\\xff'\nzhost: (IllegalArgumentError made at src/\\x1b.cpp:3)\n");
}
