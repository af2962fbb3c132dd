// Registration of the custom data tags: mesh-map classes, lookup tables and host tag plugins.
#include "customdatatag_registration.h"

#include "customdatameshmap.h"
#include "customdatatag.h"
#include "customdatataglib.h"
#include "redov/core/assert.h"
#include "redov/core/hashmap.h"
#include "redov/core/registry.h"
#include "veriri/description.h"
#include "veriri/icons.h"
#include "veriri/plugins.h"
#include "zoradero_build.h"

// This unit also compiles only in builds whose custom data part is FULL.
static_assert(zoradero_build::THIS_BUILD.customData == zoradero_build::CustomDataPart::FULL,
              "the tag class, its registration and the library's table belong only to builds with all of custom data");

namespace
{
// Prefix and suffix of the mesh-map class id made for a custom data tag class.
constexpr const char* MESHMAPCLASS_ID_PREFIX = "net.redov.mesh.meshmapclass.";
// The suffix is appended directly after the kept part of the class id, so a class id "color" with
// no dot gives the prefix followed by "colorvertex".
constexpr const char* MESHMAPCLASS_ID_SUFFIX = "vertex";
// Info flags of every custom data tag plugin: visible, may be added more than once.
constexpr Int32 CUSTOMDATATAG_PLUGIN_INFO = TAG_VISIBLE | TAG_MULTIPLE;

// True while this module's base description is registered.
Bool g_descriptionRegistered = false;

// The mesh-map class id of a class id: the prefix, the class id from its last "." on (the
// whole text when it has none), then the suffix.
redov::Id MakeMeshMapClassId(const redov::Id& classId)
{
  const String& text = classId.ToString();
  const std::size_t lastDot = text.rfind('.');
  // When the id has a dot, the kept part begins at the dot itself.
  const String lastPart = lastDot == String::npos ? text : text.substr(lastDot);
  return redov::Id(MESHMAPCLASS_ID_PREFIX + lastPart + MESHMAPCLASS_ID_SUFFIX);
}

// A generic mesh-map class instance registered under meshMapClassId and bound to dataClass.
redov::Result<redov::StrongRef<redov::ClassObject>>
MakeMeshMapClass(const redov::Id& meshMapClassId, const redov::StrongRef<redov::CustomDataTagClassInterface>& dataClass)
{
  // The data class is viewed through its mesh attribute interface, and each delegate below is
  // bound to it. The mesh-map class therefore forwards the data type, the default value and both
  // interpolations to the data class.
  const redov::StrongRef<redov::MeshAttributeClassInterface> attributes(dataClass.Get());
  redov::ObjectClass* genericClass = GetCustomDataMeshMapClass();
  // Without the generic class declared, no mesh-map class can be made for any data class.
  if (!genericClass)
    return redov::IllegalStateError("RegisterCustomDataTag: the generic mesh-map class is not declared");
  ASSIGN_OR_RETURN(redov::StrongRef<CustomDataMeshMapClass> instance,
                   genericClass->CreateInstanceAs<CustomDataMeshMapClass>());
  instance->Set(
    meshMapClassId,
    CustomDataMeshMapClass::DataTypeDelegate::Bind(attributes, &redov::MeshAttributeClassInterface::GetDataType),
    CustomDataMeshMapClass::DefaultValueDelegate::Bind(attributes,
                                                       &redov::MeshAttributeClassInterface::GetDefaultValue),
    CustomDataMeshMapClass::LinearDelegate::Bind(attributes, &redov::MeshAttributeClassInterface::InterpolateLinear),
    CustomDataMeshMapClass::OutlineDelegate::Bind(attributes,
                                                  &redov::MeshAttributeClassInterface::InterpolateInOutline));
  return redov::StrongRef<redov::ClassObject>(std::move(instance));
}

// Removes the mesh-map class under id when it is instance (another owner's class stays).
void UnregisterOwnMeshMapClass(const redov::ClassObject* instance)
{
  // Only instances of the custom data mesh-map class are considered. The id is unregistered only
  // when the class registered under it is this very instance, so a class that another owner
  // registered under the same id stays.
  const CustomDataMeshMapClass* meshMapClass = dynamic_cast<const CustomDataMeshMapClass*>(instance);
  if (meshMapClass && redov::FindMeshMapClass(meshMapClass->GetClassId()) == meshMapClass)
    redov::UnregisterMeshMapClass(meshMapClass->GetClassId());
}

// The icon bitmap of the class's tag from the host's icon table, or null for none.
const BaseBitmap* FindTagIcon(const redov::CustomDataTagClassInterface& dataClass)
{
  // NOTOK from the data class means the tag has no icon.
  const Int32 iconId = dataClass.GetIcon(false);
  return iconId == NOTOK ? nullptr : GetIconBitmap(iconId);
}

// Registers the host tag plugin of the class; false when the host refuses it.
Bool RegisterTagPluginOf(const redov::CustomDataTagClassInterface& dataClass)
{
  // Every tag plugin allocates CustomDataTagData. A tag finds its class again through its plugin
  // type and the plugin-id table.
  return RegisterTagPlugin(dataClass.GetTagPluginId(), dataClass.GetTagPluginName(), CUSTOMDATATAG_PLUGIN_INFO,
                           &CustomDataTagData::Alloc, String(), FindTagIcon(dataClass), dataClass.GetTagPluginLevel());
}
} // namespace

Bool StartCustomDataTags()
{
  // When the host already offers the custom data tag library at version 1, all three steps are
  // skipped and the call reports success.
  if (CheckLibrary(LIBRARY_CUSTOMDATATAG, 1))
    return true;
  // The three steps run in order and stop at the first failure; steps that already succeeded are
  // not undone here.
  if (!RegisterCustomDataTagDescription())
  {
    redov::WriteDiagnostic("StartCustomDataTags: the custom data tag description could not be registered");
    return false;
  }
  redov::Result<void> registered = RegisterCustomDataTags();
  if (registered.IsError())
  {
    redov::WriteDiagnostic(redov::FormatString("StartCustomDataTags: @", registered.GetError().ToString()));
    return false;
  }
  if (!InstallCustomDataTagLib())
  {
    redov::WriteDiagnostic("StartCustomDataTags: the custom data tag library could not be installed");
    return false;
  }
  return true;
}

Bool RegisterCustomDataTagDescription()
{
  // Once the description has been registered, a later failed attempt leaves the flag set, so
  // FreeCustomDataTagRegistrations still unregisters it.
  g_descriptionRegistered = RegisterDescription(ID_CUSTOMDATATAG_BASEDESCRIPTION, CUSTOMDATATAG_BASEDESCRIPTION_NAME) ||
                            g_descriptionRegistered;
  return g_descriptionRegistered;
}

redov::Result<void> RegisterCustomDataTags()
{
  redov::Registry* registry = redov::FindRegistry(redov::Id(redov::CUSTOMDATATAGCLASSES_REGISTRY_ID));
  // A missing registry means there are no classes to register, which counts as success.
  if (!registry)
    return redov::OK;
  for (const auto& entry : *registry)
  {
    redov::CustomDataTagClassInterface* dataClass =
      dynamic_cast<redov::CustomDataTagClassInterface*>(entry.GetValue().Get());
    if (!dataClass)
    {
      redov::WriteDiagnostic(redov::FormatString(
        "RegisterCustomDataTags: entry @ is not a custom data tag class; skipped", entry.GetKey().ToString()));
      continue;
    }
    // The first error from RegisterCustomDataTag ends the walk; classes registered before it stay
    // registered.
    RETURN_IF_ERROR(
      RegisterCustomDataTag(dataClass->GetClassId(), redov::StrongRef<redov::CustomDataTagClassInterface>(dataClass)));
  }
  return redov::OK;
}

redov::Result<void> RegisterCustomDataTag(const redov::Id& classId,
                                          redov::StrongRef<redov::CustomDataTagClassInterface> dataClass)
{
  redov::HashMap<redov::Id, CustomDataTagClassEntry>& classes = GetCustomDataTagClasses();
  redov::HashMap<Int32, redov::Id>& pluginIds = GetCustomDataTagPluginIds();
  // The caller's reference is kept for the table entry; when it is null, the registry's own
  // instance is stored instead at the Set below.
  const redov::StrongRef<redov::CustomDataTagClassInterface> reference = std::move(dataClass);
  // The registry entry, not the passed reference, supplies the plugin id, the mesh-map class
  // binding and the tag plugin data.
  redov::CustomDataTagClassInterface* registered = redov::FindRegistryEntry<redov::CustomDataTagClassInterface>(
    redov::Id(redov::CUSTOMDATATAGCLASSES_REGISTRY_ID), classId);
  if (!registered)
    return redov::IllegalStateError(
      redov::FormatString("RegisterCustomDataTag: @ is not a registered custom data tag class", classId.ToString()));
  // A class that is already in the table returns success with no change, so repeated calls do no
  // harm.
  if (classes.Contains(classId))
    return redov::OK;
  const redov::Id meshMapClassId = MakeMeshMapClassId(classId);
  // When the mesh-map class id is taken, this class is skipped with a diagnostic and a success
  // result, and the other owner's class stays in place.
  if (redov::FindMeshMapClass(meshMapClassId))
  {
    redov::WriteDiagnostic(redov::FormatString("RegisterCustomDataTag: mesh-map class @ of @ is taken; class skipped",
                                               meshMapClassId.ToString(), classId.ToString()));
    return redov::OK;
  }
  const Int32 pluginId = registered->GetTagPluginId();
  // A plugin id that is already mapped to a different class is an error; a mapping to the same
  // class is allowed.
  if (const redov::Id* mapped = pluginIds.Find(pluginId); mapped && !(*mapped == classId))
    return redov::IllegalStateError(redov::FormatString("RegisterCustomDataTag: tag plugin id @ of @ belongs to @",
                                                        pluginId, classId.ToString(), mapped->ToString()));

  // Each step below undoes the earlier ones when it fails, so that a retry starts afresh.
  const redov::StrongRef<redov::CustomDataTagClassInterface> owned(registered);
  ASSIGN_OR_RETURN(redov::StrongRef<redov::ClassObject> instance, MakeMeshMapClass(meshMapClassId, owned));
  // From here on the mesh-map class is registered, so each later failure has to unregister it
  // again.
  RETURN_IF_ERROR(RegisterCustomDataMeshMapClassEntry(instance));
  // Adding the class entry is the second step; its failure is reported as out of memory after the
  // mesh-map class is removed.
  if (classes.Set(classId, CustomDataTagClassEntry{instance, reference ? reference : owned, pluginId})
        .IsError())
  {
    UnregisterOwnMeshMapClass(instance.Get());
    return redov::OutOfMemoryError();
  }
  if (pluginIds.Set(pluginId, classId).IsError())
  {
    classes.Erase(classId);
    UnregisterOwnMeshMapClass(instance.Get());
    return redov::OutOfMemoryError();
  }
  // If the host refuses the tag plugin, both table entries and the mesh-map class are removed in
  // reverse order.
  if (!RegisterTagPluginOf(*registered))
  {
    pluginIds.Erase(pluginId);
    classes.Erase(classId);
    UnregisterOwnMeshMapClass(instance.Get());
    return redov::IllegalStateError(
      redov::FormatString("RegisterCustomDataTag: the host refused tag plugin @ of @", pluginId, classId.ToString()));
  }
  return redov::OK;
}

void FreeCustomDataTagRegistrations()
{
  redov::HashMap<redov::Id, CustomDataTagClassEntry>& classes = GetCustomDataTagClasses();
  redov::HashMap<Int32, redov::Id>& pluginIds = GetCustomDataTagPluginIds();
  (void)RemoveCustomDataTagLib();
  for (auto& entry : classes)
  {
    (void)RemoveTagPlugin(entry.GetValue().pluginId);
    // Only mesh-map classes still registered as this module's own instances are removed.
    UnregisterOwnMeshMapClass(entry.GetValue().meshMapClass.Get());
  }
  // Assigning empty maps clears both tables, so a later RegisterCustomDataTag starts afresh.
  pluginIds = redov::HashMap<Int32, redov::Id>();
  classes = redov::HashMap<redov::Id, CustomDataTagClassEntry>();
  // The description is unregistered only if this module's registration of it succeeded.
  if (g_descriptionRegistered)
    (void)UnregisterDescription(ID_CUSTOMDATATAG_BASEDESCRIPTION);
  g_descriptionRegistered = false;
}
