// Shared facts of the document file format: header, limits, value kinds and the checks that
// both the writer and the reader apply, so that whatever is written can be read back.
#pragma once

#include "redov/core/result.h"
#include "veriri/basedocument.h"
#include "veriri/documentfile.h"
#include "veriri/filestream.h"
#include "veriri/polygonobject.h"

// First value of every document file.
inline constexpr const char* DOCUMENT_MAGIC = "VDOC";
// Format version this host writes and reads.
inline constexpr Int32 DOCUMENT_FORMAT_VERSION = 1;

// Number of selection sets stored for an object: 7 for polygon objects, 2 for point
// objects, 0 for others.
Int32 StoredSelectionCount(const BaseObject& object);

// True when tags of type can be made when a document is read (built-in kinds and registered
// tag plugins).
Bool IsStorableTagType(Int32 type);

// Checks that the object's matrix holds only finite numbers; an illegal-argument error naming the
// object otherwise.
redov::Result<void> CheckObjectMatrix(const BaseObject& object);

// Checks that the object's points (and polygons) are held when it has any, that every point is
// finite, that every polygon corner names a point of the object, every selection set only its
// points, polygons or edges (four per polygon) and every n-gon code a polygon of it; an
// illegal-argument error naming the object and the element otherwise.
redov::Result<void> CheckObjectGeometry(const PointObject& object);

// Checks that the keys of the object's point animation track (whose data the host reads back as
// point positions) hold only finite points and tangents; an illegal-argument error naming the
// object and the key otherwise.
redov::Result<void> CheckPointAnimation(const BaseObject& object);

// Checks that a tag of a point object that holds one record per point or polygon (variable tags,
// subdivision weights) holds as many as the object has, with their data (only a soft selection may
// be stored without), and only finite values, that joint weights and pose morphs hold only finite
// values, and that a selection tag selects only points, polygons or edges of the object; an illegal-argument error
// naming the object and the tag otherwise. Other tags, and tags of other objects, pass.
redov::Result<void> CheckTagRecords(const BaseObject& object, const BaseTag& tag);
