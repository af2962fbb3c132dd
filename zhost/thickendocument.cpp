// The thickening document: generator parameters and links from the command line.
#include "thickendocument.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "res/description/ozoraderogen.h"
#include "veriri/basedocument.h"
#include "veriri/selectiontag.h"

namespace zhost
{
namespace
{
// Link slots the generator offers.
constexpr Int32 kMaxLinkSlots = 101;

// A group's name as the messages about groups quote it.
std::string QuotedGroup(const std::string& group) { return "'" + group + "'"; }

// True when one of tags (polygon selections of object) selects a polygon of object.
bool SelectsAPolygon(const PolygonObject& object, const std::vector<BaseTag*>& tags)
{
  Int32 first = 0;
  Int32 last = 0;
  for (const BaseTag* tag : tags)
  {
    const BaseSelect* select = static_cast<const SelectionTag*>(tag)->GetBaseSelect();
    if (select && select->GetRange(0, object.GetPolygonCount(), &first, &last))
      return true;
  }
  return false;
}
} // namespace

redov::Result<void> CheckThickenInput(const PolygonObject& object, const std::string& input)
{
  if (object.GetPolygonCount() == 0)
    return redov::IllegalArgumentError(input + ": no polygons to thicken");
  // A quad whose opposite corners are one point passes it twice, which no OBJ face may (a document
  // can hold one).
  const CPolygon* polygons = object.GetPolygonR();
  for (Int32 p = 0; p < object.GetPolygonCount(); ++p)
  {
    const CPolygon& q = polygons[p];
    if (q.IsTriangle() || (q.a != q.c && q.b != q.d))
      continue;
    const bool first = q.a == q.c;
    return redov::IllegalArgumentError(
      redov::FormatString("@: object \"@\": polygon @ passes point @ twice, at its corners @ and @", input,
                          object.GetName(), p, first ? q.a : q.b, first ? "a" : "b", first ? "c" : "d"));
  }
  return redov::OK;
}

redov::Result<std::vector<BaseTag*>> FindGroupTags(const PolygonObject& object, const std::vector<std::string>& groups,
                                                   const std::string& input)
{
  // The polygon-selection tags of each group, in tag order: one walk of the tags, however many
  // groups are named.
  std::unordered_map<std::string_view, std::vector<BaseTag*>> tagsByName;
  for (const std::string& group : groups)
    tagsByName[group];
  if (!groups.empty())
  {
    for (BaseTag* tag = object.GetFirstTag(); tag; tag = tag->GetNext())
    {
      const auto named = tag->GetType() == Tpolygonselection ? tagsByName.find(tag->GetName()) : tagsByName.end();
      if (named != tagsByName.end())
        named->second.push_back(tag);
    }
  }
  std::size_t tagCount = 0;
  for (const std::string& group : groups)
  {
    const std::vector<BaseTag*>& named = tagsByName[group];
    if (named.empty())
      return redov::IllegalArgumentError(input + ": no group named " + QuotedGroup(group));
    // Thickening an empty selection would thicken nothing (the generator) or everything (the tool).
    if (!SelectsAPolygon(object, named))
      return redov::IllegalArgumentError(input + ": group " + QuotedGroup(group) + " has no faces");
    tagCount += named.size();
  }
  if (tagCount > static_cast<std::size_t>(kMaxLinkSlots))
    return redov::IllegalArgumentError(
      redov::FormatString("@: @ groups named, at most @ can be", input, tagCount, kMaxLinkSlots));
  std::vector<BaseTag*> tags;
  for (const std::string& group : groups)
  {
    const std::vector<BaseTag*>& named = tagsByName[group];
    tags.insert(tags.end(), named.begin(), named.end());
  }
  return tags;
}

redov::Result<void> SetGeneratorParameters(BaseObject& generator, const ThickenOptions& options,
                                           const std::vector<BaseTag*>& tags)
{
  BaseContainer& data = *generator.GetDataInstance();
  if (options.offset)
    RETURN_IF_ERROR(data.SetFloat(ZORADEROGEN_OFFSET, *options.offset));
  RETURN_IF_ERROR(data.SetBool(ZORADEROGEN_CREATEOFFSETPOLYGONS, !options.noOffsetSurface));
  RETURN_IF_ERROR(data.SetBool(ZORADEROGEN_CREATECAPS, !options.noCaps));
  RETURN_IF_ERROR(data.SetBool(ZORADEROGEN_KEEPSOURCE, !options.removeSource));
  RETURN_IF_ERROR(data.SetBool(ZORADEROGEN_PARALLELEXTRUDE, options.parallelExtrude));
  RETURN_IF_ERROR(data.SetBool(ZORADEROGEN_FORCEPARALLELBORDERS, options.parallelBorders));
  RETURN_IF_ERROR(data.SetInt32(ZORADEROGEN_LINKCOUNT, std::max<Int32>(1, static_cast<Int32>(tags.size()))));
  for (std::size_t i = 0; i < tags.size(); ++i)
    RETURN_IF_ERROR(data.SetLink(ZORADEROGEN_LINK + static_cast<Int32>(i), tags[i]));
  return redov::OK;
}

redov::Result<DocumentPtr> MakeThickenDocument(PolygonObjectPtr source, const ThickenOptions& options,
                                               const std::vector<BaseTag*>& tags)
{
  DocumentPtr document(BaseDocument::Alloc());
  if (!document)
    return redov::OutOfMemoryError();
  BaseObject* generator = BaseObject::Alloc(ID_ZORADEROGENERATOR);
  if (!generator)
    return redov::OutOfMemoryError();
  document->InsertObjectLast(generator);
  if (!generator->GetNodeData())
    return redov::IllegalStateError(redov::FormatString(
      "the module registers no thickening generator (object plugin @)", Int32(ID_ZORADEROGENERATOR)));
  RETURN_IF_ERROR(SetGeneratorParameters(*generator, options, tags));
  source.release()->InsertUnderLast(generator);
  return document;
}

} // namespace zhost
