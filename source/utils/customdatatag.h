// CustomDataTagData: the data object of a custom data tag. It keeps one value of its data
// class per point (VERTEX) or per polygon corner (POLYVERTEX, four entries per polygon, a
// triangle's corner 3 repeating corner 2's point) of its polygon object in a mesh map of the
// class's generic mesh-map class, follows the object's count changes and mode switches, and
// reads and writes its stored form: mode, entry count, class id, then each value as the class
// writes it.
#pragma once

#include "redov/core/valuearray.h"
#include "redov/mesh/meshmapcontainer.h"
#include "redov/mesh_misc/customdatatagclass.h"
#include "veriri/indextranslation.h"
#include "veriri/nodedata.h"
#include "veriri/tagdata.h"

class PolygonObject;

// Storage mode of a custom data tag.
enum class CUSTOMDATATAG_MODE : Int32
{
  VERTEX = 0,
  POLYVERTEX = 1,
};

// Description id of the base description of every custom data tag, and its resource name.
inline constexpr Int32 ID_CUSTOMDATATAG_BASEDESCRIPTION = 431000200;
inline const char* const CUSTOMDATATAG_BASEDESCRIPTION_NAME = "tcustomdatabase";
// Parameter of the tag: true when the tag stores one value per polygon corner.
inline constexpr Int32 CUSTOMDATATAG_PARAM_POLYVERTEX = 1002;

class CustomDataTagData : public TagData
{
public:
  CustomDataTagData() = default;
  ~CustomDataTagData() override;

  // A new empty data object (mode POLYVERTEX, entry count 0, no classes); null when memory runs out.
  static NodeData* Alloc();

  Bool Init(BaseList2D* node) override;
  void Free(BaseList2D* node) override;
  // Reads the stored form; false (tag unchanged) for a damaged, truncated or unknown-class stream.
  Bool Read(BaseList2D* node, FileStream& stream, Int32 level) override;
  // Writes the stored form; false without a data class or an initialised storage.
  Bool Write(const BaseList2D* node, FileStream& stream) const override;
  // Copies mode, class, display object and values onto dest; false (dest unchanged) on failure.
  Bool CopyTo(NodeData* dest, const BaseList2D* sourceNode, BaseList2D* destNode) const override;
  Bool Message(BaseList2D* node, Int32 type, void* data) override;
  // True for the custom data tag base type.
  Bool IsOfType(const BaseList2D* node, Int32 type) const override;
  Bool BuildDescription(BaseList2D* node, Description* description, Int32& flags) override;
  Bool ReadParameter(const BaseList2D* node, const ParamId& id, ParameterValue& value, Int32& flags) const override;
  Bool WriteParameter(BaseList2D* node, const ParamId& id, const ParameterValue& value, Int32& flags) override;
  // Hands drawing to the display object; false when it fails.
  Bool Draw(BaseTag* tag, BaseObject* op, BaseDraw* bd, BaseDrawHelp* bh) override;

  // Makes the storage for class classId with elementCount points (mode 0) or polygons (mode
  // 1) and takes the class and its display object; on failure nothing changes.
  redov::Result<void> InitData(BaseList2D* tag, const redov::Id& classId, Int64 elementCount, Int32 mode);
  // Follows a point (perCorner false) or polygon (perCorner true) count change.
  redov::Result<void> ApplyCountChange(const VariableChanged& change, Bool perCorner);
  // Switches the storage mode (any non-zero mode is POLYVERTEX), converting the values.
  redov::Result<void> SetMode(Int32 mode);
  // Per-corner values become per-point values (the mean of each point's corners).
  redov::Result<void> ConvertToVertexMode();
  // Per-point values become per-corner values (each corner its point's value).
  redov::Result<void> ConvertToPolyVertexMode();
  // Drops the values and the class: mode VERTEX, storage not initialised (the display object stays).
  void Reset();
  // Resizes the storage to count points or polygons; on failure the old storage stays.
  redov::Result<void> SetElementCount(Int64 count);
  // Points (VERTEX) or polygons (POLYVERTEX) the storage covers; -1 when not initialised.
  Int64 GetElementCount() const;

  // The storage mode (0 or 1).
  Int32 GetMode() const { return _mode; }
  // The storage with its entry count.
  redov::MeshMapContainer& GetData() { return _data; }
  const redov::MeshMapContainer& GetData() const { return _data; }
  // The data class, or null.
  const redov::StrongRef<redov::CustomDataTagClassInterface>& GetDataClass() const { return _dataClass; }
  // The display object, or null.
  const redov::StrongRef<redov::CustomDataTagDisplayInterface>& GetDisplayClass() const { return _displayClass; }

  // Read address of entry; null when the index is outside the storage or it is not initialised.
  const void* GetEntry(Int64 entry) const;
  // Writable address of entry; null as GetEntry.
  void* GetEntryWritable(Int64 entry);
  // Stores a copy of value (of the class's data type) in entry as a joined value; a null value
  // or an entry outside the storage does nothing.
  void SetEntry(Int64 entry, const void* value);

  // Records the corner values of the polygons a modeling operation is about to change, with
  // each polygon's mean value and mean position (per-corner mode). Every call first empties
  // what an earlier call left; false (buffers empty) for a malformed record or out of memory.
  Bool PrepareTransfer(const IndexTranslationMaps* maps);
  // Gives the changed polygons' corners their values from the recorded ones (per-corner mode)
  // and empties the buffers; false when a corner or record was out of range, or the tag has
  // no polygon object (the buffers then stay until the next prepare).
  Bool ApplyTransfer(const IndexTranslationMaps* maps);
  // Moves, interpolates and averages per-point values after a modeling operation; reads come
  // from a copy taken first. An error for a malformed record (valid records are applied).
  redov::Result<void> TransferPointValues(const IndexTranslationMaps& maps);

private:
  // Corner record of a modeling operation (filled only while one runs): its source entries
  // are _sourceCorners[firstSource, firstSource + sourceCount); centerIndex is -1 until the
  // record has its mean value and position.
  struct CornerRecord
  {
    Int64 firstSource = 0;
    Int64 sourceCount = 0;
    Int64 centerIndex = -1;
  };
  // One recorded corner: its value in _sourceValues, its point before the operation and the
  // point that one translates to.
  struct SourceEntry
  {
    Int64 valueIndex = -1;
    Int32 point = -1;
    Int32 translatedPoint = -1;
  };

  // Empties every operation buffer.
  void ClearTransferBuffers();
  // Records every polygon map record that needs it, then every polygon source record, from
  // object as it is before the operation; an error leaves partly filled buffers.
  redov::Result<void> RecordSources(const IndexTranslationMaps& maps, const PolygonObject& object);
  // Fills corner record row from source polygon (ordinary or n-gon) of object; an error for
  // an index outside the object, the storage or the n-gon list.
  redov::Result<void> RecordSourcePolygon(const IndexTranslationMaps& maps, const PolygonObject& object, Int64 row,
                                          Int32 source);
  // Appends the entries of the corners of ordinary polygon of object.
  redov::Result<void> AppendPolygonCorners(const PolygonObject& object, Int32 polygon);
  // Gives record row its centre (mean value and position of its entries), translates and
  // sorts its entries; an error for a point outside object.
  redov::Result<void> FinishRecord(const IndexTranslationMaps& maps, const PolygonObject& object, Int64 row);
  // Computes the values of polygon's corners into targets (four values of the class's type)
  // from corner record row, then from the records of its group for corners still missing;
  // done tells which corners got a value.
  void InterpolatePolygonValues(const IndexTranslationMaps& maps, const CPolygon& polygon, Int32 polygonIndex,
                                Int64 row, redov::ValueArray& targets, Bool done[4]);
  // Computes the value of point (after the operation) into target from corner record row;
  // false when the record has no source for it or an index is out of range (target may be
  // partly written then).
  Bool InterpolateCornerValue(const IndexTranslationMaps& maps, Int32 point, void* target, Int64 row);
  // The first source entry of record whose translated point is point, or null.
  const SourceEntry* FindSource(const CornerRecord& record, Int32 point) const;
  // The recorded value of entry, or null (the record marked malformed) when its index is out of range.
  const void* SourceValue(const SourceEntry& entry);
  // A fresh single value of the class's type: the class's default when withDefault, else the
  // type's own default.
  redov::Result<redov::StrongRef<redov::ValueArray>> NewValue(Bool withDefault) const;
  // Appends a copy of value to the recorded values; the entry naming it and point.
  redov::Result<SourceEntry> AppendSourceValue(Int32 point, const void* value);
  // Appends a zero centre position and a fresh centre value; their index.
  redov::Result<Int64> AppendCenter();

  // A storage made ready for a class and mode, with the class, its mesh-map class and display
  // object, not yet taken by the tag.
  struct PreparedData
  {
    Int32 mode = 0;
    redov::MeshMapContainer data;
    redov::StrongRef<redov::ClassObject> meshMapClass;
    redov::StrongRef<redov::CustomDataTagClassInterface> dataClass;
    redov::StrongRef<redov::CustomDataTagDisplayInterface> displayClass;
  };

  // Makes the storage of elementCount elements of class classId in mode (0 or 1) and the
  // class's display object (initialised for tag); errors leave the tag untouched.
  static redov::Result<PreparedData> PrepareData(BaseList2D* tag, const redov::Id& classId, Int64 elementCount,
                                                 Int32 mode);
  // Takes prepared as the tag's mode, storage, classes and display object (cannot fail).
  void CommitData(PreparedData&& prepared);
  // A new display object of the class's display class, initialised for tag; null when the
  // class names none or its display class is not registered.
  static redov::Result<redov::StrongRef<redov::CustomDataTagDisplayInterface>>
  MakeDisplayObject(const redov::CustomDataTagClassInterface& dataClass, BaseList2D* tag);
  // Makes target's entry a copy of source's entry (both must exist).
  static redov::Result<void> CopyEntry(redov::MeshMap& target, Int64 targetEntry, const redov::MeshMap& source,
                                       Int64 sourceEntry);
  // The object the tag this data belongs to is attached to, or null.
  BaseObject* GetTagObject() const;
  // The class id registered for the type of the tag this data belongs to; illegal state when none.
  redov::Result<redov::Id> GetRegisteredClassId() const;

  redov::BaseArray<CornerRecord> _cornerRecords;
  redov::BaseArray<SourceEntry> _sourceCorners;
  redov::StrongRef<redov::ValueArray> _centerValues;
  redov::StrongRef<redov::ValueArray> _sourceValues;
  redov::BaseArray<Vector> _centerPositions;
  // Values recorded in _sourceValues (the array grows ahead of it, by doubling).
  Int64 _sourceValueCount = 0;
  // Set while applying when a record named an edge, projection, row or value out of range.
  Bool _recordMalformed = false;
  Int32 _mode = static_cast<Int32>(CUSTOMDATATAG_MODE::POLYVERTEX);
  redov::MeshMapContainer _data;
  redov::StrongRef<redov::CustomDataTagClassInterface> _dataClass;
  redov::StrongRef<redov::CustomDataTagDisplayInterface> _displayClass;
  // The mesh-map class of _data's map, held as long as the map uses it.
  redov::StrongRef<redov::ClassObject> _meshMapClass;
};
