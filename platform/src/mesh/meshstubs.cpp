// Temporary: operations not written yet report that they are not implemented.
#include "redov/mesh/meshmapcontainer.h"
#include "redov/mesh/meshobject.h"
#include "redov/mesh/meshvaluetypes.h"

namespace redov
{

#define NOT_YET return FunctionNotImplementedError(__func__)

Result<MeshVertexPair> MeshEdge::GetVertices(const MeshObjectInterface&) const { NOT_YET; }
Result<MeshVertexPair> MeshEdge::GetVertices(const MeshPolygon&) const { NOT_YET; }
Result<MeshEdge> MeshEdge::GetAdjacentEdge(const MeshObjectInterface&, MeshValue) const { NOT_YET; }

Bool MeshPolygonList::Contains(MeshValue) const { return false; }
String MeshPolygonList::ToString() const { return "[]"; }
MeshPolygonList MeshVertexPolygonLists::operator[](Int) const { return {}; }
Result<void> MeshVertexPolygonLists::AppendEmpty(Int) { NOT_YET; }
void MeshVertexPolygonLists::Reset() {}
Int MeshVertexPolygonLists::GetMemoryUsage() const { return 0; }

Bool operator==(const VertexUV&, const VertexUV&) { return false; }
Bool operator<(const VertexUV&, const VertexUV&) { return false; }
Bool operator==(const VertexUVW&, const VertexUVW&) { return false; }
Bool operator<(const VertexUVW&, const VertexUVW&) { return false; }
Bool operator==(const VertexNormal&, const VertexNormal&) { return false; }
Bool operator<(const VertexNormal&, const VertexNormal&) { return false; }
Bool operator==(const VertexRGB&, const VertexRGB&) { return false; }
Bool operator<(const VertexRGB&, const VertexRGB&) { return false; }
Bool operator==(const VertexRGBA&, const VertexRGBA&) { return false; }
Bool operator<(const VertexRGBA&, const VertexRGBA&) { return false; }
Bool operator==(const VertexWeight&, const VertexWeight&) { return false; }
Bool operator<(const VertexWeight&, const VertexWeight&) { return false; }
template <>
const DataType& GetDataType<VertexUV>() { static DataType t; return t; }
template <>
const DataType& GetDataType<VertexUVW>() { static DataType t; return t; }
template <>
const DataType& GetDataType<VertexNormal>() { static DataType t; return t; }
template <>
const DataType& GetDataType<VertexRGB>() { static DataType t; return t; }
template <>
const DataType& GetDataType<VertexRGBA>() { static DataType t; return t; }
template <>
const DataType& GetDataType<VertexWeight>() { static DataType t; return t; }

Result<void> RegisterMeshMapClass(const MeshMapClassInterface&) { NOT_YET; }
void UnregisterMeshMapClass(const Id&) {}
const MeshMapClassInterface* FindMeshMapClass(const Id&) { return nullptr; }

const void* ConstGenericVertex::GetJoinedValue() const { return nullptr; }
Int ConstGenericVertex::GetEntryCount() const { return 0; }
MeshValue ConstGenericVertex::GetPolygonIndexAtIndex(Int) const { return MeshConstant::INVALID; }
Bool ConstGenericVertex::GetJoined(Int) const { return false; }
const void* ConstGenericVertex::GetPolyDataValueAtIndex(Int) const { return nullptr; }
Int ConstGenericVertex::FindEntry(MeshValue) const { return -1; }
Int ConstGenericVertex::GetGroupStart(Int) const { return -1; }
const void* ConstGenericVertex::GetValueAtPolygon(MeshValue) const { return nullptr; }
String ConstGenericVertex::ToString() const { return {}; }
Bool ConstGenericVertex::SizeMatches(std::size_t) const { return false; }
Result<void> GenericVertex::SetJoinedValue(const void*) { NOT_YET; }
void* GenericVertex::GetWritableJoinedValue() { return nullptr; }
Result<void> GenericVertex::AllocDisjoint(Int) { NOT_YET; }
Result<void> GenericVertex::SetPolygonIndexAtIndex(Int, MeshValue) { NOT_YET; }
Result<void> GenericVertex::SetJoined(Int, Bool) { NOT_YET; }
Result<void> GenericVertex::SetPolyDataValueAtIndex(Int, const void*) { NOT_YET; }
void* GenericVertex::GetWritablePolyDataValueAtIndex(Int) { return nullptr; }
Result<void> GenericVertex::CopyFrom(const ConstGenericVertex&) { NOT_YET; }
Error GenericVertex::SizeMismatchError() { return IllegalArgumentError("GenericVertex: value size does not match the data type"); }

MeshMap::MeshMap(MeshMap&&) noexcept {}
MeshMap& MeshMap::operator=(MeshMap&&) noexcept { return *this; }
Result<void> MeshMap::Init(const MeshMapClassInterface&, MESHMAPTYPE, Int) { NOT_YET; }
void MeshMap::Free() {}
Bool MeshMap::HasDisjointVertices() const { return false; }
Result<void> MeshMap::Resize(Int, Int32) { NOT_YET; }
Result<void> MeshMap::CopyFrom(const MeshMap&) { NOT_YET; }
Result<void> MeshMap::MakeSparse() { NOT_YET; }
MeshValue MeshMap::GetSlotIndex(Int) const { return MeshConstant::INVALID; }
Result<void> MeshMap::RemoveVertexSlot(Int) { NOT_YET; }
Result<void> MeshMap::AddVertexSlot(Int) { NOT_YET; }
Result<ConstGenericVertex> MeshMap::GetVertex(Int) const { NOT_YET; }
Result<GenericVertex> MeshMap::GetWritableVertex(Int) { NOT_YET; }
Result<ConstGenericVertex> MeshMap::GetSlot(Int) const { NOT_YET; }
Result<GenericVertex> MeshMap::GetWritableSlot(Int) { NOT_YET; }
const void* MeshMap::GetValueAtPolygon(Int, MeshValue) const { return nullptr; }
Result<void> MeshMap::SetJoinedValue(Int, const void*) { NOT_YET; }
void* MeshMap::GetWritableValueStorage() { return nullptr; }
const void* MeshMap::GetValueStorage() const { return nullptr; }
String MeshMap::ToString() const { return {}; }
Result<void> MeshMap::Compact(const MeshValue*, Int, Int, const MeshValue*, Int) { NOT_YET; }
Int MeshMap::GetMemoryUsage() const { return 0; }

Result<void> MeshMapContainer::Init(const MeshMapClassInterface&, Int64, MESHMAPTYPE) { NOT_YET; }
Result<void> MeshMapContainer::Init(const Id&, Int64, MESHMAPTYPE) { NOT_YET; }
Result<void> MeshMapContainer::Resize(Int64) { NOT_YET; }
Result<void> MeshMapContainer::CopyFrom(const MeshMapContainer&) { NOT_YET; }
void MeshMapContainer::Reset() {}
Result<MeshMap*> MeshMapContainer::GetWritableMeshMap() { NOT_YET; }
Result<const MeshMap*> MeshMapContainer::GetMeshMap() const { NOT_YET; }

void MeshIndexSelection::Reset() {}
Result<void> MeshIndexSelection::Select(MeshValue) { NOT_YET; }
Result<void> MeshIndexSelection::SelectRange(MeshValue, MeshValue) { NOT_YET; }
void MeshIndexSelection::Deselect(MeshValue) {}
Bool MeshIndexSelection::IsSelected(MeshValue) const { return false; }
Result<void> MeshIndexSelection::CopyFrom(const MeshIndexSelection&) { NOT_YET; }
Result<void> MeshIndexSelection::Renumber(const MeshValue*, Int) { NOT_YET; }
void MeshVertexSelection::Reset() {}
void MeshVertexSelection::Deselect(MeshValue) {}
Result<void> MeshVertexSelection::SelectCorner(MeshValue, MeshValue) { NOT_YET; }
Bool MeshVertexSelection::GetCornerList(MeshValue, MeshPolygonList&) const { return false; }
Result<void> MeshVertexSelection::CopyFrom(const MeshVertexSelection&) { NOT_YET; }
Result<void> MeshVertexSelection::Renumber(const MeshValue*, Int, const MeshValue*, Int) { NOT_YET; }

void MeshEdgeSelection::Reset() {}
Result<void> MeshEdgeSelection::Reserve(Int) { NOT_YET; }
Result<void> MeshEdgeSelection::Select(const MeshEdge&) { NOT_YET; }
void MeshEdgeSelection::Deselect(const MeshEdge&) {}
Bool MeshEdgeSelection::IsSelected(const MeshEdge&) const { return false; }
Int MeshEdgeSelection::GetCount() const { return 0; }
Bool MeshEdgeSelection::FindNext(const MeshEdge*, MeshEdge&) const { return false; }
Int MeshEdgeSelection::FindNextPolygon(Int) const { return -1; }
Result<void> MeshEdgeSelection::GetPolygonEdges(MeshValue, BaseArray<MeshEdge>&) const { NOT_YET; }
Result<void> MeshEdgeSelection::GetPolygonEdgeVertexPairs(const MeshObjectInterface&, MeshValue, BaseArray<MeshVertexPair>&) const { NOT_YET; }
Result<void> MeshEdgeSelection::CopyFrom(const MeshEdgeSelection&) { NOT_YET; }
Result<void> MeshEdgeSelection::Renumber(const MeshValue*, Int) { NOT_YET; }
Int MeshEdgeSelection::LowerBound(const MeshEdge&) const { return 0; }
MeshEdgeSelectionIterator MeshEdgeSelection::begin() const { return MeshEdgeSelectionIterator(this, true); }
MeshEdgeSelectionIterator MeshEdgeSelection::end() const { return MeshEdgeSelectionIterator(this, true); }
MeshEdgeSelectionIterator::MeshEdgeSelectionIterator(const MeshEdgeSelection* selection, Bool atEnd) : _selection(selection), _atEnd(atEnd) {}
MeshEdgeSelectionIterator& MeshEdgeSelectionIterator::operator++() { _atEnd = true; return *this; }

ModelingContext::~ModelingContext() {}
void ModelingContext::Clear() {}

MeshObjectInterface::~MeshObjectInterface() {}
void MeshObjectInterface::Reset() {}
Result<void> MeshObjectInterface::CopyFrom(const MeshObjectInterface&) { NOT_YET; }
void MeshObjectInterface::ClearChangeFlags(MESHCHANGEFLAGS) {}
MeshPolygon* MeshObjectInterface::GetPolygon(Int) { return nullptr; }
const MeshPolygon* MeshObjectInterface::GetPolygon(Int) const { return nullptr; }
MeshPolygonList MeshObjectInterface::GetVertexPolygons(Int) const { return {}; }
Result<MeshMap*> MeshObjectInterface::AppendMeshMap(const Id&, MESHMAPTYPE) { NOT_YET; }
Result<MeshMap*> MeshObjectInterface::AppendMeshMap(const MeshMapClassInterface&, MESHMAPTYPE) { NOT_YET; }
Vector MeshObjectInterface::GetVertexPosition(Int) const { return {}; }
Result<void> MeshObjectInterface::SetVertexPosition(Int, const Vector&) { NOT_YET; }
Result<MeshValue> MeshObjectInterface::AppendVertex() { NOT_YET; }
Result<MeshValue> MeshObjectInterface::AppendVertices(Int, Int32, ModelingContext&) { NOT_YET; }
Result<MeshValue> MeshObjectInterface::AppendPolygon() { NOT_YET; }
Result<MeshValue> MeshObjectInterface::AppendPolygons(Int, Int32) { NOT_YET; }
Result<void> MeshObjectInterface::Initialize() { NOT_YET; }
Vector MeshObjectInterface::CalculatePolygonNormal(Int, Bool, Int32) const { return {}; }
Result<void> MeshObjectInterface::TessellatePolygon(ModelingContext&, Int, Int32) { NOT_YET; }
Result<void> MeshObjectInterface::AppendVertexSelections(Int) { NOT_YET; }
Result<void> MeshObjectInterface::AppendEdgeSelections(Int) { NOT_YET; }
Result<void> MeshObjectInterface::AppendPolygonSelections(Int) { NOT_YET; }
Result<MeshVertexSelection*> MeshObjectInterface::AppendVertexSelection() { NOT_YET; }
Result<MeshEdgeSelection*> MeshObjectInterface::AppendEdgeSelection() { NOT_YET; }
Result<MeshPolygonSelection*> MeshObjectInterface::AppendPolygonSelection() { NOT_YET; }
Result<void> MeshObjectInterface::FindEdges(MeshValue, MeshValue, BaseArray<MeshEdge>&) const { NOT_YET; }
Result<void> MeshObjectInterface::FindConnectedPolygons(const MeshEdge&, const MeshMap*, IndexSet&) const { NOT_YET; }
Result<void> MeshObjectInterface::FindConnectedPolygons(const MeshMap*, MeshValue, MeshValue, Int32, IndexSet&) const { NOT_YET; }
Result<void> MeshObjectInterface::FindConnectedPolygonGroups(const MeshMap*, MeshValue, BaseArray<IndexSet>&) const { NOT_YET; }
Result<void> MeshObjectInterface::RemovePolygons(ModelingContext&, const IndexSet&, Bool) { NOT_YET; }
Result<void> MeshObjectInterface::Compact(ModelingContext&, Bool, MeshCompactCallback*) { NOT_YET; }
Result<void> MeshObjectInterface::ReverseOutlines(ModelingContext&, const IndexSet&) { NOT_YET; }
Int MeshObjectInterface::GetMemoryUsage() const { return 0; }

MeshObjectRef& MeshObjectRef::operator=(const MeshObjectRef& other) { _mesh = other._mesh; return *this; }
MeshObjectRef& MeshObjectRef::operator=(MeshObjectRef&& other) noexcept { _mesh = other._mesh; other._mesh = nullptr; return *this; }
Result<MeshObjectRef> MeshObjectRef::Create() { NOT_YET; }
void MeshObjectRef::AddReference() {}
void MeshObjectRef::Release() { _mesh = nullptr; }

} // namespace redov
