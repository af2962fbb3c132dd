// Tool plugins' data: the callbacks through which the host runs a modeling tool (whether it is
// enabled, its parameter defaults, applying it as a modeling command, mouse input in a viewport)
// and the record a modeling command hands to it.
#pragma once

#include "veriri/types.h"

class AtomArray;
class BaseContainer;
class BaseDocument;
class BaseDraw;
class EditorWindow;

// Answer of ToolData::GetState: the tool can be used in the document.
inline constexpr Int32 CMD_ENABLED = 0x40000000;
// The parameter every tool's defaults hold; the base InitDefaults writes Int32 1 under it.
inline constexpr Int32 TOOL_BASE_PARAMETER = 705;
// Bit of ModelingCommandData::flags: the command adds undo entries.
inline constexpr Int32 MODELINGCOMMANDFLAGS_CREATEUNDO = 1;

// What a modeling command works on: the document, the tool's parameter container, the objects
// (owned by the caller) and the command flags.
struct ModelingCommandData
{
  BaseDocument* doc = nullptr;
  BaseContainer* bc = nullptr;
  AtomArray* arr = nullptr;
  Int32 flags = 0;
};

// Base of every plugin instance the host keeps for the plugin's whole registration.
class BaseData
{
public:
  BaseData() = default;
  virtual ~BaseData() = default;
  BaseData(const BaseData&) = delete;
  BaseData& operator=(const BaseData&) = delete;
};

// Callbacks of a modeling tool. The host owns the one instance a module registers (made with
// HostNew, destroyed with HostDelete) and calls it on its own thread. The defaults below do
// nothing and answer false, so a tool overrides only what it offers.
class ToolData : public BaseData
{
public:
  // Mouse input in the view bd of window win (msg: the input event, with INPUT_X and INPUT_Y) on
  // document doc with the tool's parameters data; true when the tool handled it. Base: false.
  virtual Bool HandleViewportDrag(BaseDocument* doc, BaseContainer& data, BaseDraw* bd, EditorWindow* win,
                                  const BaseContainer& msg);
  // Applies the tool once as a modeling command on data's objects; true on success. Base: false.
  virtual Bool ApplyCommand(ModelingCommandData& data);
  // The name of the tool's description and help page. Base: empty.
  virtual String GetHelpSymbol() const;
  // CMD_ENABLED when the tool can be used in doc, else 0. Base: CMD_ENABLED.
  virtual Int32 GetState(BaseDocument* doc);
  // Writes the tool's parameter defaults into data; the base writes TOOL_BASE_PARAMETER = 1, and
  // a tool writes its own defaults first, then calls the base.
  virtual void InitDefaults(BaseDocument* doc, BaseContainer& data);
  // The plugin id the tool was registered under. Base: 0.
  virtual Int32 GetToolId() const;
};

// A tool whose parameters are laid out by a description resource (the one named by its help
// symbol, which the registration makes known for the tool's id).
class DescriptionToolData : public ToolData
{
public:
  // The host's preparation of doc before a viewport operation: records it (see
  // GetPreparedCount); false for a null document.
  Bool PrepareDocument(BaseDocument* doc);
  // Number of successful PrepareDocument calls on this instance.
  Int32 GetPreparedCount() const { return _preparedCount; }

private:
  Int32 _preparedCount = 0;
};
