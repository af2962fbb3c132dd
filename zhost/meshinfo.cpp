// Mesh descriptions for `zhost info`.
#include "meshinfo.h"

#include <algorithm>
#include <vector>

#include "failure.h"
#include "printable.h"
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
    // Edge totals count four edges for each polygon, whatever its corner count: 10 polygons give
    // "of 40 edges".
    const Int32 total = points ? object.GetPointCount() : object.GetPolygonCount() * (type == Tedgeselection ? 4 : 1);
    // A selection tag without a BaseSelect reads as 0 selected.
    return redov::FormatString("@ of @", select ? select->GetCount() : 0,
                               FormatPlainCountOf(total, points                   ? "point"
                                                         : type == Tedgeselection ? "edge"
                                                                                  : "polygon"));
  }
  if (VariableTag::IsVariableType(type))
  {
    const VariableTag& variable = static_cast<const VariableTag&>(tag);
    // The element count is widened to Int before the multiply, so the product is computed at Int
    // width: 1000 elements of 12 bytes give "12000 bytes".
    const Int bytes = Int(variable.GetElementCount()) * variable.GetElementSize();
    return FormatPlainCountOf(variable.GetElementCount(), variable.IsPerPoint() ? "point" : "polygon") + ", " +
           FormatPlainCountOf(bytes, "byte");
  }
  // Other tags have no size part, and DescribeMesh then writes no ": " after the kind.
  return "";
}
} // namespace

std::string TagKindName(const BaseTag& tag)
{
  // Custom data is tested before the switch, so such a tag is named "custom data" whatever its
  // type number.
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
  // An n-gon of one outline is one face; one with holes is written as its member polygons. Every
  // polygon no n-gon names is a face of its own.
  const Int32 polygons = object.GetPolygonCount();
  // Marks each polygon already claimed by an n-gon, so a polygon named twice counts once, as a
  // member of the first n-gon that names it.
  std::vector<bool> inNgon(static_cast<std::size_t>(polygons), false);
  Int64 faces = 0;
  const NgonBase* ngons = object.GetNgonBase();
  for (Int32 n = 0; ngons && n < ngons->GetCount(); ++n)
  {
    const NgonOutline& record = ngons->GetOutlines()[n];
    Int32 outlines = 0;
    Int32 members = 0;
    for (Int32 i = 0; i < record.count; ++i)
    {
      outlines += (record.edges[i] & NGONCODE_OUTLINEEND) ? 1 : 0;
      const Int32 polygon = NgonCodePolygon(record.edges[i]);
      // Polygon numbers at or past the object's polygon count are passed over and neither marked
      // nor counted.
      if (polygon < polygons && !inNgon[static_cast<std::size_t>(polygon)])
      {
        inNgon[static_cast<std::size_t>(polygon)] = true;
        ++members;
      }
    }
    // One outline end means one face. With a hole there are two outlines, so an n-gon of 4 member
    // polygons adds 4 faces.
    faces += outlines == 1 ? 1 : members;
  }
  // With 10 polygons and one single-outline n-gon of 3 members, faces = 1 + 7 unmarked = 8.
  faces += std::count(inNgon.begin(), inNgon.end(), false);
  return FormatPlainCountOf(object.GetPointCount(), "point") + ", " + FormatPlainCountOf(faces, "face") + " (" +
         FormatPlainCountOf(object.CountNgons(), "n-gon") + "), " + FormatPlainCountOf(polygons, "polygon");
}

std::string DescribeMesh(const PolygonObject& object, const std::string& name)
{
  std::string text = Printable(name) + ": " + DescribeCounts(object) + "\n";
  for (const BaseTag* tag = object.GetFirstTag(); tag; tag = tag->GetNext())
  {
    text += "  " + TagKindName(*tag);
    if (!tag->GetName().empty())
      text += " \"" + Printable(tag->GetName()) + "\"";
    const std::string size = TagSize(*tag, object);
    // An empty size leaves the line as the kind and the quoted name alone.
    if (!size.empty())
      text += ": " + size;
    text += '\n';
  }
  return text;
}

} // namespace zhost
