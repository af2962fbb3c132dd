// Registration of the custom data tags: plugins and mesh-map classes per class, repeated
// registration, skipped and refused classes, undo of a failed registration, unload, and the
// generic mesh-map class.
#include "customdata_fixture.h"
#include "redov/core/alloc.h"
#include "redov/core/registry.h"
#include "support/diagnostics.h"
#include "utils/customdatameshmap.h"

namespace customdatatest
{
namespace
{
using RegistrationTest = CustomDataTest;

// Mesh-map class id that the Float64 test class is expected to get.
const char* const FLOAT_MESHMAPCLASS_ID = "net.redov.mesh.meshmapclass..floatvertex";
// A plugin id that none of the test classes uses.
constexpr Int32 EXTRA_TAG_ID = 1000950;

// A mesh-map class of another owner, registered under id while it lives.
class ForeignMeshMapClass : public redov::MeshMapClassInterface
{
public:
  // Registration lasts as long as the object: the constructor registers it and the destructor
  // removes it.
  explicit ForeignMeshMapClass(const char* id) : _id(id) { EXPECT_TRUE(redov::RegisterMeshMapClass(*this).IsOk()); }
  ~ForeignMeshMapClass() override { redov::UnregisterMeshMapClass(_id); }
  const redov::Id& GetClassId() const override { return _id; }
  const redov::DataType* GetMapDataType() const override { return &redov::GetDataType<Float64>(); }
  Bool DisjointVerticesAllowed() const override { return false; }
  Bool GetInterpolationAllowedDefault() const override { return false; }
  // The interpolation methods do nothing and succeed; only the id matters to the tests.
  redov::Result<void> GetDefaultValue(void*) const override { return redov::OK; }
  redov::Result<void> InterpolateLinear(void*, const void*, Float64) const override { return redov::OK; }
  redov::Result<void> InterpolateInOutline(void*, const void*, const Float64*, Int) const override { return redov::OK; }
  redov::Result<void> Average(void*, const void*, Int) const override { return redov::OK; }

private:
  redov::Id _id;
};

// Plain TagData, not custom data, for a plugin that takes an id first.
NodeData* AllocForeignData() { return HostNew<TagData>(); }

// The registered class object under id.
redov::CustomDataTagClassInterface* ClassObject(const char* id)
{
  // Looks in the custom data tag classes registry; gives null when nothing is under id.
  return redov::FindRegistryEntry<redov::CustomDataTagClassInterface>(
    redov::Id(redov::CUSTOMDATATAGCLASSES_REGISTRY_ID), redov::Id(id));
}

// Expects that nothing of the class registered under classId exists.
void ExpectNotRegistered(const char* classId, Int32 pluginId, const char* meshMapClassId)
{
  EXPECT_EQ(FindCustomDataTagClass(redov::Id(classId)), nullptr);
  EXPECT_EQ(redov::FindMeshMapClass(redov::Id(meshMapClassId)), nullptr);
  const redov::Id* mapped = FindCustomDataTagPluginClassId(pluginId);
  // The plugin id may be unmapped or mapped to another class, but never to classId.
  EXPECT_TRUE(!mapped || !(*mapped == redov::Id(classId)));
}

TEST_F(RegistrationTest, EachClassGetsATagPluginAndAMeshMapClass)
{
  for (VALUEKIND kind : {VALUEKIND::FLOAT, VALUEKIND::INT, VALUEKIND::VECTOR})
  {
    SCOPED_TRACE(NameOf(kind));
    const TagPluginInfo* plugin = FindTagPlugin(TagTypeOf(kind));
    ASSERT_NE(plugin, nullptr);
    // Only the Float64 class has an icon; every plugin has level 1 and no description name.
    EXPECT_EQ(plugin->info, TAG_VISIBLE | TAG_MULTIPLE);
    EXPECT_EQ(plugin->level, 1);
    EXPECT_TRUE(plugin->descriptionName.empty());
    EXPECT_EQ(plugin->icon != nullptr, kind == VALUEKIND::FLOAT);
    const CustomDataTagClassEntry* entry = FindCustomDataTagClass(redov::Id(ClassIdOf(kind)));
    ASSERT_NE(entry, nullptr);
    // The entry shares the class object held in the registry.
    EXPECT_EQ(entry->dataClass.Get(), ClassObject(ClassIdOf(kind)));
    EXPECT_EQ(*FindCustomDataTagPluginClassId(TagTypeOf(kind)), redov::Id(ClassIdOf(kind)));
  }
  const redov::MeshMapClassInterface* meshMapClass = redov::FindMeshMapClass(redov::Id(FLOAT_MESHMAPCLASS_ID));
  ASSERT_NE(meshMapClass, nullptr);
  // The mesh-map class uses the data type of its class.
  EXPECT_EQ(meshMapClass->GetMapDataType(), ClassObject(testsupport::FLOAT_CLASS_ID)->GetDataType());
}

TEST_F(RegistrationTest, RegisteringTwiceRegistersEveryPluginOnce)
{
  const Int32 plugins = GetTagPluginCount();
  EXPECT_TRUE(RegisterCustomDataTags().IsOk());
  EXPECT_TRUE(
    RegisterCustomDataTag(redov::Id(testsupport::INT_CLASS_ID),
                          redov::StrongRef<redov::CustomDataTagClassInterface>(ClassObject(testsupport::INT_CLASS_ID)))
      .IsOk());
  // A second registration of all classes, or of one, adds no plugins.
  EXPECT_EQ(GetTagPluginCount(), plugins);
  // A null class object is refused.
  EXPECT_TRUE(RegisterCustomDataTag(redov::Id("net.zoradero.test.customdata.none"), nullptr).IsError());
}

TEST_F(RegistrationTest, EntriesThatCannotBeRegisteredAreSkippedWithADiagnostic)
{
  struct Row
  {
    const char* name;
    const char* classId;
    const char* meshMapClassId;
    Bool foreignEntry;
  };
  // A registry entry that is not a custom data class; a class whose last id part matches the
  // Float64 class, which would clash with its mesh-map class id; and a class without a dot whose
  // mesh-map id is already taken.
  const Row rows[] = {
    {"not a custom data class", "net.zoradero.test.customdata.foreign", "net.redov.mesh.meshmapclass..foreignvertex",
     true},
    {"same last part as another class", "net.zoradero.other.float", nullptr, false},
    {"no dot, id taken", "plain", "net.redov.mesh.meshmapclass.plainvertex", false},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    // Takes the mesh-map id that the row without a dot would need; it is released at the end of
    // each pass.
    ForeignMeshMapClass taken("net.redov.mesh.meshmapclass.plainvertex");
    ASSERT_TRUE((row.foreignEntry ? testsupport::RegisterForeignCustomDataEntry(row.classId)
                                  : testsupport::RegisterExtraFloatClass(row.classId, EXTRA_TAG_ID))
                  .IsOk());
    // A null id stands for the Float64 mesh-map class, which must not be replaced.
    const redov::MeshMapClassInterface* before =
      redov::FindMeshMapClass(redov::Id(row.meshMapClassId ? row.meshMapClassId : FLOAT_MESHMAPCLASS_ID));
    testsupport::CaptureDiagnostics diagnostics;
    // Skipping a class still lets the whole registration succeed.
    EXPECT_TRUE(RegisterCustomDataTags().IsOk());
    EXPECT_TRUE(diagnostics.Contains(row.classId));
    EXPECT_EQ(FindTagPlugin(EXTRA_TAG_ID), nullptr);
    EXPECT_EQ(FindCustomDataTagClass(redov::Id(row.classId)), nullptr);
    EXPECT_EQ(redov::FindMeshMapClass(redov::Id(row.meshMapClassId ? row.meshMapClassId : FLOAT_MESHMAPCLASS_ID)),
              before);
    // The other classes stay registered despite the skipped one.
    EXPECT_NE(FindTagPlugin(testsupport::VECTOR_TAG_ID), nullptr);
    testsupport::UnregisterCustomDataEntry(row.classId);
  }
}

TEST_F(RegistrationTest, APluginIdOfAnotherClassIsRefusedBeforeAnythingChanges)
{
  const char* const classId = "net.zoradero.test.customdata.clash";
  ASSERT_TRUE(testsupport::RegisterExtraFloatClass(classId, testsupport::INT_TAG_ID).IsOk());
  // Another class already owns INT_TAG_ID, so the whole registration fails.
  EXPECT_TRUE(RegisterCustomDataTags().IsError());
  EXPECT_EQ(FindCustomDataTagClass(redov::Id(classId)), nullptr);
  EXPECT_EQ(redov::FindMeshMapClass(redov::Id("net.redov.mesh.meshmapclass..clashvertex")), nullptr);
  // The existing mapping of the plugin id is kept.
  EXPECT_EQ(*FindCustomDataTagPluginClassId(testsupport::INT_TAG_ID), redov::Id(testsupport::INT_CLASS_ID));
  testsupport::UnregisterCustomDataEntry(classId);
}

TEST_F(RegistrationTest, AFailedRegistrationUndoesItsStepsSoThatARetryWorks)
{
  const char* const classId = "net.zoradero.test.customdata.extra";
  const char* const meshMapClassId = "net.redov.mesh.meshmapclass..extravertex";
  ASSERT_TRUE(testsupport::RegisterExtraFloatClass(classId, EXTRA_TAG_ID).IsOk());
  const redov::StrongRef<redov::CustomDataTagClassInterface> extra(ClassObject(classId));

  // The host refuses the plugin id: everything done before is undone.
  ASSERT_TRUE(RegisterTagPlugin(EXTRA_TAG_ID, "foreign", 0, &AllocForeignData, String(), nullptr, 0));
  EXPECT_TRUE(RegisterCustomDataTag(redov::Id(classId), extra).IsError());
  ExpectNotRegistered(classId, EXTRA_TAG_ID, meshMapClassId);
  ASSERT_TRUE(RemoveTagPlugin(EXTRA_TAG_ID));

  // Memory runs out at each step in turn.
  Bool registered = false;
  Int failedSteps = 0;
  // Each pass moves the allocation failure one step later, until the registration gets through; at
  // most 99 passes.
  for (Int step = 1; !registered && step < 100; ++step)
  {
    SCOPED_TRACE(step);
    {
      redov::AllocFailureScope failure(step);
      registered = RegisterCustomDataTag(redov::Id(classId), extra).IsOk();
    }
    if (registered)
      break;
    ++failedSteps;
    // After each failure every earlier step must have been undone, so the next try starts clean.
    ExpectNotRegistered(classId, EXTRA_TAG_ID, meshMapClassId);
    EXPECT_EQ(FindTagPlugin(EXTRA_TAG_ID), nullptr);
  }
  EXPECT_TRUE(registered);
  // At least one failing step was hit, so the undo paths were tested.
  EXPECT_GT(failedSteps, 0);
  EXPECT_NE(FindTagPlugin(EXTRA_TAG_ID), nullptr);
  EXPECT_NE(redov::FindMeshMapClass(redov::Id(meshMapClassId)), nullptr);
  FreeCustomDataTagRegistrations();
  testsupport::UnregisterCustomDataEntry(classId);
}

TEST_F(RegistrationTest, UnloadLeavesRegistriesAndReferenceCountsAsBefore)
{
  // Starts from the unloaded state to take the counts.
  FreeCustomDataTagRegistrations();
  const Int32 plugins = GetTagPluginCount();
  const Int references = ClassObject(testsupport::FLOAT_CLASS_ID)->GetReferenceCount();
  // The generic class is the module's declaration: the tag registrations use it and leave it.
  const redov::ObjectClass* genericClass = GetCustomDataMeshMapClass();
  ASSERT_NE(genericClass, nullptr);
  auto expectUnloaded = [&] {
    EXPECT_EQ(GetTagPluginCount(), plugins);
    EXPECT_EQ(FindTagPlugin(testsupport::FLOAT_TAG_ID), nullptr);
    EXPECT_EQ(redov::FindMeshMapClass(redov::Id(FLOAT_MESHMAPCLASS_ID)), nullptr);
    EXPECT_EQ(CheckLibrary(LIBRARY_CUSTOMDATATAG, 1), nullptr);
    EXPECT_EQ(FindDescription(ID_CUSTOMDATATAG_BASEDESCRIPTION), nullptr);
    // The generic class stays registered after unload.
    EXPECT_EQ(redov::FindClass(redov::Id(CUSTOMDATAMESHMAPCLASS_ID)), genericClass);
    EXPECT_EQ(FindCustomDataTagPluginClassId(testsupport::FLOAT_TAG_ID), nullptr);
    EXPECT_EQ(ClassObject(testsupport::FLOAT_CLASS_ID)->GetReferenceCount(), references);
  };
  expectUnloaded();

  ASSERT_TRUE(RegisterCustomDataTagDescription());
  ASSERT_TRUE(RegisterCustomDataTags().IsOk());
  ASSERT_TRUE(InstallCustomDataTagLib());
  // One plugin for each of the three test classes.
  EXPECT_EQ(GetTagPluginCount(), plugins + 3);
  // Registration holds references to the class, and unload must give them back.
  EXPECT_GT(ClassObject(testsupport::FLOAT_CLASS_ID)->GetReferenceCount(), references);
  FreeCustomDataTagRegistrations();
  expectUnloaded();
}

TEST_F(RegistrationTest, StartRegistersOnlyWhenTheHostOffersNoLibraryAndReportsFailures)
{
  // The library is installed (by the fixture): nothing more is registered.
  FreeCustomDataTagRegistrations();
  const Int32 plugins = GetTagPluginCount();
  // With the library installed, start finds it and registers nothing.
  ASSERT_TRUE(InstallCustomDataTagLib());
  EXPECT_TRUE(StartCustomDataTags());
  EXPECT_EQ(GetTagPluginCount(), plugins);
  FreeCustomDataTagRegistrations();

  // Without it: description, tags and library.
  EXPECT_TRUE(StartCustomDataTags());
  // Without the library, start registers the description, three tag plugins and the 27-function
  // table.
  EXPECT_EQ(GetTagPluginCount(), plugins + 3);
  EXPECT_NE(CheckLibrary(LIBRARY_CUSTOMDATATAG, 27), nullptr);
  FreeCustomDataTagRegistrations();

  // A class that cannot be registered: a diagnostic and false, the module goes on.
  ASSERT_TRUE(
    testsupport::RegisterExtraFloatClass("net.zoradero.test.customdata.clash", testsupport::INT_TAG_ID).IsOk());
  testsupport::CaptureDiagnostics diagnostics;
  // A plugin id clash makes start return false with a diagnostic naming the function.
  EXPECT_FALSE(StartCustomDataTags());
  EXPECT_TRUE(diagnostics.Contains("StartCustomDataTags"));
  testsupport::UnregisterCustomDataEntry("net.zoradero.test.customdata.clash");
}

TEST_F(RegistrationTest, GenericMeshMapClassHandsItsWorkToTheClass)
{
  const redov::MeshMapClassInterface* meshMapClass = redov::FindMeshMapClass(redov::Id(FLOAT_MESHMAPCLASS_ID));
  ASSERT_NE(meshMapClass, nullptr);
  // The generic class answers true where the foreign class answers false.
  EXPECT_TRUE(meshMapClass->DisjointVerticesAllowed());
  EXPECT_TRUE(meshMapClass->GetInterpolationAllowedDefault());
  Float64 value = 0.0;
  ASSERT_TRUE(meshMapClass->GetDefaultValue(&value).IsOk());
  EXPECT_EQ(value, testsupport::FLOAT_DEFAULT);
  const Float64 other = 2.5;
  ASSERT_TRUE(meshMapClass->InterpolateLinear(&value, &other, 0.5).IsOk());
  EXPECT_EQ(value, 1.5);
  const Float64 values[2] = {1.0, 3.0};
  const Float64 weights[2] = {0.25, 0.75};
  // 1.0 * 0.25 + 3.0 * 0.75 = 2.5.
  ASSERT_TRUE(meshMapClass->InterpolateInOutline(&value, values, weights, 2).IsOk());
  EXPECT_EQ(value, 2.5);
  ASSERT_TRUE(meshMapClass->Average(&value, values, 2).IsOk());
  EXPECT_EQ(value, 2.5);

  ASSERT_TRUE(testsupport::RegisterForeignCustomDataEntry("net.zoradero.test.customdata.foreign").IsOk());
  redov::ClassObject* foreign = redov::FindRegistryEntry<redov::ClassObject>(
    redov::Id(redov::CUSTOMDATATAGCLASSES_REGISTRY_ID), redov::Id("net.zoradero.test.customdata.foreign"));
  // A registry entry that is not a custom data class gets no mesh-map class.
  EXPECT_TRUE(RegisterCustomDataMeshMapClassEntry(redov::StrongRef<redov::ClassObject>(foreign)).IsError());
  testsupport::UnregisterCustomDataEntry("net.zoradero.test.customdata.foreign");
}

} // namespace
} // namespace customdatatest
