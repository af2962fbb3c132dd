// Eight documents evaluated on eight threads at once, each with generators over objects of its
// own, their link slots naming selection tags of their own objects, of an object under the other
// generator of the same document, and of an object in the next document (a link that resolves
// only there): every output equals the serial one and the conversion cache ends empty.
#include <string>
#include <thread>
#include <vector>

#include "redov/core/parallelfor.h"
#include "reliability_fixture.h"
#include "support/diagnostics.h"
#include "support/host/hostfixtures.h"
#include "support/host/tagfixtures.h"
#include "thickendocument.h"
#include "tools/zoradero_generator.h"
#include "utils/meshobject_sync.h"
#include "veriri/evaluation.h"

using namespace reliabilitytest;

namespace
{
constexpr int kDocuments = 8;

// The generator's switches of document number d: both offset signs, with and without caps.
zhost::ThickenOptions DocumentOptions(int d)
{
  zhost::ThickenOptions options;
  options.offset = d % 2 == 0 ? 1.5 : -0.75;
  options.noCaps = d % 3 == 2;
  options.parallelExtrude = d % 4 == 1;
  return options;
}

// A quad strip of count quads whose first and last polygons are in one polygon selection.
zhost::PolygonObjectPtr SelectedStrip(Int32 count)
{
  zhost::PolygonObjectPtr strip(testsupport::MakeQuadStrip(count).release());
  testsupport::AddPolygonSelectionTag(strip.get(), {0, count - 1});
  return strip;
}

// The selection tag of a strip made by SelectedStrip.
BaseTag* SelectionOf(BaseObject* strip) { return strip->GetTag(Tpolygonselection); }

// Documents built the same way each time from the examples.
class DocumentSet
{
public:
  explicit DocumentSet(const std::vector<zhost::PolygonObjectPtr>& examples)
  {
    for (int d = 0; d < kDocuments; ++d)
      documents.push_back(MakeDocument(d, *examples[d % examples.size()], *examples[(d + 1) % examples.size()]));
    // Each first generator's second slot names the selection of the next document's strip.
    for (int d = 0; d < kDocuments; ++d)
    {
      BaseObject* generator = documents[d]->GetFirstObject();
      BaseTag* next = SelectionOf(documents[(d + 1) % kDocuments]->GetFirstObject()->GetDown());
      EXPECT_TRUE(
        zhost::SetGeneratorParameters(*generator, DocumentOptions(d), {SelectionOf(generator->GetDown()), next})
          .IsOk());
    }
  }

  std::vector<zhost::DocumentPtr> documents;

private:
  // Document number d: a generator over a strip and a copy of first, and a second generator over a
  // copy of second whose slot names the first generator's strip selection.
  static zhost::DocumentPtr MakeDocument(int d, const PolygonObject& first, const PolygonObject& second)
  {
    zhost::PolygonObjectPtr strip = SelectedStrip(2 + d);
    BaseTag* selection = SelectionOf(strip.get());
    redov::Result<zhost::DocumentPtr> made =
      zhost::MakeThickenDocument(std::move(strip), DocumentOptions(d), {selection});
    EXPECT_TRUE(made.IsOk());
    zhost::DocumentPtr doc = std::move(made).GetValue();
    CopyOf(first).release()->InsertUnderLast(doc->GetFirstObject());
    BaseObject* other = BaseObject::Alloc(ID_ZORADERO_GENERATOR);
    doc->InsertObjectLast(other);
    EXPECT_TRUE(zhost::SetGeneratorParameters(*other, DocumentOptions(d + 1), {selection}).IsOk());
    CopyOf(second).release()->InsertUnderLast(other);
    return doc;
  }
};

using Concurrency = ModuleInProcess;
} // namespace

TEST_F(Concurrency, EightDocumentsOnEightThreadsGiveTheSerialOutputs)
{
  const std::vector<zhost::PolygonObjectPtr> examples = ReadExamples();
  for (const zhost::PolygonObjectPtr& example : examples)
    ASSERT_TRUE(example);

  std::vector<std::vector<Shape>> serial;
  {
    testsupport::CaptureDiagnostics diagnostics;
    DocumentSet set(examples);
    for (zhost::DocumentPtr& doc : set.documents)
    {
      ASSERT_TRUE(EvaluateDocument(doc.get()).IsOk());
      serial.push_back(OutputShapes(*doc));
      EXPECT_EQ(serial.back().size(), 3u) << "two objects under the first generator, one under the second";
    }
    EXPECT_EQ(diagnostics.Lines(), std::vector<std::string>());
  }

  for (const bool parallel : {true, false})
  {
    SCOPED_TRACE(parallel ? "parallel loops" : "serial loops");
    redov::g_enableParallelFor = parallel;
    DocumentSet set(examples);
    std::vector<int> evaluated(kDocuments, 0); // one int per thread: no shared bits
    std::vector<std::thread> threads;
    for (int d = 0; d < kDocuments; ++d)
      threads.emplace_back([&set, &evaluated, d] { evaluated[d] = EvaluateDocument(set.documents[d].get()).IsOk(); });
    for (std::thread& thread : threads)
      thread.join();
    for (int d = 0; d < kDocuments; ++d)
    {
      EXPECT_TRUE(evaluated[d]) << "document " << d;
      EXPECT_TRUE(OutputShapes(*set.documents[d]) == serial[d]) << "document " << d;
    }
    EXPECT_EQ(GetPolyMeshStateCacheCount(), 0);
  }
  redov::g_enableParallelFor = true;
}
