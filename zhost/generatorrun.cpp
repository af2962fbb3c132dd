// Thickening through the generator object: a document with the generator over the input, evaluated,
// its output taken.
#include "generatorrun.h"

#include "diagnosticcapture.h"
#include "failure.h"
#include "res/description/ozoraderogen.h"
#include "thickendocument.h"
#include "tooldocument.h"
#include "veriri/evaluation.h"

namespace zhost
{
namespace
{
using redov::Result;

// Builds the document's generator outputs. A build that fails reports its error on the diagnostic
// output and still answers an object, so the first line reported meanwhile fails the run, read
// back into the error it tells of ("input: message").
Result<void> EvaluateThickening(BaseDocument& document, const std::string& input)
{
  DiagnosticCapture diagnostics;
  const Result<void> evaluated = EvaluateDocument(&document);
  if (evaluated.IsError())
    return ModuleError(evaluated.GetError(), input);
  if (!diagnostics.GetLines().empty())
    return ErrorFromDiagnostic(diagnostics.GetLines().front(), input);
  return redov::OK;
}

// The thickened object: the polygon object under the generator's output. The generator copies its
// input, a polygon object, as one unless memory runs out (a copy it cannot make it passes over
// without a word): an output without one is that.
Result<PolygonObject*> GetThickenedObject(BaseDocument& document, const std::string& input)
{
  const BaseObject* generator = document.GetFirstObject();
  const BaseObject* output = generator ? generator->GetCache() : nullptr;
  BaseObject* thickened = output ? output->GetDown() : nullptr;
  if (!thickened || !thickened->IsInstanceOf(Opolygon))
    return redov::OutOfMemoryError(input + ": the generator gave no polygon object");
  return static_cast<PolygonObject*>(thickened);
}

} // namespace

redov::Result<ThickenedDocument> ThickenWithGenerator(ThickenInput input, const ThickenOptions& options)
{
  ASSIGN_OR_RETURN(DocumentPtr document, MakeThickenDocument(std::move(input.source), options, input.tags));
  RETURN_IF_ERROR(EvaluateThickening(*document, options.input));
  ASSIGN_OR_RETURN(PolygonObject * thickened, GetThickenedObject(*document, options.input));
  const double offset = document->GetFirstObject()->GetDataInstance()->GetFloat(ZORADEROGEN_OFFSET);
  return ThickenedDocument{std::move(document), thickened, offset};
}

redov::Error WhyToolFailed(const redov::Error& failed, BaseDocument& document, const std::vector<BaseTag*>& tags,
                           const ThickenOptions& options, double offset)
{
  if (!failed.Is(redov::ERROR_TYPE::UNKNOWN))
    return failed;
  PolygonObject& object = GetToolObject(document);
  object.Remove();
  ThickenInput again;
  again.source = PolygonObjectPtr(&object);
  again.tags = tags;
  ThickenOptions generator = options;
  generator.front = FRONT::GENERATOR;
  generator.offset = offset;
  const redov::Result<ThickenedDocument> thickened = ThickenWithGenerator(std::move(again), generator);
  return thickened.IsError() ? thickened.GetError() : failed;
}

} // namespace zhost
