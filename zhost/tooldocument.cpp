// The modeling tool's document: the active input object, its polygon selection and the mode.
#include "tooldocument.h"

#include <algorithm>

#include "res/description/zoraderotool.h"
#include "veriri/basedocument.h"
#include "veriri/selectiontag.h"

namespace zhost
{
namespace
{
// A range of polygons, first to last.
struct PolygonRange
{
  Int32 first = 0;
  Int32 last = 0;
};

// Appends the ranges source selects below count to ranges.
void CollectRanges(const BaseSelect& source, Int32 count, std::vector<PolygonRange>& ranges)
{
  Int32 first = 0;
  Int32 last = 0;
  // GetRange returns false once segment is past the last range; ranges are limited to polygons
  // below count.
  for (Int32 segment = 0; source.GetRange(segment, count, &first, &last); ++segment)
    ranges.push_back(PolygonRange{first, last});
}
} // namespace

redov::Result<void> SelectTagPolygons(PolygonObject& object, const std::vector<BaseTag*>& tags)
{
  BaseSelect* selection = object.GetPolygonS();
  if (!selection)
    return redov::OutOfMemoryError();
  // The selection is cleared first, so only the tags' polygons end up selected, not whatever the
  // object had before.
  selection->DeselectAll();
  // The tags' ranges in ascending order, so that each joins the selection at its end at once,
  // however the tags interleave.
  std::vector<PolygonRange> ranges;
  for (const BaseTag* tag : tags)
  {
    const BaseSelect* members = static_cast<const SelectionTag*>(tag)->GetBaseSelect();
    // A tag with no selection adds no ranges.
    if (members)
      CollectRanges(*members, object.GetPolygonCount(), ranges);
  }
  // Only first is compared and std::sort is not stable, so ranges with the same first may end up
  // in either order.
  std::sort(ranges.begin(), ranges.end(),
            [](const PolygonRange& a, const PolygonRange& b) { return a.first < b.first; });
  for (const PolygonRange& range : ranges)
  {
    // A failed SelectAll is reported as out of memory, and the ranges selected before it stay
    // selected.
    if (!selection->SelectAll(range.first, range.last))
      return redov::OutOfMemoryError();
  }
  return redov::OK;
}

redov::Result<void> SetToolParameters(BaseContainer& data, const ThickenOptions& options)
{
  // The offset is set only when given, so otherwise the tool's own default holds; the same goes
  // for the selection mode below.
  if (options.offset)
    RETURN_IF_ERROR(data.SetFloat(ZORADEROTOOL_OFFSET, *options.offset));
  RETURN_IF_ERROR(data.SetBool(ZORADEROTOOL_CREATEOFFSETPOLYGONS, !options.noOffsetSurface));
  RETURN_IF_ERROR(data.SetBool(ZORADEROTOOL_CREATECAPS, !options.noCaps));
  RETURN_IF_ERROR(data.SetBool(ZORADEROTOOL_KEEPSOURCE, !options.removeSource));
  RETURN_IF_ERROR(data.SetBool(ZORADEROTOOL_CAPSELECTION, options.capSelection));
  RETURN_IF_ERROR(data.SetBool(ZORADEROTOOL_FORCEPARALLELBORDERS, options.parallelBorders));
  RETURN_IF_ERROR(data.SetBool(ZORADEROTOOL_PARALLELEXTRUDE, options.parallelExtrude));
  if (options.selectionMode)
    RETURN_IF_ERROR(data.SetInt32(ZORADEROTOOL_SELECTIONMODE, static_cast<Int32>(*options.selectionMode)));
  return redov::OK;
}

redov::Result<DocumentPtr> MakeToolDocument(PolygonObjectPtr source, const std::vector<BaseTag*>& tags)
{
  DocumentPtr document(BaseDocument::Alloc());
  if (!document)
    return redov::OutOfMemoryError();
  // With no groups the document is in model mode. With groups it is in polygon mode, and the
  // polygon selection made below is set up for it.
  if (!document->SetMode(tags.empty() ? DOCUMENTMODE_MODEL : DOCUMENTMODE_POLYGONS))
    return redov::OutOfMemoryError();
  // The selection is made while source still owns the object, before it is handed to the document.
  if (!tags.empty())
    RETURN_IF_ERROR(SelectTagPolygons(*source, tags));
  source->SetActive(true);
  // release hands the object to the document; source is empty after this line.
  document->InsertObjectLast(source.release());
  return document;
}

// In a document from MakeToolDocument the first object is the only one, the input object. The cast
// is not checked.
PolygonObject& GetToolObject(BaseDocument& document) { return *static_cast<PolygonObject*>(document.GetFirstObject()); }

} // namespace zhost
