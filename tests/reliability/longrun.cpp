#include "longrun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "redov/command/commandexecution.h"
#include "redov/command/legacycommanddata.h"
#include "redov/command/migratedcommandhelper.h"
#include "support/diagnostics.h"
#include "thickendocument.h"
#include "tooldocument.h"
#include "toolrun.h"
#include "tools/zoradero_command_ids.h"
#include "veriri/atomarray.h"
#include "veriri/evaluation.h"
#include "veriri/hostevents.h"
#include "veriri/modelingcommand.h"

namespace reliabilitytest
{
namespace
{
using redov::Result;

// Runs after which memory must have settled; at most half the runs for short counts.
constexpr int kWarmUpRuns = 100;
// How far memory may rise above its settled figure.
constexpr double kAllowedGrowth = 0.05;

// The thickening choices the runs cycle through: both offset signs, with and without caps and
// source, and forced parallel borders.
constexpr std::size_t kOptionRows = 4;
zhost::ThickenOptions RunOptions(int run)
{
  zhost::ThickenOptions options;
  const std::size_t row = static_cast<std::size_t>(run) % kOptionRows;
  options.offset = row % 2 == 0 ? 2.0 : -1.5;
  options.noCaps = row == 1;
  options.removeSource = row == 2;
  options.parallelBorders = row == 3;
  return options;
}

// A new document holding the generator, set from the run's options, over a copy of example.
Result<zhost::DocumentPtr> MakeGeneratorDocument(const PolygonObject& example, int run)
{
  return zhost::MakeThickenDocument(CopyOf(example), RunOptions(run), {});
}

// Evaluates document and gives the shapes of its generators' outputs.
Result<std::vector<Shape>> BuildOutputs(BaseDocument& document)
{
  RETURN_IF_ERROR(EvaluateDocument(&document));
  return OutputShapes(document);
}

// A copy of an example as the active object of a new document in model mode, the modeling tool,
// and the tool's parameters from its defaults and the run's options.
struct ToolSubject
{
  zhost::DocumentPtr document;
  ToolData* tool = nullptr;
  BaseContainer parameters;
};

// Makes subject for example and run; fails when no module registered the tool.
Result<void> MakeToolSubject(const PolygonObject& example, int run, ToolSubject& subject)
{
  ASSIGN_OR_RETURN(subject.document, zhost::MakeToolDocument(CopyOf(example), {}));
  ASSIGN_OR_RETURN(subject.tool, zhost::FindModelingTool());
  return zhost::MakeToolParameters(*subject.tool, *subject.document, RunOptions(run), subject.parameters);
}

// The shapes of the polygon objects of subject's document.
std::vector<Shape> DocumentShapes(const ToolSubject& subject) { return ShapesOf(subject.document->GetFirstObject()); }

// Undoes every undo entry of document; fails when one cannot be undone.
Result<void> UndoEverything(BaseDocument& document)
{
  while (document.GetUndoCount() > 0)
  {
    if (!document.DoUndo())
      return redov::IllegalStateError("an undo entry could not be undone");
  }
  return redov::OK;
}

// Runs the migrated command on the record with legacy modeling command data naming the
// conversion class that serves the thickening command and saying that the tool's parameter ids
// hold the settings; the data's pointer to the record is cleared before it goes. An answer other
// than ok (the command skipped or broke off) is a failure here: the run must thicken.
Result<void> InvokeMigratedCommand(ModelingCommandArgs& record)
{
  ASSIGN_OR_RETURN(const redov::Id conversion,
                   redov::MigratedCommandHelper::GetCommandConversionId(ID_ZORADERO_LEGACY_COMMAND));
  ASSIGN_OR_RETURN(const redov::LegacyCommandDataRef data,
                   redov::CreateLegacyCommandData(redov::Id(redov::LEGACYCOMMANDDATA_MODELING_CLASS_ID)));
  RETURN_IF_ERROR(data->SetLegacyData(&record, 0));
  Result<void> invoked = data->SetData(redov::Id(redov::MIGRATION_CONVERSIONCLASSID_ID), redov::Data(conversion));
  if (invoked.IsOk())
    invoked = data->SetData(redov::Id(SETTING_USINGTOOLIDS), redov::Data(redov::Bool(true)));
  if (invoked.IsOk())
  {
    const Result<redov::COMMANDRESULT> result =
      redov::CommandExecution::Invoke(redov::Id(redov::MIGRATED_MODELING_COMMAND_ID), redov::CommandDataRef(data));
    if (result.IsError())
      invoked = result.GetError();
    else if (*result != redov::COMMANDRESULT::OK)
      invoked = redov::IllegalStateError("the migrated command did not thicken");
  }
  static_cast<void>(data->SetLegacyData(nullptr, 0));
  return invoked;
}

// The seconds since start.
double SecondsSince(std::chrono::steady_clock::time_point start)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Polygons in shapes.
std::size_t PolygonCount(const std::vector<Shape>& shapes)
{
  std::size_t polygons = 0;
  for (const Shape& shape : shapes)
    polygons += shape.corners.size() / 4;
  return polygons;
}

// What the long run learns of one front end.
struct FrontFigures
{
  int turns = 0;
  double seconds = 0.0;
  std::size_t settledBytes = 0;
  std::size_t highestBytes = 0;
  std::size_t lastBytes = 0;
  // The first result for each example and row of options.
  std::vector<std::array<std::optional<std::vector<Shape>>, kOptionRows>> firsts;
};

// Thickens every example through front in run, checking each result; adds the time to figures.
void TakeTurn(const FrontEnd& front, const std::vector<zhost::PolygonObjectPtr>& examples, int run,
              FrontFigures& figures)
{
  const auto start = std::chrono::steady_clock::now();
  figures.firsts.resize(examples.size());
  for (std::size_t e = 0; e < examples.size(); ++e)
  {
    SCOPED_TRACE(std::string(front.name) + ", example " + std::to_string(e) + ", run " + std::to_string(run));
    Result<std::vector<Shape>> shapes = front.thicken(e, *examples[e], run);
    ASSERT_TRUE(shapes.IsOk()) << shapes.GetError().ToString();
    ASSERT_GE(PolygonCount(*shapes), static_cast<std::size_t>(examples[e]->GetPolygonCount()));
    ASSERT_FALSE(*shapes == ShapesOf(examples[e].get())) << "the example was not thickened";
    std::optional<std::vector<Shape>>& first = figures.firsts[e][static_cast<std::size_t>(run) % kOptionRows];
    if (!first)
      first = std::move(shapes).GetValue();
    else
      ASSERT_TRUE(*shapes == *first) << "the result differs from the first run's";
  }
  ++figures.turns;
  figures.seconds += SecondsSince(start);
}

// Records the memory after a front end's turn in run: settled at the warm-up's last run, the
// highest afterwards, and the last.
void SampleMemory(int run, int warmUp, FrontFigures& figures)
{
  figures.lastBytes = CurrentMemoryBytes();
  if (run + 1 == warmUp)
    figures.settledBytes = figures.lastBytes;
  else if (run + 1 > warmUp)
    figures.highestBytes = std::max(figures.highestBytes, figures.lastBytes);
}

// Checks and prints one front end's memory and time.
void ReportFigures(const char* name, const FrontFigures& figures, int warmUp)
{
  const double settled = static_cast<double>(figures.settledBytes);
  EXPECT_LE(static_cast<double>(figures.highestBytes), (1.0 + kAllowedGrowth) * settled)
    << name << ": memory after " << warmUp << " runs " << figures.settledBytes << " bytes, highest later "
    << figures.highestBytes;
  std::printf("  %-24s %5d turns %9.3f s; memory after run %d %zu bytes, highest later %zu (%+.2f%%), at the end "
              "%zu\n",
              name, figures.turns, figures.seconds, warmUp, figures.settledBytes, figures.highestBytes,
              settled > 0 ? 100.0 * (static_cast<double>(figures.highestBytes) / settled - 1.0) : 0.0,
              figures.lastBytes);
}
// The generator front end's run in a new document.
Result<std::vector<Shape>> ThickenInNewDocument(std::size_t, const PolygonObject& example, int run)
{
  ASSIGN_OR_RETURN(const zhost::DocumentPtr document, MakeGeneratorDocument(example, run));
  return BuildOutputs(*document);
}

// The generator front end's run in the standing document of each example, made at its first run.
class StandingDocuments
{
public:
  Result<std::vector<Shape>> operator()(std::size_t exampleNumber, const PolygonObject& example, int run)
  {
    if (_documents->size() <= exampleNumber)
      _documents->resize(exampleNumber + 1);
    zhost::DocumentPtr& document = (*_documents)[exampleNumber];
    if (!document)
    {
      ASSIGN_OR_RETURN(document, MakeGeneratorDocument(example, run));
    }
    document->GetFirstObject()->SetDirty(DIRTYFLAGS::DATA);
    return BuildOutputs(*document);
  }

private:
  // Shared, as the front end's table entry is copied.
  std::shared_ptr<std::vector<zhost::DocumentPtr>> _documents = std::make_shared<std::vector<zhost::DocumentPtr>>();
};

// The tool front end's run: one apply.
Result<std::vector<Shape>> ApplyToolOnce(std::size_t, const PolygonObject& example, int run)
{
  ToolSubject subject;
  RETURN_IF_ERROR(MakeToolSubject(example, run, subject));
  RETURN_IF_ERROR(zhost::ApplyTool(*subject.tool, *subject.document, subject.parameters, "example"));
  return DocumentShapes(subject);
}

// The tool front end's drag to the run's offset, then undone; fails unless the undo gives back the example.
Result<std::vector<Shape>> DragToolAndUndo(std::size_t, const PolygonObject& example, int run)
{
  ToolSubject subject;
  RETURN_IF_ERROR(MakeToolSubject(example, run, subject));
  // Three steps whose sum at this scale is the run's offset.
  const zhost::DragScript script{{1.0, 2.0, -1.0}, *RunOptions(run).offset / 2.0, false};
  ASSIGN_OR_RETURN(const zhost::DragOutcome outcome,
                   zhost::DragTool(*subject.tool, *subject.document, subject.parameters, script, "example"));
  if (!outcome.succeeded)
    return redov::IllegalStateError("the drag failed");
  std::vector<Shape> dragged = DocumentShapes(subject);
  RETURN_IF_ERROR(UndoEverything(*subject.document));
  if (DocumentShapes(subject) != ShapesOf(&example))
    return redov::IllegalStateError("undoing the drag did not give back the example");
  return dragged;
}

// The command front end's run: the migrated command on the object with the tool's parameters.
Result<std::vector<Shape>> RunMigratedCommand(std::size_t, const PolygonObject& example, int run)
{
  ToolSubject subject;
  RETURN_IF_ERROR(MakeToolSubject(example, run, subject));
  AtomArray objects;
  if (!objects.Append(subject.document->GetFirstObject()))
    return redov::OutOfMemoryError();
  ModelingCommandArgs record;
  record.document = subject.document.get();
  record.container = &subject.parameters;
  record.objects = &objects;
  RETURN_IF_ERROR(InvokeMigratedCommand(record));
  return DocumentShapes(subject);
}
} // namespace

FrontEnd GeneratorInNewDocuments() { return {"generator", 1, ThickenInNewDocument}; }

FrontEnd GeneratorRebuilt() { return {"generator rebuilt", 1, StandingDocuments()}; }

FrontEnd ToolApplied() { return {"tool apply", 1, ApplyToolOnce}; }

FrontEnd ToolDraggedAndUndone() { return {"tool drag and undo", 3, DragToolAndUndo}; }

FrontEnd MigratedCommand() { return {"command", 1, RunMigratedCommand}; }

int LongRunCount(int defaultRuns)
{
  const char* text = std::getenv("ZORADERO_LONG_RUNS");
  const int runs = text ? std::atoi(text) : 0;
  return runs > 0 ? runs : defaultRuns;
}

void RunLongRun(std::vector<FrontEnd> fronts, int runs)
{
  const std::vector<zhost::PolygonObjectPtr> examples = ReadExamples();
  for (const zhost::PolygonObjectPtr& example : examples)
    ASSERT_TRUE(example);
  const int warmUp = std::min(kWarmUpRuns, runs / 2);
  std::vector<FrontFigures> figures(fronts.size());
  testsupport::CaptureDiagnostics diagnostics;
  const auto start = std::chrono::steady_clock::now();
  for (int run = 0; run < runs; ++run)
  {
    for (std::size_t f = 0; f < fronts.size(); ++f)
    {
      if (run % fronts[f].period == 0)
        TakeTurn(fronts[f], examples, run, figures[f]);
      if (testing::Test::HasFatalFailure())
        return;
      ASSERT_EQ(diagnostics.Lines(), std::vector<std::string>()) << fronts[f].name << ", run " << run;
      // This host logs every event, redraw and update it is asked for, for tests to read: a log
      // that grows with every drag step is the test host's, not the module's, so it goes.
      ClearHostEvents();
      SampleMemory(run, warmUp, figures[f]);
    }
  }
  const double seconds = SecondsSince(start);
  // The standing documents go with their front ends; then nothing may stay cached.
  std::printf("long run: %d runs of %zu examples in %.3f s\n", runs, examples.size(), seconds);
  for (std::size_t f = 0; f < fronts.size(); ++f)
    ReportFigures(fronts[f].name, figures[f], warmUp);
}

} // namespace reliabilitytest
