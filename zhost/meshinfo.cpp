// Mesh descriptions for `zhost info`.
#include "meshinfo.h"

#include "veriri/selectiontag.h"
#include "veriri/variabletag.h"

namespace zhost
{
namespace
{
// The size part of a tag's line.
std::string TagSize(const BaseTag& tag, const PolygonObject& object)
{
  const Int32 type = tag.GetType();
  if (SelectionTag::IsSelectionType(type))
  {
    const BaseSelect* select = static_cast<const SelectionTag&>(tag).GetBaseSelect();
    const bool points = type == Tpointselection;
    const Int32 total = points ? object.GetPointCount() : object.GetPolygonCount() * (type == Tedgeselection ? 4 : 1);
    return redov::FormatString("@ of @ @", select ? select->GetCount() : 0, total,
                               points                   ? "points"
                               : type == Tedgeselection ? "edges"
                                                        : "polygons");
  }
  if (VariableTag::IsVariableType(type))
  {
    const VariableTag& variable = static_cast<const VariableTag&>(tag);
    const Int bytes = Int(variable.GetElementCount()) * variable.GetElementSize();
    return redov::FormatString("@ @, @ bytes", variable.GetElementCount(),
                               variable.IsPerPoint() ? "points" : "polygons", bytes);
  }
  return "";
}
} // namespace

std::string TagKindName(const BaseTag& tag)
{
  if (tag.IsInstanceOf(Tcustomdatabase))
    return "custom data";
  switch (tag.GetType())
  {
    case Tuvw: return "uvw";
    case Tnormal: return "normal";
    case Tphong: return "phong";
    case Tpolygonselection: return "polygon selection";
    case Tpointselection: return "point selection";
    case Tedgeselection: return "edge selection";
    case Tvertexmap: return "vertex map";
    case Tvertexcolor: return "vertex color";
    case Tsoftselection: return "soft selection";
    case Tsticktexture: return "stick texture";
    case Tsds: return "subdivision weights";
    case Tweights: return "joint weights";
    case Tposemorph: return "pose morph";
    default: return redov::FormatString("tag @", tag.GetType());
  }
}

std::string DescribeCounts(const PolygonObject& object)
{
  // Each n-gon stands for its member polygons (the codes that name a polygon the first time).
  Int64 faces = object.GetPolygonCount();
  const NgonBase* ngons = object.GetNgonBase();
  for (Int32 n = 0; ngons && n < ngons->GetCount(); ++n)
  {
    const NgonOutline& record = ngons->GetOutlines()[n];
    Int32 members = 0;
    for (Int32 i = 0; i < record.count; ++i)
      members += (record.edges[i] & NGONCODE_REPEATED) ? 0 : 1;
    faces += 1 - members;
  }
  return redov::FormatString("@ points, @ faces (@ n-gons), @ polygons", object.GetPointCount(), faces,
                             object.CountNgons(), object.GetPolygonCount());
}

std::string DescribeMesh(const PolygonObject& object, const std::string& name)
{
  std::string text = name + ": " + DescribeCounts(object) + "\n";
  for (const BaseTag* tag = object.GetFirstTag(); tag; tag = tag->GetNext())
  {
    text += "  " + TagKindName(*tag);
    if (!tag->GetName().empty())
      text += " \"" + tag->GetName() + "\"";
    const std::string size = TagSize(*tag, object);
    if (!size.empty())
      text += ": " + size;
    text += '\n';
  }
  return text;
}

} // namespace zhost
