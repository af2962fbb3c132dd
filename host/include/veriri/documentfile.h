// Document files: a whole BaseDocument (object tree, geometry, selections, n-gon records and
// every tag) written to and read from a FileStream, on disk with the extension ".vdoc".
//
// The stream starts with a magic text and a format version, then holds the top-level objects
// depth first: per object its type, name, matrix, parameter container, kind-specific data
// (points, polygons, selection sets, n-gon records), its tags (each with its type, level,
// name, container and the data the tag writes itself) and its children. A reader checks every
// count and index against what it has read so far; any damage fails the whole load, which
// then frees what it had built.
#pragma once

#include "redov/core/result.h"
#include "veriri/basedocument.h"
#include "veriri/filestream.h"

// File extension of document files.
inline constexpr const char* DOCUMENT_FILE_EXTENSION = ".vdoc";

// Writes doc to the file at path through a temporary file beside it that is renamed over
// path once complete; on any failure the temporary is removed and an existing file at path
// stays as it was. Fails with an out-of-memory error or an error naming the file.
redov::Result<void> SaveDocument(const BaseDocument& doc, const String& path);

// Reads the document file at path; the caller frees the document with BaseDocument::Free.
// Fails with an error naming the file and what is wrong; nothing is left allocated then.
redov::Result<BaseDocument*> LoadDocument(const String& path);

// Appends the document's stored form to stream; out-of-memory or illegal-state error
// (a tag that could not write its data) on failure, with stream left at its old size.
redov::Result<void> WriteDocument(const BaseDocument& doc, FileStream& stream);

// Reads a document's stored form from stream's read position up to its end (trailing bytes
// are an error); the caller frees the document with BaseDocument::Free. Fails with an
// illegal-argument error naming the damaged field, or an out-of-memory error; nothing is
// left allocated then.
redov::Result<BaseDocument*> ReadDocument(FileStream& stream);
