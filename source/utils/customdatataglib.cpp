// The custom data tag library functions that the conversion calls on a tag: its class, its storage
// mode, its per-corner values and its storage. Every build that carries custom data has them; the
// table that offers the library to other modules is in customdatataglib_table.cpp.
#include "customdatataglib.h"

#include "customdatatag.h"
#include "veriri/basetag.h"

static_assert(zoradero_build::THIS_BUILD.customData != zoradero_build::CustomDataPart::NONE,
              "the custom data library functions and the generic mesh-map class belong to builds with custom data");

namespace CustomDataTagLib
{

redov::Error NoTagDataError(const char* function)
{
  return redov::IllegalStateError(redov::FormatString("CustomDataTagLib::@: not a custom data tag", function));
}

CustomDataTagData* GetTagData(const BaseTag* tag)
{
  if (!tag || !tag->IsInstanceOf(Tcustomdatabase))
    return nullptr;
  if constexpr (zoradero_build::THIS_BUILD.customData == zoradero_build::CustomDataPart::FULL)
    return dynamic_cast<CustomDataTagData*>(tag->GetNodeData());
  else
  {
    // Without the tag class in the module its data objects are the host's; a custom data tag's
    // data object has this layout in every build (the instance test above vouches for the kind).
    return static_cast<CustomDataTagData*>(tag->GetNodeData());
  }
}

// Entry of corner of polygon, or -1 for a negative polygon or a corner outside 0 to 3.
Int64 CornerEntry(Int32 polygon, Int32 corner)
{
  if (polygon < 0 || corner < 0 || corner > 3)
    return -1;
  return Int64(polygon) * 4 + corner;
}

redov::Result<redov::StrongRef<redov::CustomDataTagClassInterface>> GetDataClass(const BaseTag* tag)
{
  const CustomDataTagData* data = GetTagData(tag);
  if (!data)
    return NoTagDataError("GetDataClass");
  return data->GetDataClass();
}

Int32 GetDataMode(const BaseTag* tag)
{
  const CustomDataTagData* data = GetTagData(tag);
  return data ? data->GetMode() : static_cast<Int32>(CUSTOMDATATAG_MODE::VERTEX);
}

void SetDataMode(BaseTag* tag, Int32 mode)
{
  if (CustomDataTagData* data = GetTagData(tag))
    (void)data->SetMode(mode);
}

const void* GetValue(const BaseTag* tag, Int32 polygon, Int32 corner)
{
  const CustomDataTagData* data = GetTagData(tag);
  return data ? data->GetEntry(CornerEntry(polygon, corner)) : nullptr;
}

void SetValue(BaseTag* tag, const void* value, Int32 polygon, Int32 corner)
{
  if (CustomDataTagData* data = GetTagData(tag))
    data->SetEntry(CornerEntry(polygon, corner), value);
}

redov::Result<redov::MeshMapContainer*> GetData(BaseTag* tag)
{
  CustomDataTagData* data = GetTagData(tag);
  if (!data)
    return NoTagDataError("GetData");
  return &data->GetData();
}

redov::Result<const redov::MeshMapContainer*> GetDataConst(const BaseTag* tag)
{
  const CustomDataTagData* data = GetTagData(tag);
  if (!data)
    return NoTagDataError("GetDataConst");
  return &data->GetData();
}

} // namespace CustomDataTagLib
