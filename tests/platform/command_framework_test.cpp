// The command framework: typed data, data dictionaries, legacy command data, attribute
// declarations, description defaults, command execution and the migrated-command helper.
#include <gtest/gtest.h>

#include <vector>

#include "redov/command/attribute.h"
#include "redov/command/commandexecution.h"
#include "redov/command/datadescription.h"
#include "redov/command/legacycommanddata.h"
#include "redov/command/migratedcommandhelper.h"
#include "redov/core/moduleinit.h"

using namespace redov;

namespace
{
// A shared array of the given values; asserts on failure.
template <typename T>
StrongRef<const DataArray<T>> ArrayOf(std::vector<T> values)
{
  // The values are copied into a new shared array whose count is the vector size; on failure the
  // test is marked failed and a null reference is returned, which a row then stores as empty data.
  Result<StrongRef<const DataArray<T>>> array = NewDataArray(values.data(), Int(values.size()));
  EXPECT_TRUE(array.IsOk());
  return array.IsOk() ? array.GetValue() : nullptr;
}

// Whether data holds a T and reads back as one, and refuses every other type.
template <typename T>
void ExpectOnlyType(const Data& data, DATA_TYPE type)
{
  // Is<T> and Get<T> must both agree with GetType, so an empty value answers false for every T and
  // a value of one type is refused as every other type.
  EXPECT_EQ(data.Is<T>(), data.GetType() == type);
  EXPECT_EQ(data.Get<T>().IsOk(), data.GetType() == type);
  if (data.GetType() != type)
  {
    // A refused read must fail with ILLEGAL_ARGUMENT specifically, not with just any error.
    EXPECT_TRUE(data.Get<T>().GetError().Is(ERROR_TYPE::ILLEGAL_ARGUMENT));
  }
}

TEST(CommandData, ValuesKeepTheirTypeAndAreNeverConverted)
{
  // The mesh object is created before the table so that its reference count can be checked once
  // the mesh array row holds it.
  const MeshObjectRef mesh = MeshObjectRef::Create().GetValue();
  // Each row pairs a value with the type it must report; the empty int64 array still reports
  // INT64_ARRAY, while a null UInt32ArrayRef becomes empty data of type NONE.
  const struct
  {
    const char* name;
    Data data;
    DATA_TYPE type;
  } rows[] = {
    {"empty", Data(), DATA_TYPE::NONE},
    {"bool", Data(true), DATA_TYPE::BOOL},
    {"int32", Data(Int32(1)), DATA_TYPE::INT32},
    {"uint32", Data(UInt32(1)), DATA_TYPE::UINT32},
    {"int64", Data(Int64(1)), DATA_TYPE::INT64},
    {"float64", Data(1.0), DATA_TYPE::FLOAT64},
    {"id", Data(Id("net.zoradero.test")), DATA_TYPE::ID},
    {"int32 array", Data(ArrayOf<Int32>({1, -1})), DATA_TYPE::INT32_ARRAY},
    {"uint32 array", Data(ArrayOf<UInt32>({1, 0xFFFFFFFFu})), DATA_TYPE::UINT32_ARRAY},
    {"int64 array", Data(ArrayOf<Int64>({})), DATA_TYPE::INT64_ARRAY},
    {"mesh array", Data(ArrayOf<MeshObjectRef>({mesh, MeshObjectRef()})), DATA_TYPE::MESHOBJECT_ARRAY},
    {"null array", Data(UInt32ArrayRef()), DATA_TYPE::NONE},
  };
  // Only eight types are probed per row, so the int32 and int64 array rows are checked here only
  // through GetType and equality.
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.data.GetType(), row.type);
    EXPECT_EQ(row.data.IsEmpty(), row.type == DATA_TYPE::NONE);
    ExpectOnlyType<Bool>(row.data, DATA_TYPE::BOOL);
    ExpectOnlyType<Int32>(row.data, DATA_TYPE::INT32);
    ExpectOnlyType<UInt32>(row.data, DATA_TYPE::UINT32);
    ExpectOnlyType<Int64>(row.data, DATA_TYPE::INT64);
    ExpectOnlyType<Float64>(row.data, DATA_TYPE::FLOAT64);
    ExpectOnlyType<Id>(row.data, DATA_TYPE::ID);
    ExpectOnlyType<UInt32ArrayRef>(row.data, DATA_TYPE::UINT32_ARRAY);
    ExpectOnlyType<MeshObjectArrayRef>(row.data, DATA_TYPE::MESHOBJECT_ARRAY);
    // A copy is equal; a value of any other row is not (same number, other type included).
    const Data copy = row.data;
    EXPECT_TRUE(copy == row.data);
    // Equality holds exactly when the types match, so the empty row and the null array row, both
    // NONE, compare equal, while int32 1 and uint32 1 do not.
    for (const auto& other : rows)
      EXPECT_EQ(other.data == row.data, other.type == row.type) << other.name;
  }
  // The mesh array holds its own reference: the local ref, the array's, no more.
  EXPECT_EQ(mesh.GetReferenceCount(), 2);
  // Index 10 is the mesh array row, so reordering the table changes this lookup; the count of 2
  // includes the null MeshObjectRef entry.
  EXPECT_EQ(rows[10].data.Get<MeshObjectArrayRef>().GetValue()->GetCount(), 2);
}

// The command framework's init record, run for one test and freed after it.
class CommandFrameworkTest : public testing::Test
{
protected:
  // Every fixture test starts with the module initialised and ends with it freed; a failed init
  // aborts the test before its body runs.
  void SetUp() override { ASSERT_TRUE(InitModule(COMMAND_FRAMEWORK_ID).IsOk()); }
  void TearDown() override { FreeModule(COMMAND_FRAMEWORK_ID); }
};

TEST_F(CommandFrameworkTest, DictionariesStoreReplaceAndEraseByKey)
{
  // The plain command data class and the legacy modeling class are both driven through the same
  // dictionary interface and must behave the same.
  for (const char* classId : {COMMANDDATA_CLASS_ID, LEGACYCOMMANDDATA_MODELING_CLASS_ID})
  {
    SCOPED_TRACE(classId);
    Result<CommandDataRef> data = CreateCommandData(Id(classId));
    ASSERT_TRUE(data.IsOk());
    EXPECT_EQ(data.GetValue()->GetClassId(), Id(classId));
    DataDictionaryObjectInterface& dictionary = *data.GetValue();
    const Id key("net.zoradero.test.key");
    // A key that was never set is refused with ILLEGAL_ARGUMENT.
    EXPECT_TRUE(dictionary.GetData(key).GetError().Is(ERROR_TYPE::ILLEGAL_ARGUMENT));
    ASSERT_TRUE(dictionary.SetData(key, Data(2.5)).IsOk());
    EXPECT_TRUE(dictionary.GetData(key).GetValue() == Data(2.5));
    // Setting an existing key replaces its value, even with a value of another type.
    ASSERT_TRUE(dictionary.SetData(key, Data(false)).IsOk());
    EXPECT_TRUE(dictionary.GetData(key).GetValue() == Data(false));
    // Storing empty data removes the key, so the next read fails as if it had never been set.
    ASSERT_TRUE(dictionary.SetData(key, Data()).IsOk());
    EXPECT_TRUE(dictionary.GetData(key).IsError());
  }
}

TEST_F(CommandFrameworkTest, DataOfAnUnknownClassOrTheWrongKindIsRefused)
{
  // An unregistered class id fails with NULLPTR, while a known class that is not legacy data fails
  // with ILLEGAL_STATE.
  EXPECT_TRUE(CreateCommandData(Id("net.zoradero.test.noclass")).GetError().Is(ERROR_TYPE::NULLPTR));
  EXPECT_TRUE(CreateLegacyCommandData(Id(COMMANDDATA_CLASS_ID)).GetError().Is(ERROR_TYPE::ILLEGAL_STATE));
  FreeModule(COMMAND_FRAMEWORK_ID);
  // Once the module is freed, even the legacy class is no longer found and fails like an unknown
  // class.
  EXPECT_TRUE(CreateLegacyCommandData(Id(LEGACYCOMMANDDATA_MODELING_CLASS_ID)).GetError().Is(ERROR_TYPE::NULLPTR));
  // Initialising again keeps this test paired with the fixture's TearDown, which frees the module.
  ASSERT_TRUE(InitModule(COMMAND_FRAMEWORK_ID).IsOk());
}

TEST_F(CommandFrameworkTest, LegacyDataHasOneSlotThatHoldsARecordPointer)
{
  Result<LegacyCommandDataRef> created = CreateLegacyCommandData(Id(LEGACYCOMMANDDATA_MODELING_CLASS_ID));
  ASSERT_TRUE(created.IsOk());
  LegacyCommandDataInterface& data = *created.GetValue();
  // The modeling class has a single slot, so only index 0 is valid.
  EXPECT_EQ(data.GetLegacyDataCount(), 1);
  Int32 record = 7;
  const struct
  {
    const char* name;
    Int index;
    void* stored;
    ERROR_TYPE setError;
    ERROR_TYPE getError;
    const char* message;
  } rows[] = {
    {"empty slot", 0, nullptr, ERROR_TYPE::UNKNOWN, ERROR_TYPE::ILLEGAL_STATE, "legacy data ss nullptr"},
    {"record", 0, &record, ERROR_TYPE::UNKNOWN, ERROR_TYPE::UNKNOWN, ""},
    {"index 1", 1, &record, ERROR_TYPE::ILLEGAL_ARGUMENT, ERROR_TYPE::ILLEGAL_ARGUMENT, "Invalid legacy data index"},
    {"index -1", -1, &record, ERROR_TYPE::ILLEGAL_ARGUMENT, ERROR_TYPE::ILLEGAL_ARGUMENT, "Invalid legacy data index"},
  };
  // The rows run in order on one slot: the first reads it before anything is stored, the second
  // stores the record, and the out-of-range rows leave it untouched.
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    const Result<void> set = data.SetLegacyData(row.stored, row.index);
    // ERROR_TYPE::UNKNOWN marks a row where no error is expected.
    EXPECT_EQ(set.IsError(), row.setError != ERROR_TYPE::UNKNOWN);
    // The slot's pointer is read back typed as Int32*; record lives on the stack for the whole
    // test, so dereferencing it is valid.
    const Result<Int32*> got = data.GetLegacyRecord<Int32>(row.index);
    if (row.getError == ERROR_TYPE::UNKNOWN)
    {
      ASSERT_TRUE(got.IsOk());
      EXPECT_EQ(*got.GetValue(), 7);
      continue;
    }
    ASSERT_TRUE(got.IsError());
    EXPECT_TRUE(got.GetError().Is(row.getError));
    EXPECT_EQ(got.GetError().GetMessage(), row.message);
  }
  // Clearing the slot leaves no pointer behind.
  ASSERT_TRUE(data.SetLegacyData(nullptr, 0).IsOk());
  // The untyped read reports a cleared slot with the same ILLEGAL_STATE as the typed read.
  EXPECT_TRUE(data.GetLegacyData(0).GetError().Is(ERROR_TYPE::ILLEGAL_STATE));
}

// Attributes declared at load, as a module declares its settings.
AttributeDeclaration g_lengthAttribute("net.zoradero.test.module", "net.zoradero.test.length", DATA_TYPE::FLOAT64,
                                       Data(25.0));
// These globals are constructed before any test runs; the list attribute declares no default, and
// both share one module id, which the count below relies on.
AttributeDeclaration g_listAttribute("net.zoradero.test.module", "net.zoradero.test.list", DATA_TYPE::UINT32_ARRAY);

TEST(CommandAttributes, DeclarationsCarryTypeAndTypedDefault)
{
  // The lookup goes by attribute id alone, and an undeclared id yields nullptr.
  const AttributeDeclaration* length = FindAttributeDeclaration(Id("net.zoradero.test.length"));
  ASSERT_NE(length, nullptr);
  EXPECT_EQ(length->GetType(), DATA_TYPE::FLOAT64);
  EXPECT_TRUE(length->GetDeclaredDefault() == Data(25.0));
  const AttributeDeclaration* list = FindAttributeDeclaration(Id("net.zoradero.test.list"));
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->GetDeclaredDefault().IsEmpty());
  EXPECT_EQ(FindAttributeDeclaration(Id("net.zoradero.test.none")), nullptr);
  EXPECT_EQ(GetAttributeDeclarationCount("net.zoradero.test.module"), 2);
}

TEST(CommandDescriptions, DataDefaultIsFoundOnlyWhereDescribed)
{
  // This test runs without the fixture, so the module is not initialised here.
  const Id attribute("net.zoradero.test.described");
  const Id data(DESCRIPTION_CATEGORY_DATA);
  EXPECT_TRUE(GetDataDescriptionDefault(attribute).GetError().Is(ERROR_TYPE::ILLEGAL_ARGUMENT));
  // An entry under some other key in the data category does not provide a default.
  ASSERT_TRUE(SetDescriptionEntry(data, attribute, Id("net.zoradero.test.other"), Data(1.0)).IsOk());
  EXPECT_TRUE(GetDataDescriptionDefault(attribute).GetError().Is(ERROR_TYPE::ILLEGAL_ARGUMENT)) << "no default entry";
  ASSERT_TRUE(SetDescriptionEntry(data, attribute, Id(DESCRIPTION_DATA_DEFAULTVALUE), Data(true)).IsOk());
  EXPECT_TRUE(GetDataDescriptionDefault(attribute).GetValue() == Data(true));
  // The same attribute and key looked up in another category is not found.
  EXPECT_TRUE(GetDescriptionEntry(Id("other"), attribute, Id(DESCRIPTION_DATA_DEFAULTVALUE)).IsError())
    << "another category";
  // Erasing the attribute's data description removes its default along with its other entries.
  EXPECT_TRUE(EraseDescription(data, attribute));
  EXPECT_TRUE(GetDataDescriptionDefault(attribute).IsError());
}

// A command that answers what its test sets and remembers what it was given.
class FakeCommand : public CommandClassInterface
{
public:
  // Both answers come from fields the test sets before each invocation.
  COMMANDSTATE GetState(CommandDataInterface*) const override { return state; }
  Result<COMMANDRESULT> Execute(CommandDataInterface* data) const override
  {
    // The reference count of the data seen during execution is recorded; null data is recorded as
    // 0.
    seenReferences = data ? data->GetReferenceCount() : 0;
    return result;
  }
  COMMANDSTATE state = COMMANDSTATE::ENABLED;
  Result<COMMANDRESULT> result = COMMANDRESULT::OK;
  // This is mutable because Execute is const.
  mutable Int seenReferences = 0;
};

TEST_F(CommandFrameworkTest, InvokeRunsTheRegisteredCommandHoldingItsData)
{
  const Id commandId("net.zoradero.test.command");
  Registry& commands = GetRegistry(Id(COMMAND_CLASS_REGISTRY_ID)).GetValue();
  StrongRef<FakeCommand> command = NewObject<FakeCommand>().GetValue();
  // Once the command is inserted into the command class registry, FindCommandClass resolves the id
  // to this same object.
  ASSERT_TRUE(commands.InsertEntry(commandId, command).IsOk());
  EXPECT_EQ(FindCommandClass(commandId), command.Get());
  // The data starts with one reference, which is checked again after all invocations.
  const CommandDataRef data = CreateCommandData(Id(COMMANDDATA_CLASS_ID)).GetValue();
  const struct
  {
    const char* name;
    const char* id;
    COMMANDSTATE state;
    // An error result such as the failing row's NullptrError must come back from Invoke unchanged.
    Result<COMMANDRESULT> result;
    ERROR_TYPE error;
  } rows[] = {
    {"ok", "net.zoradero.test.command", COMMANDSTATE::ENABLED, COMMANDRESULT::OK, ERROR_TYPE::UNKNOWN},
    {"break", "net.zoradero.test.command", COMMANDSTATE::ENABLED, COMMANDRESULT::BREAK, ERROR_TYPE::UNKNOWN},
    {"failing", "net.zoradero.test.command", COMMANDSTATE::ENABLED, NullptrError("x"), ERROR_TYPE::NULLPTR},
    {"disabled", "net.zoradero.test.command", COMMANDSTATE::DISABLED, COMMANDRESULT::OK, ERROR_TYPE::ILLEGAL_STATE},
    {"unknown", "net.zoradero.test.nocommand", COMMANDSTATE::ENABLED, COMMANDRESULT::OK, ERROR_TYPE::ILLEGAL_ARGUMENT},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    command->state = row.state;
    command->result = row.result;
    // This is reset so that a count left over from an earlier row cannot satisfy the check below.
    command->seenReferences = 0;
    const Result<COMMANDRESULT> invoked = CommandExecution::Invoke(Id(row.id), data);
    if (row.error != ERROR_TYPE::UNKNOWN)
    {
      EXPECT_TRUE(invoked.GetError().Is(row.error));
      continue;
    }
    ASSERT_TRUE(invoked.IsOk());
    EXPECT_EQ(invoked.GetValue(), row.result.GetValue());
    // A count of 2 during Execute means Invoke holds its own reference to the data while the
    // command runs.
    EXPECT_EQ(command->seenReferences, 2) << "the caller's reference and the invocation's own";
  }
  // After every invocation, including the failing ones, Invoke has released its reference.
  EXPECT_EQ(data->GetReferenceCount(), 1);
  // The command is removed so that the registry no longer refers to this test's object.
  commands.EraseEntry(commandId);
}

// A conversion class serving one legacy command id.
class FakeConversion : public CommandConversionClassInterface
{
public:
  explicit FakeConversion(Int32 legacyId) : _legacyId(legacyId) {}
  Result<void> ConvertInput(CommandDataInterface*) const override { return OK; }
  Result<void> ExecuteCustomActions(CommandDataInterface*) const override { return OK; }
  // This conversion step fails, but the helper test below never calls it.
  Result<void> ConvertOutput(CommandDataInterface*) const override { return FunctionNotImplementedError(""); }
  Int32 GetLegacyCommandId() const override { return _legacyId; }
  // Every instance reports the same command id, so telling classes apart must go by the legacy id.
  Id GetCommandId() const override { return Id("net.zoradero.test.command"); }

private:
  Int32 _legacyId;
};

TEST(MigratedCommandHelper, FindsTheRegisteredClassServingALegacyId)
{
  Registry& conversions = GetRegistry(Id(COMMAND_CONVERSION_CLASS_REGISTRY_ID)).GetValue();
  // Two classes serve legacy ids 41 and 42 under different registry keys.
  ASSERT_TRUE(conversions.InsertEntry(Id("net.zoradero.test.first"), NewObject<FakeConversion>(41).GetValue()).IsOk());
  ASSERT_TRUE(conversions.InsertEntry(Id("net.zoradero.test.second"), NewObject<FakeConversion>(42).GetValue()).IsOk());
  const struct
  {
    Int32 legacyId;
    const char* classId;
  } rows[] = {{41, "net.zoradero.test.first"}, {42, "net.zoradero.test.second"}, {43, nullptr}};
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.legacyId);
    // The result is the registry key of the class whose legacy id matches; an id that no class
    // serves, such as 43, fails with ILLEGAL_ARGUMENT.
    const Result<Id> found = MigratedCommandHelper::GetCommandConversionId(row.legacyId);
    if (!row.classId)
    {
      EXPECT_TRUE(found.GetError().Is(ERROR_TYPE::ILLEGAL_ARGUMENT));
      continue;
    }
    ASSERT_TRUE(found.IsOk());
    EXPECT_EQ(found.GetValue(), Id(row.classId));
    // The returned key must itself resolve to a registered conversion class.
    EXPECT_NE(FindCommandConversionClass(found.GetValue()), nullptr);
  }
  conversions.EraseEntry(Id("net.zoradero.test.first"));
  // Lookups reflect the registry's current content, so a class erased a moment ago no longer
  // resolves.
  EXPECT_TRUE(MigratedCommandHelper::GetCommandConversionId(41).IsError()) << "only registered classes resolve";
  conversions.EraseEntry(Id("net.zoradero.test.second"));
}

} // namespace
