// The modeling tool's document: the active input object, its polygon selection and the mode.
#include "tooldocument.h"

#include "res/description/zoraderotool.h"
#include "veriri/basedocument.h"
#include "veriri/selectiontag.h"

namespace zhost
{
namespace
{
// Adds every index below count selected in source to target; false when memory runs out.
Bool AddSelection(BaseSelect& target, const BaseSelect& source, Int32 count)
{
  Int32 first = 0;
  Int32 last = 0;
  for (Int32 segment = 0; source.GetRange(segment, count, &first, &last); ++segment)
  {
    if (!target.SelectAll(first, last))
      return false;
  }
  return true;
}
} // namespace

redov::Result<void> SelectTagPolygons(PolygonObject& object, const std::vector<BaseTag*>& tags)
{
  BaseSelect* selection = object.GetPolygonS();
  if (!selection)
    return redov::OutOfMemoryError();
  selection->DeselectAll();
  for (const BaseTag* tag : tags)
  {
    const BaseSelect* members = static_cast<const SelectionTag*>(tag)->GetBaseSelect();
    if (members && !AddSelection(*selection, *members, object.GetPolygonCount()))
      return redov::OutOfMemoryError();
  }
  return redov::OK;
}

redov::Result<void> SetToolParameters(BaseContainer& data, const ThickenOptions& options)
{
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
  if (!document->SetMode(tags.empty() ? DOCUMENTMODE_MODEL : DOCUMENTMODE_POLYGONS))
    return redov::OutOfMemoryError();
  if (!tags.empty())
    RETURN_IF_ERROR(SelectTagPolygons(*source, tags));
  source->SetActive(true);
  document->InsertObjectLast(source.release());
  return document;
}

PolygonObject& GetToolObject(BaseDocument& document) { return *static_cast<PolygonObject*>(document.GetFirstObject()); }

} // namespace zhost
