// A stand-in for the host's migrated command that records what the front ends hand it.
#pragma once

#include <optional>
#include <vector>

#include "command_fixture.h"
#include "redov/command/commandclass.h"
#include "redov/command/migratedcommandhelper.h"
#include "tools/zoradero_command_ids.h"
#include "veriri/atomarray.h"
#include "veriri/basecontainer.h"
#include "veriri/modelingcommand.h"
#include "veriri/polygonobject.h"

namespace commandtest
{

// What the migrated command saw of one call.
struct Seen
{
  BaseDocument* document = nullptr;
  BaseContainer* container = nullptr;
  BaseList2D* object = nullptr;
  MODELINGCOMMANDMODE mode = MODELINGCOMMANDMODE::POLYGONSELECTION;
  MODELINGCOMMANDFLAGS flags = MODELINGCOMMANDFLAGS::CREATEUNDO;
  std::vector<BaseList2D*> objects;
  AtomArray* result = nullptr;
  redov::Id conversionClass;
  std::vector<redov::UInt32> selections;
  bool usingToolIds = false;
  redov::Float64 toolOffset = 0.0; // parameter 2004 of the container at the call
};

// Stands in for the host's migrated command: records what it is handed, keeps a reference to the
// command data (as a framework may), moves the first point of each polygon object it is handed by
// +1 in x (so that a restore shows), and answers failWith at call failAtCall (counted from 0; -1:
// every call) when failWith is set.
class RecordingCommand : public redov::CommandClassInterface
{
public:
  redov::COMMANDSTATE GetState(redov::CommandDataInterface*) const override { return redov::COMMANDSTATE::ENABLED; }
  redov::Result<redov::COMMANDRESULT> Execute(redov::CommandDataInterface* data) const override
  {
    kept = redov::CommandDataRef(data);
    Seen seen;
    const auto* legacy = dynamic_cast<const redov::LegacyCommandDataInterface*>(data);
    redov::Result<ModelingCommandArgs*> record = legacy->GetLegacyRecord<ModelingCommandArgs>(0);
    EXPECT_TRUE(record.IsOk());
    if (record.IsOk())
    {
      const ModelingCommandArgs& args = **record;
      seen.document = args.document;
      seen.container = args.container;
      seen.object = args.object;
      seen.mode = args.mode;
      seen.flags = args.flags;
      seen.result = args.result;
      for (redov::Int32 i = 0; args.objects && i < args.objects->GetCount(); ++i)
        seen.objects.push_back(args.objects->GetIndex(i));
      seen.toolOffset = args.container ? args.container->GetFloat(2004) : 0.0;
    }
    seen.conversionClass = Stored<redov::Id>(*data, redov::MIGRATION_CONVERSIONCLASSID_ID);
    const redov::UInt32ArrayRef numbers = Stored<redov::UInt32ArrayRef>(*data, SETTING_POLYGONSELECTIONS);
    if (numbers)
      seen.selections.assign(numbers->begin(), numbers->end());
    seen.usingToolIds = Stored<redov::Bool>(*data, SETTING_USINGTOOLIDS);
    calls.push_back(seen);
    if (failWith && (failAtCall < 0 || redov::Int(calls.size()) == failAtCall + 1))
      return *failWith;
    for (BaseList2D* node : seen.objects)
    {
      auto* object = dynamic_cast<PolygonObject*>(node);
      if (object && object->GetPointCount() > 0)
        object->GetPointW()[0].x += 1.0;
    }
    return redov::COMMANDRESULT::OK;
  }

  mutable std::vector<Seen> calls;
  mutable redov::CommandDataRef kept;
  std::optional<redov::Error> failWith;
  redov::Int failAtCall = -1;
};

// Puts a new recording command in the place of the host's migrated command; null (and a test
// failure) when it cannot.
inline redov::StrongRef<RecordingCommand> InstallRecordingCommand()
{
  redov::Result<redov::StrongRef<RecordingCommand>> made = redov::NewObject<RecordingCommand>();
  redov::Result<redov::Registry&> registry = redov::GetRegistry(redov::Id(redov::COMMAND_CLASS_REGISTRY_ID));
  if (made.IsError() || registry.IsError())
  {
    ADD_FAILURE() << "cannot install the recording command";
    return redov::StrongRef<RecordingCommand>();
  }
  const redov::Id key(redov::MIGRATED_MODELING_COMMAND_ID);
  registry->EraseEntry(key);
  EXPECT_TRUE(registry->InsertEntry(key, redov::StrongRef<redov::RefCounted>(*made)).IsOk());
  return *made;
}

// Removes whatever stands under the migrated command's id.
inline void RemoveMigratedCommand()
{
  if (redov::Registry* registry = redov::FindRegistry(redov::Id(redov::COMMAND_CLASS_REGISTRY_ID)))
    registry->EraseEntry(redov::Id(redov::MIGRATED_MODELING_COMMAND_ID));
}

// True when the command data command kept no longer points at a (gone) record.
inline bool RecordPointerCleared(const RecordingCommand& command)
{
  const auto* legacy = dynamic_cast<const redov::LegacyCommandDataInterface*>(command.kept.Get());
  return !legacy || legacy->GetLegacyData(0).IsError();
}

// The command framework and the module's classes initialised, and the recording command in place of
// the host's migrated command, around each test.
class RecordingCommandTest : public CommandTest
{
public:
  void SetUp() override
  {
    CommandTest::SetUp();
    command = InstallRecordingCommand();
    ASSERT_TRUE(command);
  }
  void TearDown() override
  {
    RemoveMigratedCommand();
    AtomArray::SetAllocFails(false);
    CommandTest::TearDown();
  }

  redov::StrongRef<RecordingCommand> command;
};

} // namespace commandtest
