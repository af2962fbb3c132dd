// Default answers of the node-data callbacks.
#include "veriri/nodedata.h"

// Base answer for a node with nothing to set up; AllocPluginObject deletes the new object when
// Init answers false, so this success lets creation go on.
Bool NodeData::Init(BaseList2D* node)
{
  (void)node;
  return true;
}

// Base teardown holds nothing to release.
void NodeData::Free(BaseList2D* node) { (void)node; }

// Reads nothing from stream and reports success, so a node without stored data loads without
// error.
Bool NodeData::Read(BaseList2D* node, FileStream& stream, Int32 level)
{
  (void)node;
  (void)stream;
  (void)level;
  return true;
}

Bool NodeData::Write(const BaseList2D* node, FileStream& stream) const
{
  (void)node;
  (void)stream;
  return true;
}

// Copies nothing and succeeds; PluginObject::CopyTo relies on this answer after the base data are
// copied.
Bool NodeData::CopyTo(NodeData* dest, const BaseList2D* sourceNode, BaseList2D* destNode) const
{
  (void)dest;
  (void)sourceNode;
  (void)destNode;
  return true;
}

// Every message counts as handled unless an override says otherwise.
Bool NodeData::Message(BaseList2D* node, Int32 type, void* data)
{
  (void)node;
  (void)type;
  (void)data;
  return true;
}

// Answers false for every type: a node is of no extra type unless an override says so.
Bool NodeData::IsOfType(const BaseList2D* node, Int32 type) const
{
  (void)node;
  (void)type;
  return false;
}

Bool NodeData::BuildDescription(BaseList2D* node, Description* description, Int32& flags)
{
  (void)node;
  (void)description;
  (void)flags;
  return true;
}

// Leaves value and flags untouched and reports success.
Bool NodeData::ReadParameter(const BaseList2D* node, const ParamId& id, ParameterValue& value, Int32& flags) const
{
  (void)node;
  (void)id;
  (void)value;
  (void)flags;
  return true;
}

Bool NodeData::WriteParameter(BaseList2D* node, const ParamId& id, const ParameterValue& value, Int32& flags)
{
  (void)node;
  (void)id;
  (void)value;
  (void)flags;
  return true;
}

Bool TagData::Draw(BaseTag* tag, BaseObject* op, BaseDraw* bd, BaseDrawHelp* bh)
{
  (void)tag;
  (void)op;
  (void)bd;
  (void)bh;
  return true;
}
