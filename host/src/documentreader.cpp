// Document reader: rebuilds a document from its stored form, checking every count, index and
// type against what has been read so far; any damage frees what was built.
#include "documentformat.h"
#include "redov/core/alloc.h"
#include "storedvalues.h"
#include "veriri/animation.h"
#include "veriri/character.h"
#include "veriri/documentfile.h"
#include "veriri/ngonbase.h"

namespace
{
// Bytes the smallest stored object and tag take (type, empty node data and, for objects,
// the matrix, flags and empty lists): the bound for the counts of objects and tags.
constexpr Int64 MIN_OBJECT_BYTES = 100;
constexpr Int64 MIN_TAG_BYTES = 30;
// Bytes the smallest container entry and the smallest track or key take.
constexpr Int64 MIN_ENTRY_BYTES = 10;
constexpr Int64 MIN_TRACK_BYTES = 25;

// A link value read before the object it names exists.
struct PendingLink
{
  BaseContainer* container = nullptr;
  Int32 id = 0;
  Int32 object = 0;
};

// Reads one document from a stream; every step answers an error or OK.
class DocumentReader
{
public:
  explicit DocumentReader(FileStream& stream) : _stream(stream) {}

  // Header, document node data, modeling options, objects, then the links between them.
  redov::Result<void> Read(BaseDocument& doc)
  {
    String magic;
    if (!_stream.ReadString(&magic) || magic != DOCUMENT_MAGIC)
      return Damaged("not a document file (no \"VDOC\" header)");
    ASSIGN_OR_RETURN(const Int32 version, ReadInt32("format version"));
    if (version != DOCUMENT_FORMAT_VERSION)
      return Damaged(
        redov::FormatString("format version @ is not the one this host reads (@)", version, DOCUMENT_FORMAT_VERSION));
    RETURN_IF_ERROR(ReadNode(doc, 0));
    RETURN_IF_ERROR(ReadContainer(*doc.GetModelingOptions(), 1));
    RETURN_IF_ERROR(ReadSiblings(doc, nullptr, 0));
    if (_stream.GetPosition() != _stream.GetSize())
      return Damaged(
        redov::FormatString("@ bytes after the end of the document", _stream.GetSize() - _stream.GetPosition()));
    return ResolveLinks();
  }

private:
  // An illegal-argument error naming what is wrong and where.
  redov::Error Damaged(const String& what) const
  {
    return redov::IllegalArgumentError(
      redov::FormatString("document file: @ (at byte @)", what, _stream.GetPosition()));
  }

  // The error of a shared check (documentformat.h) as damage found at the read position.
  redov::Result<void> AsDamage(const redov::Result<void>& checked) const
  {
    if (checked.IsError())
      return Damaged(checked.GetError().GetMessage());
    return redov::OK;
  }

  // The out-of-memory error of a read that found no memory for what it read.
  static redov::Error NoMemory(const String& what)
  {
    return redov::OutOfMemoryError(redov::FormatString("not enough memory to read @", what));
  }

  // Runs read, which answers only true or false (a read of the stream's, a tag's or a selection's
  // own), for what the file holds there: its false is memory that ran out when an allocation
  // failed on this thread meanwhile, else the damage the pattern damaged words. Both patterns
  // take args; the words are made only for a failure.
  template <typename READ, typename... ARGS>
  redov::Result<void> ReadPart(READ&& read, const char* damaged, const char* what, const ARGS&... args)
  {
    const redov::Int failedBefore = redov::GetFailedAllocCount();
    if (read())
      return redov::OK;
    if (redov::GetFailedAllocCount() != failedBefore)
      return NoMemory(redov::FormatString(what, args...));
    return Damaged(redov::FormatString(damaged, args...));
  }

  // One value through a stream reader; the field names it in the error.
  template <typename T>
  redov::Result<T> ReadField(Bool (FileStream::*read)(T*), const char* field)
  {
    T value{};
    if (!(_stream.*read)(&value))
      return Damaged(redov::FormatString("cannot read the @", field));
    return value;
  }

  redov::Result<Int32> ReadInt32(const char* field) { return ReadField(&FileStream::ReadInt32, field); }

  // A count that is not negative and fits in the rest of the stream at minBytes per element.
  redov::Result<Int32> ReadCount(const char* field, Int64 minBytes)
  {
    Int32 count = 0;
    const Int64 start = _stream.GetPosition();
    if (!ReadStoredCount(_stream, &count, minBytes))
    {
      _stream.Seek(start);
      Int32 value = 0;
      if (!_stream.ReadInt32(&value))
        return Damaged(redov::FormatString("cannot read the @", field));
      return Damaged(redov::FormatString("@ @ is negative or larger than the file can hold", field, value));
    }
    return count;
  }

  // Refuses nesting deeper than the writer produces.
  redov::Result<void> CheckDepth(Int32 depth) const
  {
    if (depth > DOCUMENT_MAX_NESTING)
      return Damaged(redov::FormatString("nesting deeper than @ levels", DOCUMENT_MAX_NESTING));
    return redov::OK;
  }

  // Name, parameter container and animation tracks of a node.
  redov::Result<void> ReadNode(BaseList2D& node, Int32 depth)
  {
    RETURN_IF_ERROR(CheckDepth(depth));
    ASSIGN_OR_RETURN(const String name, ReadField(&FileStream::ReadString, "name"));
    node.SetName(name);
    RETURN_IF_ERROR(ReadContainer(*node.GetDataInstance(), depth + 1));
    return ReadTracks(node, depth + 1);
  }

  // The container's id and entries; an id stored twice is damage.
  redov::Result<void> ReadContainer(BaseContainer& container, Int32 depth)
  {
    RETURN_IF_ERROR(CheckDepth(depth));
    ASSIGN_OR_RETURN(const Int32 ownId, ReadInt32("container id"));
    container.SetId(ownId);
    ASSIGN_OR_RETURN(const Int32 count, ReadCount("container entry count", MIN_ENTRY_BYTES));
    for (Int32 i = 0; i < count; ++i)
    {
      ASSIGN_OR_RETURN(const Int32 id, ReadInt32("container entry id"));
      if (container.GetData(id))
        return Damaged(redov::FormatString("container entry @ stored twice", id));
      RETURN_IF_ERROR(ReadValue(container, id, depth));
    }
    return redov::OK;
  }

  // One value of a kind into container under id.
  redov::Result<void> ReadValue(BaseContainer& container, Int32 id, Int32 depth)
  {
    ASSIGN_OR_RETURN(const Int32 kind, ReadInt32("value kind"));
    redov::Result<void> stored = redov::OK;
    switch (static_cast<VALUETYPE>(kind))
    {
      case VALUETYPE::NONE:
      {
        ParameterValue none;
        stored = container.SetData(id, none);
        break;
      }
      case VALUETYPE::BOOL:
      {
        ASSIGN_OR_RETURN(const Bool value, ReadField(&FileStream::ReadBool, "Bool value"));
        stored = container.SetBool(id, value);
        break;
      }
      case VALUETYPE::INT32:
      {
        ASSIGN_OR_RETURN(const Int32 value, ReadInt32("Int32 value"));
        stored = container.SetInt32(id, value);
        break;
      }
      case VALUETYPE::FLOAT:
      {
        ASSIGN_OR_RETURN(const Float value, ReadField(&FileStream::ReadFloat64, "Float value"));
        stored = container.SetFloat(id, value);
        break;
      }
      case VALUETYPE::VECTOR:
      {
        ASSIGN_OR_RETURN(const Vector value, ReadField(&FileStream::ReadVector, "Vector value"));
        stored = container.SetVector(id, value);
        break;
      }
      case VALUETYPE::STRING:
      {
        ASSIGN_OR_RETURN(const String value, ReadField(&FileStream::ReadString, "String value"));
        stored = container.SetString(id, value);
        break;
      }
      case VALUETYPE::LINK: return ReadLink(container, id);
      case VALUETYPE::CONTAINER: return ReadSubContainer(container, id, depth + 1);
      case VALUETYPE::CUSTOM: return ReadCustom(container, id);
      default: return Damaged(redov::FormatString("unknown value kind @", kind));
    }
    if (stored.IsError())
      return NoMemory("a parameter value");
    return redov::OK;
  }

  // A link: stored empty now and pointed at its object once the tree is complete.
  redov::Result<void> ReadLink(BaseContainer& container, Int32 id)
  {
    ASSIGN_OR_RETURN(const Int32 object, ReadInt32("link"));
    if (object < NOTOK)
      return Damaged(redov::FormatString("link to object @", object));
    if (container.SetLink(id, nullptr).IsError())
      return NoMemory("a link");
    if (object != NOTOK && _links.Append(PendingLink{&container, id, object}).IsError())
      return NoMemory("a link");
    return redov::OK;
  }

  // A sub-container, read in place so that links inside it can be resolved later.
  redov::Result<void> ReadSubContainer(BaseContainer& container, Int32 id, Int32 depth)
  {
    if (container.SetContainer(id, BaseContainer()).IsError())
      return NoMemory("a container");
    return ReadContainer(*container.GetContainerInstance(id), depth);
  }

  // Custom data: point-level animation data with its two tags.
  redov::Result<void> ReadCustom(BaseContainer& container, Int32 id)
  {
    ASSIGN_OR_RETURN(const Int32 type, ReadInt32("custom data type"));
    if (type != DTYPE_POINTANIMATION)
      return Damaged(redov::FormatString("unknown custom data type @", type));
    ParameterValue value;
    PointAnimationData* data = PointAnimationData::Alloc(0);
    if (!data)
      return NoMemory("point animation data");
    value.SetCustomData(data);
    for (Bool pointTag : {true, false})
    {
      Bool present = false;
      if (!_stream.ReadBool(&present))
        return Damaged("cannot read the point animation data");
      VariableTag* tag = pointTag ? data->GetPointTag() : data->GetTangentTag();
      if (!present)
        data->DropTag(pointTag);
      else
        RETURN_IF_ERROR(ReadPart([&] { return tag->ReadTagData(_stream, 0); }, "cannot read the point animation data",
                                 "point animation data"));
    }
    if (container.SetData(id, value).IsError())
      return NoMemory("point animation data");
    return redov::OK;
  }

  // Tracks with their parameter ids, node data and keys.
  redov::Result<void> ReadTracks(BaseList2D& node, Int32 depth)
  {
    ASSIGN_OR_RETURN(const Int32 count, ReadCount("track count", MIN_TRACK_BYTES));
    for (Int32 t = 0; t < count; ++t)
    {
      ParamId id;
      ASSIGN_OR_RETURN(id.id, ReadInt32("track parameter id"));
      ASSIGN_OR_RETURN(id.dataType, ReadInt32("track data type"));
      AnimationTrack* track = AnimationTrack::Alloc(id);
      if (!track)
        return NoMemory("a track");
      node.InsertTrackLast(track);
      RETURN_IF_ERROR(ReadNode(*track, depth + 1));
      ASSIGN_OR_RETURN(const Int32 keyCount, ReadCount("key count", MIN_TRACK_BYTES));
      AnimationCurve* curve = track->GetCurve();
      for (Int32 k = 0; k < keyCount; ++k)
      {
        ASSIGN_OR_RETURN(const Float time, ReadField(&FileStream::ReadFloat64, "key time"));
        AnimationKey* key = curve->AddKey(time);
        if (!key)
          return NoMemory("a key");
        RETURN_IF_ERROR(ReadNode(*key, depth + 1));
      }
    }
    return redov::OK;
  }

  // A count of objects, then each with its subtree under parent (top level when null).
  redov::Result<void> ReadSiblings(BaseDocument& doc, BaseObject* parent, Int32 depth)
  {
    RETURN_IF_ERROR(CheckDepth(depth));
    ASSIGN_OR_RETURN(const Int32 count, ReadCount("object count", MIN_OBJECT_BYTES));
    BaseObject* pred = nullptr;
    for (Int32 i = 0; i < count; ++i)
    {
      ASSIGN_OR_RETURN(pred, ReadObject(doc, parent, pred, depth));
    }
    return redov::OK;
  }

  // One object, inserted after pred as soon as it exists, so that freeing the document
  // frees it whatever fails later.
  redov::Result<BaseObject*> ReadObject(BaseDocument& doc, BaseObject* parent, BaseObject* pred, Int32 depth)
  {
    ASSIGN_OR_RETURN(const Int32 type, ReadInt32("object type"));
    BaseObject* object = nullptr;
    RETURN_IF_ERROR(ReadPart([&] { return (object = BaseObject::Alloc(type)) != nullptr; },
                             "the plugin of object type @ cannot make an object", "an object of type @", type));
    doc.InsertObject(object, parent, pred);
    if (_objects.Append(object).IsError())
      return NoMemory("the object list");
    RETURN_IF_ERROR(ReadNode(*object, depth + 1));
    RETURN_IF_ERROR(AsDamage(CheckPointAnimation(*object)));
    Matrix matrix;
    Int32 info = 0;
    Bool active = false;
    if (!_stream.ReadVector(&matrix.off) || !_stream.ReadVector(&matrix.v1) || !_stream.ReadVector(&matrix.v2) ||
        !_stream.ReadVector(&matrix.v3) || !_stream.ReadInt32(&info) || !_stream.ReadBool(&active))
      return Damaged(redov::FormatString("cannot read the matrix and flags of object \"@\"", object->GetName()));
    object->SetMatrix(matrix);
    RETURN_IF_ERROR(AsDamage(CheckObjectMatrix(*object)));
    object->SetInfo(info);
    object->SetActive(active);
    RETURN_IF_ERROR(ReadPluginData(*object));
    RETURN_IF_ERROR(ReadObjectData(*object));
    ASSIGN_OR_RETURN(const Int32 tagCount, ReadCount("tag count", MIN_TAG_BYTES));
    for (Int32 t = 0; t < tagCount; ++t)
      RETURN_IF_ERROR(ReadTag(*object, depth + 1));
    RETURN_IF_ERROR(ReadSiblings(doc, object, depth + 1));
    return object;
  }

  // The slot for the data of an object plugin's instance (its level and block); no plugin
  // instance is stored yet, so the slot must be empty.
  redov::Result<void> ReadPluginData(BaseObject& object)
  {
    ASSIGN_OR_RETURN(const Int32 level, ReadInt32("object data level"));
    FileStream block;
    RETURN_IF_ERROR(ReadPart([&] { return _stream.ReadBlock(&block); }, "cannot read the data of object \"@\"",
                             "the data of object \"@\"", object.GetName()));
    if (level != 0 || block.GetSize() != 0)
      return Damaged(
        redov::FormatString("object type @ holds plugin data, but no such plugin is registered", object.GetType()));
    return redov::OK;
  }

  // Points, polygons, selection sets and n-gon records as the object's kind has them.
  redov::Result<void> ReadObjectData(BaseObject& object)
  {
    if (!object.IsInstanceOf(Opoint))
      return redov::OK;
    PointObject& points = static_cast<PointObject&>(object);
    const Bool isPolygonObject = object.IsInstanceOf(Opolygon);
    RETURN_IF_ERROR(ReadPart([&] { return points.GetTag(Tpoint)->ReadTagData(_stream, 0); },
                             "cannot read the points of object \"@\"", "the points of object \"@\"", object.GetName()));
    if (isPolygonObject)
      RETURN_IF_ERROR(ReadPart([&] { return points.GetTag(Tpolygon)->ReadTagData(_stream, 0); },
                               "cannot read the polygons of object \"@\"", "the polygons of object \"@\"",
                               object.GetName()));
    for (Int32 i = 0; i < StoredSelectionCount(object); ++i)
    {
      RETURN_IF_ERROR(ReadPart([&] { return points.GetSelection(static_cast<SELECTIONSET>(i))->Read(_stream); },
                               "cannot read selection set @ of object \"@\"", "selection set @ of object \"@\"", i,
                               object.GetName()));
    }
    RETURN_IF_ERROR(AsDamage(CheckObjectGeometry(points)));
    if (isPolygonObject)
      RETURN_IF_ERROR(ReadNgons(static_cast<PolygonObject&>(object)));
    return redov::OK;
  }

  // The n-gon records, when the object had any; each is checked against the object's polygons
  // (already checked themselves) before it joins the object.
  redov::Result<void> ReadNgons(PolygonObject& object)
  {
    ASSIGN_OR_RETURN(const Bool present, ReadField(&FileStream::ReadBool, "n-gon flag"));
    if (!present)
      return redov::OK;
    if (!object.GetAndBuildNgon())
      return NoMemory("n-gon records");
    ASSIGN_OR_RETURN(const Int32 count, ReadCount("n-gon count", STORED_INT32_BYTES));
    redov::BaseArray<Int32> codes;
    for (Int32 r = 0; r < count; ++r)
    {
      ASSIGN_OR_RETURN(const Int32 codeCount, ReadCount("n-gon edge count", STORED_INT32_BYTES));
      if (codes.Resize(codeCount).IsError())
        return NoMemory("n-gon records");
      if (!ReadValues(_stream, codes.GetFirst(), codeCount))
        return Damaged(redov::FormatString("cannot read the edges of n-gon @", r));
      const UInt32* recordCodes = reinterpret_cast<const UInt32*>(codes.GetFirst());
      RETURN_IF_ERROR(CheckNgonRecord(object, r, recordCodes, codeCount));
      if (!object.GetNgonBase()->Create(recordCodes, codeCount))
        return NoMemory("n-gon records");
    }
    return redov::OK;
  }

  // An error naming the first code of n-gon record r that does not build against the object's
  // polygons (FindUnbuildableNgonCode): the missing polygon, or the triangle and its side.
  redov::Result<void> CheckNgonRecord(const PolygonObject& object, Int32 r, const UInt32* codes, Int32 count) const
  {
    const Int32 polygonCount = object.GetPolygonCount();
    const Int32 bad = FindUnbuildableNgonCode(codes, count, object.GetPolygonR(), polygonCount);
    if (bad == NOTOK)
      return redov::OK;
    const Int32 polygon = NgonCodePolygon(codes[bad]);
    if (polygon >= polygonCount)
      return Damaged(
        redov::FormatString("object \"@\": n-gon @ names polygon @ of @", object.GetName(), r, polygon, polygonCount));
    return Damaged(redov::FormatString("object \"@\": n-gon @ names side @ of triangle @, which has no such side",
                                       object.GetName(), r, NgonCodeSide(codes[bad]), polygon));
  }

  // Type, level, node data and the tag's own data, which it reads itself from its block, checked
  // against the object (CheckTagRecords).
  redov::Result<void> ReadTag(BaseObject& object, Int32 depth)
  {
    ASSIGN_OR_RETURN(const Int32 type, ReadInt32("tag type"));
    if (!IsStorableTagType(type))
      return Damaged(redov::FormatString("unknown tag type @ on object \"@\"", type, object.GetName()));
    ASSIGN_OR_RETURN(const Int32 level, ReadInt32("tag level"));
    BaseTag* tag = nullptr;
    RETURN_IF_ERROR(ReadPart([&] { return (tag = BaseTag::Alloc(type, 0)) != nullptr; },
                             "the plugin of tag type @ on object \"@\" cannot make a tag", "tag type @ of object \"@\"",
                             type, object.GetName()));
    object.InsertTagLast(tag);
    if (level < 0 || level > tag->GetTagDiskLevel())
      return Damaged(redov::FormatString("tag type @ stored at level @; this host reads levels 0 to @", type, level,
                                         tag->GetTagDiskLevel()));
    RETURN_IF_ERROR(ReadNode(*tag, depth));
    FileStream data;
    RETURN_IF_ERROR(ReadPart([&] { return _stream.ReadBlock(&data); },
                             "cannot read the data of tag type @ on object \"@\"", "tag type @ of object \"@\"", type,
                             object.GetName()));
    RETURN_IF_ERROR(ReadPart([&] { return tag->ReadTagData(data, level); },
                             "the data of tag type @ on object \"@\" is damaged", "tag type @ of object \"@\"", type,
                             object.GetName()));
    if (data.GetPosition() != data.GetSize())
      return Damaged(
        redov::FormatString("tag type @ left @ bytes of its data unread", type, data.GetSize() - data.GetPosition()));
    return AsDamage(CheckTagRecords(object, *tag));
  }

  // Points links and pose morph targets at the objects they name.
  redov::Result<void> ResolveLinks()
  {
    const Int32 objectCount = static_cast<Int32>(_objects.GetCount());
    for (const PendingLink& link : _links)
    {
      if (link.object >= objectCount)
        return Damaged(redov::FormatString("a link names object @ of @", link.object, objectCount));
      if (link.container->SetLink(link.id, _objects[link.object]).IsError())
        return NoMemory("a link");
    }
    for (BaseObject* object : _objects)
    {
      for (BaseTag* tag = object->GetFirstTag(); tag; tag = tag->GetNext())
      {
        if (tag->GetType() == Tposemorph && !static_cast<PoseMorphTag*>(tag)->ResolveStoredTargets(_objects))
          return Damaged(redov::FormatString("a pose morph on object \"@\" names a missing object", object->GetName()));
      }
    }
    return redov::OK;
  }

  FileStream& _stream;
  redov::BaseArray<BaseObject*> _objects;
  redov::BaseArray<PendingLink> _links;
};
} // namespace

redov::Result<BaseDocument*> ReadDocument(FileStream& stream)
{
  BaseDocument* doc = BaseDocument::Alloc();
  if (!doc)
    return redov::OutOfMemoryError("not enough memory to read the document");
  // Names, strings and messages are standard strings, which throw when memory runs out.
  redov::Result<void> read = redov::CatchAllocFailure([&] { return DocumentReader(stream).Read(*doc); });
  if (read.IsError())
  {
    BaseDocument::Free(doc);
    return read.GetError();
  }
  return doc;
}
