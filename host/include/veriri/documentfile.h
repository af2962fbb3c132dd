// Document files: a whole BaseDocument (object tree, geometry, selections, n-gon records,
// parameters, animation tracks and every tag) written to and read from a FileStream, on disk
// with the extension ".vdoc".
//
// The stream starts with a magic text and a format version, then holds the document's own
// name, parameters and modeling options and the top-level objects depth first: per object its
// type, name, parameter container, tracks, matrix, info bits, active state, kind-specific data
// (points, polygons, selection sets, n-gon records), its tags (each with its type, level, name,
// container, tracks and the data the tag writes itself) and its children. Links are stored as
// the linked object's number in tree order; a link to anything that is not an object of the
// document is stored empty. Undo entries, markers, dirty counts, message logs and test
// switches are not stored. A reader checks every count and index against what it has read so
// far; any damage fails the whole load, which then frees what it had built.
#pragma once

#include "redov/core/result.h"
#include "veriri/basedocument.h"
#include "veriri/filestream.h"

// File extension of document files.
inline constexpr const char* DOCUMENT_FILE_EXTENSION = ".vdoc";
// Deepest nesting of objects, containers and tracks a document file may hold (each object
// level counts with its own parameters): reading recurses once per level, so a damaged file
// must not be able to ask for more, and the writer refuses what the reader would.
inline constexpr Int32 DOCUMENT_MAX_NESTING = 200;

// Writes doc to the file at path through a temporary file of a unique name, created exclusively
// beside it, that is flushed to the disk and renamed over path once complete
// (redov::ReplacingFile: a replaced file's permission bits are kept); on any failure the
// temporary is removed and an existing file at path stays as it was. Fails with an out-of-memory
// error or "path: cannot write (reason)".
redov::Result<void> SaveDocument(const BaseDocument& doc, const String& path);

// Reads the document file at path; the caller frees the document with BaseDocument::Free.
// Fails with an error naming the file and what is wrong ("path: document file: ..." for damage,
// "path: cannot read the file"), or with the out-of-memory error "path: not enough memory to read"
// and the part it was reading; nothing is left allocated then.
redov::Result<BaseDocument*> LoadDocument(const String& path);

// Appends the document's stored form to stream; out-of-memory or illegal-state error
// (a tag that could not write its data) on failure, with stream left at its old size.
redov::Result<void> WriteDocument(const BaseDocument& doc, FileStream& stream);

// Reads a document's stored form from stream's read position up to its end (trailing bytes
// are an error); the caller frees the document with BaseDocument::Free. Fails with an
// illegal-argument error naming the damaged field, or an out-of-memory error ("not enough memory to
// read" and the part, where there was memory for the words; memory that ran out is never reported
// as damage); nothing is left allocated then.
redov::Result<BaseDocument*> ReadDocument(FileStream& stream);
