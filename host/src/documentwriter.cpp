// Document writer: the stored form of a document, depth first in tree order.
#include "documentformat.h"
#include "objecttreeindex.h"
#include "veriri/animation.h"
#include "veriri/documentfile.h"
#include "veriri/nodedata.h"

namespace
{
// Writes one document into a stream; every step answers an error or OK.
class DocumentWriter
{
public:
  DocumentWriter(const BaseDocument& doc, FileStream& stream) : _doc(doc), _stream(stream) {}

  // Header, the document's own node data, modeling options and the object tree.
  redov::Result<void> Write()
  {
    RETURN_IF_ERROR(Put(_stream.WriteString(DOCUMENT_MAGIC) && _stream.WriteInt32(DOCUMENT_FORMAT_VERSION)));
    RETURN_IF_ERROR(WriteNode(_doc, 0));
    const BaseContainer* options = _doc.GetModelingOptions();
    const BaseContainer none(DOCUMENT_MODELINGOPTIONS);
    RETURN_IF_ERROR(WriteContainer(options ? *options : none, 1));
    return WriteSiblings(_doc.GetFirstObject(), 0);
  }

private:
  // OK after a successful stream write; the stream fails only when it cannot grow.
  static redov::Result<void> Put(Bool written)
  {
    if (!written)
      return redov::OutOfMemoryError("document file: the stream cannot grow");
    return redov::OK;
  }

  // Refuses nesting deeper than a reader accepts.
  static redov::Result<void> CheckDepth(Int32 depth)
  {
    if (depth > DOCUMENT_MAX_NESTING)
      return redov::IllegalStateError(
        redov::FormatString("document file: the document nests deeper than @ levels", DOCUMENT_MAX_NESTING));
    return redov::OK;
  }

  // Name, parameter container and animation tracks of a node.
  redov::Result<void> WriteNode(const BaseList2D& node, Int32 depth)
  {
    RETURN_IF_ERROR(CheckDepth(depth));
    RETURN_IF_ERROR(Put(_stream.WriteString(node.GetName())));
    RETURN_IF_ERROR(WriteContainer(*node.GetDataInstance(), depth + 1));
    return WriteTracks(node, depth + 1);
  }

  // The container's id, its entry count, then per entry its id, kind and value.
  redov::Result<void> WriteContainer(const BaseContainer& container, Int32 depth)
  {
    RETURN_IF_ERROR(CheckDepth(depth));
    RETURN_IF_ERROR(Put(_stream.WriteInt32(container.GetId()) && _stream.WriteInt32(container.GetCount())));
    for (Int32 i = 0; i < container.GetCount(); ++i)
    {
      const Int32 id = container.GetIndexId(i);
      RETURN_IF_ERROR(Put(_stream.WriteInt32(id)));
      RETURN_IF_ERROR(WriteValue(*container.GetData(id), depth));
    }
    return redov::OK;
  }

  // A value's kind and content; links as the linked object's number in tree order.
  redov::Result<void> WriteValue(const ParameterValue& value, Int32 depth)
  {
    RETURN_IF_ERROR(Put(_stream.WriteInt32(static_cast<Int32>(value.GetType()))));
    switch (value.GetType())
    {
      case VALUETYPE::NONE: return redov::OK;
      case VALUETYPE::BOOL: return Put(_stream.WriteBool(value.GetBool()));
      case VALUETYPE::INT32: return Put(_stream.WriteInt32(value.GetInt32()));
      case VALUETYPE::FLOAT: return Put(_stream.WriteFloat64(value.GetFloat()));
      case VALUETYPE::VECTOR: return Put(_stream.WriteVector(value.GetVector()));
      case VALUETYPE::STRING: return Put(_stream.WriteString(value.GetString()));
      case VALUETYPE::LINK:
        RETURN_IF_ERROR(NumberObjects());
        return Put(_stream.WriteInt32(GetObjectTreeIndex(value.GetLink(), &_doc)));
      case VALUETYPE::CONTAINER: return WriteContainer(*value.GetContainer(), depth + 1);
      case VALUETYPE::CUSTOM: return WriteCustom(value);
    }
    return redov::IllegalStateError("document file: a parameter value of an unknown kind");
  }

  // Custom data: its type id, then per tag of point-level animation data whether it is
  // there and the tag's data.
  redov::Result<void> WriteCustom(const ParameterValue& value)
  {
    const PointAnimationData* data = static_cast<const PointAnimationData*>(value.GetCustomData(DTYPE_POINTANIMATION));
    if (!data)
      return redov::IllegalStateError("document file: custom parameter data of a type this host cannot store");
    RETURN_IF_ERROR(Put(_stream.WriteInt32(DTYPE_POINTANIMATION)));
    for (const VariableTag* tag : {data->GetPointTag(), data->GetTangentTag()})
    {
      RETURN_IF_ERROR(Put(_stream.WriteBool(tag != nullptr)));
      if (tag)
        RETURN_IF_ERROR(Put(tag->WriteTagData(_stream)));
    }
    return redov::OK;
  }

  // The track count, then per track its parameter id, node data and keys (time, node data).
  redov::Result<void> WriteTracks(const BaseList2D& node, Int32 depth)
  {
    Int32 count = 0;
    for (const AnimationTrack* track = node.GetFirstTrack(); track; track = track->GetNext())
      ++count;
    RETURN_IF_ERROR(Put(_stream.WriteInt32(count)));
    for (AnimationTrack* track = node.GetFirstTrack(); track; track = track->GetNext())
    {
      const ParamId& id = track->GetParamId();
      RETURN_IF_ERROR(Put(_stream.WriteInt32(id.id) && _stream.WriteInt32(id.dataType)));
      RETURN_IF_ERROR(WriteNode(*track, depth + 1));
      const AnimationCurve* curve = track->GetCurve();
      const Int32 keyCount = curve ? curve->GetKeyCount() : 0;
      RETURN_IF_ERROR(Put(_stream.WriteInt32(keyCount)));
      for (Int32 k = 0; k < keyCount; ++k)
      {
        const AnimationKey* key = curve->GetKey(k);
        RETURN_IF_ERROR(Put(_stream.WriteFloat64(key->GetTime())));
        RETURN_IF_ERROR(WriteNode(*key, depth + 1));
      }
    }
    return redov::OK;
  }

  // The number of objects from first on, then each of them with its subtree.
  redov::Result<void> WriteSiblings(const BaseObject* first, Int32 depth)
  {
    RETURN_IF_ERROR(CheckDepth(depth));
    Int32 count = 0;
    for (const BaseObject* object = first; object; object = object->GetNext())
      ++count;
    RETURN_IF_ERROR(Put(_stream.WriteInt32(count)));
    for (const BaseObject* object = first; object; object = object->GetNext())
      RETURN_IF_ERROR(WriteObject(*object, depth));
    return redov::OK;
  }

  // Type, node data, matrix, info bits, active state, kind data, tags (the point animation, the
  // matrix and each tag checked as the reader checks them), children.
  redov::Result<void> WriteObject(const BaseObject& object, Int32 depth)
  {
    RETURN_IF_ERROR(CheckPointAnimation(object));
    RETURN_IF_ERROR(Put(_stream.WriteInt32(object.GetType())));
    RETURN_IF_ERROR(WriteNode(object, depth + 1));
    RETURN_IF_ERROR(CheckObjectMatrix(object));
    const Matrix& matrix = object.GetMatrix();
    RETURN_IF_ERROR(Put(_stream.WriteVector(matrix.off) && _stream.WriteVector(matrix.v1) &&
                        _stream.WriteVector(matrix.v2) && _stream.WriteVector(matrix.v3)));
    RETURN_IF_ERROR(Put(_stream.WriteInt32(object.GetInfo()) && _stream.WriteBool(object.GetActive())));
    RETURN_IF_ERROR(WritePluginData(object));
    RETURN_IF_ERROR(WriteObjectData(object));
    RETURN_IF_ERROR(Put(_stream.WriteInt32(object.GetTagCount())));
    for (const BaseTag* tag = object.GetFirstTag(); tag; tag = tag->GetNext())
    {
      RETURN_IF_ERROR(CheckTagRecords(object, *tag));
      RETURN_IF_ERROR(WriteTag(*tag, depth + 1));
    }
    return WriteSiblings(object.GetDown(), depth + 1);
  }

  // The disk level and, as one block, the data of an object plugin's instance: an empty
  // block at level 0. Objects with a plugin instance are refused until the host can name
  // their plugin's disk level.
  redov::Result<void> WritePluginData(const BaseObject& object)
  {
    if (object.GetNodeData())
      return redov::IllegalStateError(redov::FormatString(
        "document file: object \"@\" of plugin type @ cannot be stored", object.GetName(), object.GetType()));
    const FileStream empty;
    return Put(_stream.WriteInt32(0) && _stream.WriteBlock(empty));
  }

  // Points and point sets of point objects; polygons, their sets and n-gon records of
  // polygon objects (checked first, so that a file that cannot be read is never written).
  redov::Result<void> WriteObjectData(const BaseObject& object)
  {
    if (!object.IsInstanceOf(Opoint))
      return redov::OK;
    const PointObject& points = static_cast<const PointObject&>(object);
    const Bool isPolygonObject = object.IsInstanceOf(Opolygon);
    RETURN_IF_ERROR(CheckObjectGeometry(points));
    RETURN_IF_ERROR(Put(points.GetTag(Tpoint)->WriteTagData(_stream)));
    if (isPolygonObject)
      RETURN_IF_ERROR(Put(points.GetTag(Tpolygon)->WriteTagData(_stream)));
    const BaseSelect empty;
    for (Int32 i = 0; i < StoredSelectionCount(object); ++i)
    {
      const BaseSelect* select = points.GetSelection(static_cast<SELECTIONSET>(i));
      RETURN_IF_ERROR(Put((select ? *select : empty).Write(_stream)));
    }
    if (!isPolygonObject)
      return redov::OK;
    return WriteNgons(static_cast<const PolygonObject&>(object).GetNgonBase());
  }

  // Whether the object has n-gon records, their count, then per record its codes.
  redov::Result<void> WriteNgons(const NgonBase* ngons)
  {
    RETURN_IF_ERROR(Put(_stream.WriteBool(ngons != nullptr)));
    if (!ngons)
      return redov::OK;
    RETURN_IF_ERROR(Put(_stream.WriteInt32(ngons->GetCount())));
    for (Int32 r = 0; r < ngons->GetCount(); ++r)
    {
      const NgonOutline& record = ngons->GetOutlines()[r];
      RETURN_IF_ERROR(Put(_stream.WriteInt32(record.count)));
      for (Int32 i = 0; i < record.count; ++i)
        RETURN_IF_ERROR(Put(_stream.WriteInt32(static_cast<Int32>(record.edges[i]))));
    }
    return redov::OK;
  }

  // Numbers the document's objects for the links the rest of the write stores (the first time).
  redov::Result<void> NumberObjects()
  {
    if (_numbering.Make(_doc).IsError())
      return redov::OutOfMemoryError("document file: no memory to number the objects its links name");
    return redov::OK;
  }

  // Type, level, node data, then the tag's own data as one block (a pose morph's targets are
  // links).
  redov::Result<void> WriteTag(const BaseTag& tag, Int32 depth)
  {
    if (tag.GetType() == Tposemorph)
      RETURN_IF_ERROR(NumberObjects());
    RETURN_IF_ERROR(Put(_stream.WriteInt32(tag.GetType()) && _stream.WriteInt32(tag.GetTagDiskLevel())));
    RETURN_IF_ERROR(WriteNode(tag, depth));
    FileStream data;
    if (!tag.WriteTagData(data))
    {
      // Its stream that could not grow is memory that ran out; else the tag refused its data.
      if (data.RanOutOfMemory())
        return redov::OutOfMemoryError("document file: the stream cannot grow");
      return redov::IllegalStateError(redov::FormatString("document file: tag \"@\" of type @ could not write its data",
                                                          tag.GetName(), tag.GetType()));
    }
    return Put(_stream.WriteBlock(data));
  }

  const BaseDocument& _doc;
  FileStream& _stream;
  ObjectTreeNumbering _numbering;
};
} // namespace

redov::Result<void> WriteDocument(const BaseDocument& doc, FileStream& stream)
{
  const Int64 start = stream.GetSize();
  redov::Result<void> written = DocumentWriter(doc, stream).Write();
  if (written.IsError())
    stream.Truncate(start);
  return written;
}
