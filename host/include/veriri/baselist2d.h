// Base of every host node: type, name, parameter container, marker, dirty counts,
// messages with a readable log, animation tracks, and the weak links pointing at it.
#pragma once

#include "redov/core/basearray.h"
#include "veriri/basecontainer.h"
#include "veriri/hostalloc.h"
#include "veriri/nodemarker.h"

class AnimationTrack;
class NodeData;
class NodeLink;

// A one-level parameter id with its data type (0 when not relevant).
struct ParamId
{
  Int32 id = 0;
  Int32 dataType = 0;
};

class RE3Atom
{
public:
  virtual ~RE3Atom() = default;
  // The exact type id of the node.
  virtual Int32 GetType() const = 0;
  // True when the node is of type or derives from it.
  virtual Bool IsInstanceOf(Int32 type) const { return type == GetType(); }
  // Reads a parameter into value; false when the node has no such parameter.
  virtual Bool ReadParameterValue(const ParamId& id, ParameterValue& value) const = 0;
  // Writes a parameter; false when it cannot be stored.
  virtual Bool WriteParameterValue(const ParamId& id, const ParameterValue& value) = 0;
};

class BaseList2D : public RE3Atom
{
public:
  ~BaseList2D() override;
  BaseList2D(const BaseList2D&) = delete;
  BaseList2D& operator=(const BaseList2D&) = delete;

  Int32 GetType() const override { return _type; }
  // Reads the parameter from the node's container.
  Bool ReadParameterValue(const ParamId& id, ParameterValue& value) const override;
  // Writes the parameter into the node's container and raises its DATA dirty count.
  Bool WriteParameterValue(const ParamId& id, const ParameterValue& value) override;

  // The node's plugin data object (plugin nodes only), or null.
  virtual NodeData* GetNodeData() const { return nullptr; }

  // The node's name.
  const String& GetName() const { return _name; }
  // Sets the node's name.
  void SetName(const String& name) { _name = name; }
  // The node's parameter container (owned by the node).
  BaseContainer* GetDataInstance() { return &_data; }
  const BaseContainer* GetDataInstance() const { return &_data; }
  // The node's marker.
  const NodeMarker& GetMarker() const { return _marker; }
  // Replaces the marker's bytes for tests.
  void SetMarker(const UChar* bytes, Int32 size) { _marker.Set(bytes, size); }

  // Raises the dirty count of every flag set in flags by one.
  void SetDirty(DIRTYFLAGS flags);
  // The dirty count of one flag.
  UInt32 GetDirty(DIRTYFLAGS flags) const;

  // Delivers a message; the node logs its id and answers whether it handled it. MSG_UPDATE raises
  // the DATA dirty count (the node's data changed).
  virtual Bool Message(Int32 id, void* data = nullptr);
  // Ids of the messages this node received, oldest first.
  const redov::BaseArray<Int32>& GetMessageLog() const { return _messageLog; }
  // Empties the message log.
  void ClearMessageLog() { _messageLog.Reset(); }

  // The node's animation track for the parameter id, or null.
  AnimationTrack* FindAnimationTrack(const ParamId& id) const;
  // Takes ownership of a track and appends it to the node's tracks.
  void InsertTrackLast(AnimationTrack* track);
  // The node's first animation track, or null.
  AnimationTrack* GetFirstTrack() const { return _firstTrack; }

  // A deep copy of this node (new marker); null when memory runs out.
  virtual BaseList2D* GetClone(COPYFLAGS flags) const = 0;
  // Copies this node's data onto dest of the same type, keeping dest's marker and place.
  virtual Bool CopyTo(BaseList2D* dest, COPYFLAGS flags) const;

protected:
  explicit BaseList2D(Int32 type);
  // Copies name, container and tracks onto dest; false when memory runs out.
  Bool CopyBaseTo(BaseList2D* dest) const;
  // Points every weak link at this node to nothing (called before a node is destroyed).
  void KillLinks();

private:
  friend class NodeLink;
  void FreeTracks();

  Int32 _type = 0;
  String _name;
  BaseContainer _data;
  NodeMarker _marker;
  UInt32 _dirtyData = 0;
  UInt32 _dirtySelect = 0;
  redov::BaseArray<Int32> _messageLog;
  AnimationTrack* _firstTrack = nullptr;
  // The end of the track list, so that appending a track costs the same however many there are.
  AnimationTrack* _lastTrack = nullptr;
  NodeLink* _firstLink = nullptr;
};
