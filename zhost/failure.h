// The words a failed run ends with. An error reaches the user as one line "zhost: FILE: problem":
// the file it concerns and what went wrong, never the source location it was made at (that goes
// to a second line under --verbose) and never an empty problem. Each stage of a run puts its
// errors into words here with the file it works on and what it was doing, so that an error made
// deep down without a message (memory ran out) still says which file and what for.
#pragma once

#include <string>

#include "redov/core/result.h"

namespace zhost
{

// count with a comma between each group of three digits ("2,000,000").
std::string FormatCount(redov::Int64 count);

// count and noun, the noun with an "s" unless count is 1 ("1 face", "2,000,000 faces").
std::string FormatCountOf(redov::Int64 count, const std::string& noun);

// count and noun as FormatCountOf writes them but with the digits ungrouped ("1 polygon", "4225
// points"): the figures of summaries and descriptions, which scripts read too.
std::string FormatPlainCountOf(redov::Int64 count, const std::string& noun);

// error as the user reads it: an out-of-memory error becomes "subject: not enough memory to
// doing", an error without a message "subject: " and its class in words; any other error is kept.
// The result keeps the class and source location of error.
redov::Error InWords(const redov::Error& error, const std::string& subject, const std::string& doing);

// result with its error put into words as InWords does.
template <typename T>
redov::Result<T> InWords(redov::Result<T> result, const std::string& subject, const std::string& doing)
{
  if (result.IsError())
    return InWords(result.GetError(), subject, doing);
  return result;
}

// An error the module made, as the user reads it: "subject: words", where the module's message
// "ZoraderoMesh ComputeOffsetVertices: an offset vertex ..." leads its words with the names of the
// place in its code that made it. Those names are kept, with the class and source location, for the
// second line under --verbose. An error without a message is kept as it is.
redov::Error ModuleError(const redov::Error& error, const std::string& subject);

// The error of a diagnostic line the module wrote while it failed, as ModuleError words it. The
// line of an error ("file:line: IllegalStateError: message") gives the class, the message and the
// source location back; the line of a failed check ("message (file:line)") gives the message and
// the location; any other line is the message as it stands.
redov::Error ErrorFromDiagnostic(const std::string& line, const std::string& subject);

// Prints "zhost: message" to standard error (with verbose a second line with the error's class,
// the module's names for where it was made when it has them, and its source location: "zhost:
// (IllegalArgumentError in ZoraderoMesh ComputeOffsetVertices made at file:line)"), both as
// Printable shows them, and answers the failed-run exit code 1.
int ReportFailure(const redov::Error& error, bool verbose);

} // namespace zhost
