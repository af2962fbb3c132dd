// The command conversion: migration settings, the context mode and flags, the six thickening
// settings from the tool's or the generator's parameter ids, and the record errors.
#include <vector>

#include "command_fixture.h"
#include "redov/command/modelingcontextids.h"
#include "support/host/hostfixtures.h"
#include "tools/zoradero_command_conversion.h"
#include "tools/zoradero_command_ids.h"

using namespace redov;
using namespace commandtest;
using testsupport::HostPtr;

namespace
{
// A legacy request as the front ends make it: a document, a parameter container and an object
// array in a record held at index 0 of legacy command data (the slot is cleared at the end).
struct LegacyRequest
{
  // Members are built in declaration order, so every member the record points at exists before the
  // constructor hands the record's address to slot 0.
  HostPtr<BaseDocument> document = testsupport::MakeDocument();
  BaseContainer container;
  // The array is allocated here and freed in the destructor; the record only points at it.
  AtomArray* objects = AtomArray::Alloc();
  ModelingCommandArgs record;
  LegacyCommandDataRef data = NewLegacyData();

  LegacyRequest()
  {
    // The record points at the request's own members, so the request must outlive every use of the
    // data's slot.
    record.document = document.get();
    record.container = &container;
    record.objects = objects;
    // The modeling legacy data has a single slot, 0, and ConvertInput reads the record from it.
    EXPECT_TRUE(data->SetLegacyData(&record, 0).IsOk());
  }
  ~LegacyRequest()
  {
    // Clearing slot 0 means the data holds no pointer to the record once the request is gone. The
    // result is discarded because a row may already have cleared the slot.
    static_cast<void>(data->SetLegacyData(nullptr, 0));
    AtomArray::Free(objects);
  }
};

// These are the ids the conversion writes before it reads the parameter container.
// RecordErrorsNameTheFaultAndStopTheWrites expects them to be present exactly when the record
// could be read.
const char* const kMigrationIds[] = {MIGRATION_AFFECTPOLYGONOBJ_ID,  MIGRATION_AFFECTSPLINEOBJ_ID,
                                     MIGRATION_AFFECTDEFORMEROBJ_ID, MIGRATION_SELECTIONHANDLING_ID,
                                     MIGRATION_CONVERTFLAGS_ID,      MODELING_CONTEXT_MODE_ID,
                                     MODELING_CONTEXT_FLAGS_ID};

class CommandConversion : public CommandTest
{
protected:
  ZoraderoCommandConversion conversion;
};
} // namespace

TEST_F(CommandConversion, MigrationSettingsOfThePolygonThickening)
{
  LegacyRequest request;
  // A default record with an empty container is enough for ConvertInput to write every migration
  // and context value checked below.
  ASSERT_TRUE(conversion.ConvertInput(request.data.Get()).IsOk());
  EXPECT_TRUE(Stored<Bool>(*request.data, MIGRATION_AFFECTPOLYGONOBJ_ID));
  EXPECT_FALSE(Stored<Bool>(*request.data, MIGRATION_AFFECTSPLINEOBJ_ID));
  EXPECT_FALSE(Stored<Bool>(*request.data, MIGRATION_AFFECTDEFORMEROBJ_ID));
  EXPECT_EQ(Stored<UInt32>(*request.data, MIGRATION_SELECTIONHANDLING_ID), 0u);
  EXPECT_EQ(Stored<Int64>(*request.data, MIGRATION_CONVERTFLAGS_ID), 65503);
  EXPECT_EQ(Stored<UInt32>(*request.data, MODELING_CONTEXT_MODE_ID), 1u);
  EXPECT_EQ(Stored<UInt32>(*request.data, MODELING_CONTEXT_FLAGS_ID), 4u);
}

TEST_F(CommandConversion, AffectFlagsAndConvertFlagsAreWrittenAsGiven)
{
  struct Row
  {
    UInt32 affect;
    Int32 convertFlags;
    SELECTIONHANDLING handling;
  };
  // The three low bits of affect map one to one onto the polygon, spline and deformer flags: 7
  // sets all three, 6 sets spline and deformer, and 0 sets none.
  const Row rows[] = {{0, 0, SELECTIONHANDLING::SELECTALL_IFEMPTY},
                      {7, -1, SELECTIONHANDLING::SELECTION_NOTREQUIRED},
                      {6, 0x10000, SELECTIONHANDLING::SELECTALL_ALWAYS}};
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.affect);
    LegacyRequest request;
    ASSERT_TRUE(
      SetMigrationSettings(request.data.Get(), AFFECTFLAGS(row.affect), row.convertFlags, row.handling).IsOk());
    EXPECT_EQ(Stored<Bool>(*request.data, MIGRATION_AFFECTPOLYGONOBJ_ID), (row.affect & 1) != 0);
    EXPECT_EQ(Stored<Bool>(*request.data, MIGRATION_AFFECTSPLINEOBJ_ID), (row.affect & 2) != 0);
    EXPECT_EQ(Stored<Bool>(*request.data, MIGRATION_AFFECTDEFORMEROBJ_ID), (row.affect & 4) != 0);
    EXPECT_EQ(Stored<UInt32>(*request.data, MIGRATION_SELECTIONHANDLING_ID), UInt32(row.handling));
    // Convert flags are widened from Int32 to Int64 with the sign kept, so -1 reads back as -1 and
    // 0x10000 as 65536.
    EXPECT_EQ(Stored<Int64>(*request.data, MIGRATION_CONVERTFLAGS_ID), Int64(row.convertFlags));
  }
}

TEST_F(CommandConversion, ModeAndFlagsGiveTheContext)
{
  struct Row
  {
    Int32 mode;
    Int32 flags;
    UInt32 contextMode;
    UInt32 contextFlags;
  };
  // The mode maps 0 to 1, 1 to 2, 2 to 8 and 3 to 4, and any other value, such as 4 or -1, gives
  // 1. Only bit 0 of flags counts: flags 1, 3 and 5 give 5, while 0 and 2 give 4.
  const Row rows[] = {{0, 0, 1, 4}, {1, 0, 2, 4},  {2, 1, 8, 5}, {3, 0, 4, 4},
                      {4, 1, 1, 5}, {-1, 3, 1, 5}, {0, 2, 1, 4}, {2, 5, 8, 5}};
  for (const Row& row : rows)
  {
    SCOPED_TRACE("mode " + std::to_string(row.mode) + " flags " + std::to_string(row.flags));
    LegacyRequest request;
    request.record.mode = MODELINGCOMMANDMODE(row.mode);
    request.record.flags = MODELINGCOMMANDFLAGS(row.flags);
    ASSERT_TRUE(conversion.ConvertInput(request.data.Get()).IsOk());
    EXPECT_EQ(Stored<UInt32>(*request.data, MODELING_CONTEXT_MODE_ID), row.contextMode);
    EXPECT_EQ(Stored<UInt32>(*request.data, MODELING_CONTEXT_FLAGS_ID), row.contextFlags);
  }
}

TEST_F(CommandConversion, ToolOrGeneratorIdsFillTheSixSettings)
{
  struct Row
  {
    const char* name;
    Data usingToolIds;
    bool tool;
  };
  const Row rows[] = {{"tool ids", Data(true), true},
                      {"generator ids", Data(false), false},
                      {"nothing said: generator ids", Data(), false},
                      {"a value of another type: generator ids", Data(1.0), false}};
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    LegacyRequest request;
    // Tool: 10.0 and flags true, false, true, false, true; generator: 99.0 and the opposites.
    ASSERT_TRUE(request.container.SetFloat(2004, 10.0).IsOk());
    ASSERT_TRUE(request.container.SetFloat(2100, 99.0).IsOk());
    // Element k of each array is the id of the same setting as flagIds[k] below. The tool's value
    // is true on even k and the generator's on odd k.
    const Int32 toolFlags[] = {2009, 2008, 2001, 2003, 2002};
    const Int32 generatorFlags[] = {2103, 2101, 2102, 2105, 2104};
    for (int k = 0; k < 5; ++k)
    {
      ASSERT_TRUE(request.container.SetBool(toolFlags[k], k % 2 == 0).IsOk());
      ASSERT_TRUE(request.container.SetBool(generatorFlags[k], k % 2 != 0).IsOk());
    }
    // The empty-Data row stores nothing, so it tests the default of the switch. A Float64 under
    // the switch must count as absence, and both give generator ids.
    if (!row.usingToolIds.IsEmpty())
      Store(*request.data, SETTING_USINGTOOLIDS, row.usingToolIds);
    ASSERT_TRUE(conversion.ConvertInput(request.data.Get()).IsOk());
    // The offset comes from 2004 for the tool and from 2100 for the generator.
    EXPECT_EQ(Stored<Float64>(*request.data, SETTING_OFFSETLENGTH), row.tool ? 10.0 : 99.0);
    const char* const flagIds[] = {SETTING_KEEPSOURCE, SETTING_CREATEOFFSETPOLY, SETTING_CREATECAPS,
                                   SETTING_FORCEPARALLELBORDERS, SETTING_PARALLELEXTRUDE};
    for (int k = 0; k < 5; ++k)
      EXPECT_EQ(Stored<Bool>(*request.data, flagIds[k]), row.tool == (k % 2 == 0)) << flagIds[k];
  }
}

TEST_F(CommandConversion, EmptyContainerGivesZeroOffsetAndNoFlags)
{
  LegacyRequest request;
  ASSERT_TRUE(conversion.ConvertInput(request.data.Get()).IsOk());
  // Absent parameters read as zero and false rather than as errors. Every non-offset row of
  // THICKEN_SETTING_ROWS must then hold false.
  EXPECT_EQ(Stored<Float64>(*request.data, SETTING_OFFSETLENGTH), 0.0);
  for (const ThickenSettingRow& row : THICKEN_SETTING_ROWS)
  {
    if (!row.isOffset)
    {
      EXPECT_FALSE(Stored<Bool>(*request.data, row.settingId)) << row.settingId;
    }
  }
}

TEST_F(CommandConversion, RecordErrorsNameTheFaultAndStopTheWrites)
{
  struct Row
  {
    const char* name;
    std::function<void(LegacyRequest&)> spoil;
    bool nullData;
    ERROR_TYPE type;
    const char* message;
    bool migrationWritten;
  };
  // Null data and an empty slot stop the conversion before any write. A missing document,
  // container or object array is found only after the migration and context values are written.
  // The last row shows that the document is checked before the container.
  const Row rows[] = {
    {"null data", nullptr, true, ERROR_TYPE::NULLPTR, nullptr, false},
    {"empty slot", [](LegacyRequest& r) { ASSERT_TRUE(r.data->SetLegacyData(nullptr, 0).IsOk()); }, false,
     ERROR_TYPE::ILLEGAL_STATE, "legacy data ss nullptr", false},
    {"no document", [](LegacyRequest& r) { r.record.document = nullptr; }, false, ERROR_TYPE::ILLEGAL_ARGUMENT,
     "Zoradero: invalid BaseDocument argument", true},
    {"no container", [](LegacyRequest& r) { r.record.container = nullptr; }, false, ERROR_TYPE::ILLEGAL_ARGUMENT,
     "Zoradero: invalid BaseContainer argument", true},
    {"no object array", [](LegacyRequest& r) { r.record.objects = nullptr; }, false, ERROR_TYPE::ILLEGAL_ARGUMENT,
     "Zoradero: invalid AtomArray argument", true},
    {"no document and no container",
     [](LegacyRequest& r) {
       r.record.document = nullptr;
       r.record.container = nullptr;
     },
     false, ERROR_TYPE::ILLEGAL_ARGUMENT, "Zoradero: invalid BaseDocument argument", true},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    LegacyRequest request;
    if (row.spoil)
      row.spoil(request);
    // The null-data row never passes request.data, so all of its ids must remain absent.
    const Result<void> result = conversion.ConvertInput(row.nullData ? nullptr : request.data.Get());
    ASSERT_TRUE(result.IsError());
    EXPECT_EQ(result.GetError().GetType(), row.type);
    if (row.message)
    {
      EXPECT_EQ(result.GetError().GetMessage(), row.message);
    }
    for (const char* id : kMigrationIds)
      EXPECT_EQ(IsAbsent(*request.data, id), !row.migrationWritten) << id;
    // No thickening setting is written in any error row, so every record check comes before the
    // container is read.
    for (const ThickenSettingRow& setting : THICKEN_SETTING_ROWS)
      EXPECT_TRUE(IsAbsent(*request.data, setting.settingId)) << setting.settingId;
  }
}

TEST_F(CommandConversion, DataWithoutRecordSlotsIsAnInvalidIndex)
{
  const CommandDataRef plain = NewCommandData();
  // Plain command data has no slot 0, so reading the record fails with the index error and nothing
  // is written.
  const Result<void> result = conversion.ConvertInput(plain.Get());
  ASSERT_TRUE(result.IsError());
  EXPECT_EQ(result.GetError().GetType(), ERROR_TYPE::ILLEGAL_ARGUMENT);
  EXPECT_EQ(result.GetError().GetMessage(), "Invalid legacy data index");
  EXPECT_EQ(IsAbsent(*plain, MIGRATION_AFFECTPOLYGONOBJ_ID), true);
}

TEST_F(CommandConversion, FixedAnswers)
{
  LegacyRequest request;
  // Two rounds show that the answers do not change with repeated calls. Custom actions succeed,
  // output conversion reports that it is not implemented, and both ids are fixed.
  for (int call = 0; call < 2; ++call)
  {
    EXPECT_TRUE(conversion.ExecuteCustomActions(request.data.Get()).IsOk());
    const Result<void> output = conversion.ConvertOutput(request.data.Get());
    ASSERT_TRUE(output.IsError());
    EXPECT_EQ(output.GetError().GetType(), ERROR_TYPE::FUNCTION_NOT_IMPLEMENTED);
    EXPECT_EQ(conversion.GetLegacyCommandId(), 1000005);
    EXPECT_TRUE(conversion.GetCommandId() == Id(ZORADERO_COMMAND_ID));
  }
}
