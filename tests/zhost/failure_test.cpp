// Errors in words: diagnostic lines read back into errors, message-less and out-of-memory errors
// named by file and task, counts for people, and the report line with its --verbose detail.
#include <gtest/gtest.h>

#include "failure.h"

using namespace zhost;
using redov::ERROR_TYPE;
using namespace std::string_literals;

TEST(Failure, DiagnosticLinesBecomeErrorsInTheUsersWords)
{
  // The module's names for the place in its code that made an error, and its source location, reach
  // only the second line --verbose adds.
  const struct
  {
    // The diagnostic line as the module prints it.
    const char* line;
    ERROR_TYPE type;
    // The error's message, with the file given to ErrorFromDiagnostic put in front of the module's
    // words.
    const char* message;
    // The start the second report line must have; rows without a source location stop at "made at
    // " and leave the rest unchecked.
    const char* verbose;
  } rows[] = {
    {"../../source/utils/poly_to_mesh.cpp:216: IllegalStateError: ConvertPolygons: n-gon outline does not close",
     ERROR_TYPE::ILLEGAL_STATE, "in.vdoc: n-gon outline does not close",
     "(IllegalStateError in ConvertPolygons made at ../../source/utils/poly_to_mesh.cpp:216)"},
    {"source/tools/zoradero_mesh_normals.cpp:123: IllegalArgumentError: ZoraderoMesh ComputeOffsetVertices: an "
     "offset vertex would lie beyond the largest coordinate (about 1.8e308)",
     ERROR_TYPE::ILLEGAL_ARGUMENT, "in.vdoc: an offset vertex would lie beyond the largest coordinate (about 1.8e308)",
     "(IllegalArgumentError in ZoraderoMesh ComputeOffsetVertices made at source/tools/zoradero_mesh_normals.cpp:123)"},
    {"x.cpp:5: UnknownError: (PO>MO) ConvertPolygons: unable to get modeling options for current document",
     ERROR_TYPE::UNKNOWN, "in.vdoc: unable to get modeling options for current document",
     "(UnknownError in (PO>MO) ConvertPolygons made at x.cpp:5)"},
    {"x.cpp:6: IllegalArgumentError: CustomDataTagLib::InitTag: the tag cannot be prepared for its object",
     ERROR_TYPE::ILLEGAL_ARGUMENT, "in.vdoc: the tag cannot be prepared for its object",
     "(IllegalArgumentError in CustomDataTagLib::InitTag made at x.cpp:6)"},
    {"/src/platform/include/redov/core/basearray.h:294: OutOfMemoryError", ERROR_TYPE::OUT_OF_MEMORY, "",
     "(OutOfMemoryError made at /src/platform/include/redov/core/basearray.h:294)"},
    {"a.cpp:7: UnknownError: x: y: z", ERROR_TYPE::UNKNOWN, "in.vdoc: x: y: z", "(UnknownError made at a.cpp:7)"},
    {"Assertion failed: index < count (../../source/tools/zoradero_mesh.cpp:88)", ERROR_TYPE::ILLEGAL_STATE,
     "in.vdoc: Assertion failed: index < count", "(IllegalStateError made at ../../source/tools/zoradero_mesh.cpp:88)"},
    {"ZoraderoMesh Init: no MeshMaps found", ERROR_TYPE::ILLEGAL_STATE, "in.vdoc: no MeshMaps found",
     "(IllegalStateError in ZoraderoMesh Init made at "},
    {"name: IllegalStateError: not a location", ERROR_TYPE::ILLEGAL_STATE,
     "in.vdoc: name: IllegalStateError: not a location", "(IllegalStateError made at "},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.line);
    const redov::Error error = ErrorFromDiagnostic(row.line, "in.vdoc");
    EXPECT_EQ(error.GetType(), row.type);
    EXPECT_EQ(error.GetMessage(), row.message);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReportFailure(error, true), 1);
    const std::string report = testing::internal::GetCapturedStderr();
    // second is the position just after the newline that ends the first report line.
    const std::size_t second = report.find("\nzhost: ") + 1;
    // Only the 7 characters of "zhost: " plus the length of verbose are compared, so anything
    // after a verbose that ends at "made at " is accepted.
    EXPECT_EQ(report.substr(second, 7 + std::string(row.verbose).size()), "zhost: " + std::string(row.verbose));
    // The only newline from second onward is the final character, so the report has exactly two
    // lines.
    EXPECT_EQ(report.find('\n', second), report.size() - 1) << "two lines: " << report;
  }
}

TEST(Failure, TheModulesErrorsAreWordedLikeItsDiagnosticLines)
{
  const redov::Error made(ERROR_TYPE::ILLEGAL_ARGUMENT, "ZoraderoMesh GenerateOffset: no MeshMaps found", "m.cpp", 9);
  const redov::Error worded = ModuleError(made, "in.obj");
  // The place name is taken out of the message and the input file put in front, while the type and
  // line stay.
  EXPECT_EQ(worded.GetMessage(), "in.obj: no MeshMaps found");
  EXPECT_TRUE(worded.Is(ERROR_TYPE::ILLEGAL_ARGUMENT));
  EXPECT_EQ(worded.GetLine(), 9);
  testing::internal::CaptureStderr();
  ReportFailure(worded, true);
  // The place name comes back only in the second line that --verbose adds, together with the file
  // and line.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "zhost: in.obj: no MeshMaps found\nzhost: (IllegalArgumentError in ZoraderoMesh GenerateOffset made at "
            "m.cpp:9)\n");
  // A message without a place name only gets the file put in front.
  const redov::Error plain = ModuleError(redov::IllegalStateError("the tag has no data"), "in.obj");
  EXPECT_EQ(plain.GetMessage(), "in.obj: the tag has no data");
  const redov::Error memory = redov::OutOfMemoryError();
  // A message-less out-of-memory error stays message-less, so InWords can word it later with its
  // task.
  EXPECT_EQ(ModuleError(memory, "in.obj").GetMessage(), "") << "a message-less error is put into words later";
}

TEST(Failure, ErrorsWithoutWordsAreNamedByFileAndTask)
{
  const redov::Error memory = redov::OutOfMemoryError();
  // A message-less out-of-memory error becomes "file: not enough memory to" followed by the task.
  const redov::Error named = InWords(memory, "grid.obj", "read 2,000,000 faces");
  EXPECT_EQ(named.GetMessage(), "grid.obj: not enough memory to read 2,000,000 faces");
  EXPECT_TRUE(named.Is(ERROR_TYPE::OUT_OF_MEMORY));
  EXPECT_STREQ(named.GetFile(), memory.GetFile()) << "the source location is kept for --verbose";
  EXPECT_EQ(named.GetLine(), memory.GetLine());
  // An error that already has words comes back unchanged.
  EXPECT_EQ(InWords(named, "grid.obj", "thicken it").GetMessage(), named.GetMessage()) << "words stay";
  // An out-of-memory error is reworded even when it has a message of its own, and that message is
  // dropped.
  EXPECT_EQ(InWords(redov::OutOfMemoryError("grid.obj: ConvertPoints: failed"), "grid.obj", "thicken 4 polygons")
              .GetMessage(),
            "grid.obj: not enough memory to thicken 4 polygons");
  // A cancelled thread reads as stopped before it ended, whatever the task.
  EXPECT_EQ(InWords(redov::ThreadCancelledError(""), "a.obj", "read it").GetMessage(), "a.obj: stopped before it ended");
  // Any other error keeps its own message, and no file is added to it.
  EXPECT_EQ(InWords(redov::IllegalArgumentError("a.obj:3: bad"), "a.obj", "read it").GetMessage(), "a.obj:3: bad");

  // The Result overload words the error it holds in the same way.
  const redov::Result<int> failed = InWords(redov::Result<int>(redov::OutOfMemoryError()), "a.obj", "read 1 face");
  ASSERT_TRUE(failed.IsError());
  EXPECT_EQ(failed.GetError().GetMessage(), "a.obj: not enough memory to read 1 face");
}

TEST(Failure, CountsReadAsPeopleWriteThem)
{
  // FormatCount groups digits by threes with commas and keeps the sign, so -12345 gives "-12,345".
  EXPECT_EQ(FormatCount(0), "0");
  EXPECT_EQ(FormatCount(999), "999");
  EXPECT_EQ(FormatCount(1000), "1,000");
  EXPECT_EQ(FormatCount(2000000), "2,000,000");
  EXPECT_EQ(FormatCount(-12345), "-12,345");
  // FormatCountOf adds the noun with an s unless the count is 1, so 0 is plural.
  EXPECT_EQ(FormatCountOf(1, "step"), "1 step");
  EXPECT_EQ(FormatCountOf(0, "face"), "0 faces");
  EXPECT_EQ(FormatCountOf(1048576, "polygon"), "1,048,576 polygons");
  // FormatPlainCountOf follows the same plural rule but writes the digits without commas.
  EXPECT_EQ(FormatPlainCountOf(1, "polygon"), "1 polygon");
  EXPECT_EQ(FormatPlainCountOf(0, "n-gon"), "0 n-gons");
  EXPECT_EQ(FormatPlainCountOf(4225, "point"), "4225 points");
}

TEST(Failure, TheReportIsOneLineAndVerboseAddsWhereTheErrorWasMade)
{
  const redov::Error error(ERROR_TYPE::OUT_OF_MEMORY, "a.obj: not enough memory to read 1 face", "src/x.cpp", 12);
  testing::internal::CaptureStderr();
  // Without --verbose the report is the message alone on one line, and 1 is returned in either
  // case.
  EXPECT_EQ(ReportFailure(error, false), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "zhost: a.obj: not enough memory to read 1 face\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(ReportFailure(error, true), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "zhost: a.obj: not enough memory to read 1 face\nzhost: (OutOfMemoryError made at src/x.cpp:12)\n");
  testing::internal::CaptureStderr();
  // An error with no message is still reported as "not enough memory", never as an empty line.
  EXPECT_EQ(ReportFailure(redov::OutOfMemoryError(), false), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "zhost: not enough memory\n") << "never an empty problem";
  // Names and tokens from files reach the terminal escaped, a NUL included.
  const redov::Error named(ERROR_TYPE::ILLEGAL_ARGUMENT, "a\x1b[2J.obj: no group named 'r\0im\xff'"s, "src/\x1b.cpp",
                           3);
  testing::internal::CaptureStderr();
  // The escape byte, the NUL and byte 0xff are written as \x1b, \x00 and \xff, in the message and
  // the file name alike, while printable characters pass through unchanged.
  EXPECT_EQ(ReportFailure(named, true), 1);
  EXPECT_EQ(
    testing::internal::GetCapturedStderr(),
    "zhost: a\\x1b[2J.obj: no group named 'r\\x00im\\xff'\nzhost: (IllegalArgumentError made at src/\\x1b.cpp:3)\n");
}
