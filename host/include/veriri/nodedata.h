// Node-data callbacks: the data object a plugin node owns, called by the host for every
// step of the node's life (allocation, loading, saving, copying, messages, parameters).
#pragma once

#include "veriri/types.h"

class BaseList2D;
class BaseTag;
class BaseObject;
class BaseDraw;
class BaseDrawHelp;
class Description;
class FileStream;
class ParameterValue;
struct ParamId;

// Flag a description or parameter callback sets when it has handled the request itself
// (description loaded, parameter read or written).
inline constexpr Int32 DESCFLAGS_DONE = 2;

// Base of every plugin's node data. The host makes one per plugin node through the
// registered allocation callback, attaches it to the node and forwards each call below
// with that node. The base answers true (or does nothing) so that a plugin overrides only
// the callbacks it needs.
class NodeData
{
public:
  NodeData() = default;
  virtual ~NodeData() = default;
  NodeData(const NodeData&) = delete;
  NodeData& operator=(const NodeData&) = delete;

  // The node that owns this data object; null before the host attaches it.
  BaseList2D* GetNode() const { return _node; }

  // Called once the data is attached to a new node; false makes the allocation fail.
  virtual Bool Init(BaseList2D* node);
  // Called before the node is destroyed; releases what the data holds.
  virtual void Free(BaseList2D* node);
  // Reads the data's stored form written at disk level level; false for a damaged stream.
  virtual Bool Read(BaseList2D* node, FileStream& stream, Int32 level);
  // Writes the data's stored form; false when it cannot be written.
  virtual Bool Write(const BaseList2D* node, FileStream& stream) const;
  // Copies this data onto dest (same plugin), sourceNode and destNode being their nodes.
  virtual Bool CopyTo(NodeData* dest, const BaseList2D* sourceNode, BaseList2D* destNode) const;
  // Handles a message sent to the node; the answer is the node's answer.
  virtual Bool Message(BaseList2D* node, Int32 type, void* data);
  // True when the node counts as an instance of type beyond its own type (base: false).
  virtual Bool IsOfType(const BaseList2D* node, Int32 type) const;
  // Fills description for the node; sets DESCFLAGS_DONE in flags when it loaded one.
  virtual Bool BuildDescription(BaseList2D* node, Description* description, Int32& flags);
  // Reads parameter id into value; sets DESCFLAGS_DONE in flags when it answered itself.
  virtual Bool ReadParameter(const BaseList2D* node, const ParamId& id, ParameterValue& value, Int32& flags) const;
  // Writes parameter id from value; sets DESCFLAGS_DONE in flags when it stored it itself.
  virtual Bool WriteParameter(BaseList2D* node, const ParamId& id, const ParameterValue& value, Int32& flags);

private:
  friend class NodeDataAttachment;
  BaseList2D* _node = nullptr;
};

// Data of a tag plugin.
class TagData : public NodeData
{
public:
  // Draws the tag of object op into the view bd with the helper bh; false on failure.
  virtual Bool Draw(BaseTag* tag, BaseObject* op, BaseDraw* bd, BaseDrawHelp* bh);
};

// Allocation callback of a plugin: a new data object made with HostNew (the host frees it
// with HostDelete), or null when memory runs out.
using DataAllocator = NodeData* (*)();

// Host side of the attachment of node data to its node (only the host's plugin nodes use it).
class NodeDataAttachment
{
public:
  // Records node as the owner of data.
  static void Attach(NodeData& data, BaseList2D* node) { data._node = node; }
};
