// Mesh files by extension: kinds, and a document file carrying an object with its n-gons and tags.
#include <gtest/gtest.h>

#include "examples.h"
#include "meshfile.h"
#include "objreader.h"
#include "redov/core/alloc.h"
#include "support/host/hostfixtures.h"
#include "support/tempfolder.h"
#include "veriri/documentfile.h"

using namespace zhost;

// The extension after the last dot of the final path part decides, in any case: 'dir.v2/A.OBJ' is
// OBJ, while 'dir.obj/mesh' and the bare 'obj' have no extension and, like '.ply', are UNKNOWN.
TEST(MeshFile, KindsFollowTheExtensionInAnyCase)
{
  const struct
  {
    const char* path;
    MESHFILE_KIND kind;
  } rows[] = {
    {"a.obj", MESHFILE_KIND::OBJ},           {"dir.v2/A.OBJ", MESHFILE_KIND::OBJ},
    {"scene.vdoc", MESHFILE_KIND::DOCUMENT}, {"scene.VDoc", MESHFILE_KIND::DOCUMENT},
    {"mesh.ply", MESHFILE_KIND::UNKNOWN},    {"dir.obj/mesh", MESHFILE_KIND::UNKNOWN},
    {"obj", MESHFILE_KIND::UNKNOWN},
  };
  for (const auto& row : rows)
    EXPECT_EQ(GetMeshFileKind(row.path), row.kind) << row.path;
}

TEST(MeshFile, DocumentFileKeepsTheObjectItsNgonsAndTags)
{
  testsupport::TempFolder folder;
  redov::Result<PolygonObjectPtr> prism = ReadObjText(MakeExampleText("prism", 0).GetValue(), "prism.obj");
  ASSERT_TRUE(prism.IsOk());
  const std::string path = folder.Path("prism.vdoc");
  ASSERT_TRUE(WriteMeshFile(*prism.GetValue(), path).IsOk());
  redov::Result<PolygonObjectPtr> read = ReadMeshFile(path);
  ASSERT_TRUE(read.IsOk()) << read.GetError().GetMessage();
  const PolygonObject& object = *read.GetValue();
  EXPECT_EQ(object.GetName(), "prism");
  EXPECT_EQ(object.GetPointCount(), prism.GetValue()->GetPointCount());
  EXPECT_EQ(object.GetPolygonCount(), prism.GetValue()->GetPolygonCount());
  // The prism example holds two n-gons, and they must come back as n-gons.
  EXPECT_EQ(object.CountNgons(), 2);
  // Selections and UV seam points are compared with the object that was written, so both tags must
  // survive the document.
  EXPECT_EQ(testsupport::PolygonSelectionCounts(object), testsupport::PolygonSelectionCounts(*prism.GetValue()));
  EXPECT_EQ(testsupport::CountUvSeamPoints(object), testsupport::CountUvSeamPoints(*prism.GetValue()));
  // Nothing but the written file is left in the folder.
  EXPECT_EQ(folder.List(), "prism.vdoc");

  // A document without a polygon object has nothing to read.
  DocumentPtr empty(BaseDocument::Alloc());
  const std::string emptyPath = folder.Path("empty.vdoc");
  ASSERT_TRUE(SaveDocument(*empty, emptyPath).IsOk());
  redov::Result<PolygonObjectPtr> none = ReadMeshFile(emptyPath);
  ASSERT_TRUE(none.IsError());
  EXPECT_EQ(none.GetError().GetMessage(), emptyPath + ": holds no polygon object");

  // Texture coordinates and normals are thickened as 32-bit floats: a document holding larger ones
  // is neither read nor written, as an OBJ file holding them is not.
  const struct
  {
    Int32 type;
    const char* message;
  } beyondFloat[] = {
    {Tuvw, ": object \"prism\": uvw tag, polygon 3, holds a value a 32-bit float cannot hold"},
    {Tnormal, ": object \"prism\": normal tag, polygon 3, holds a value a 32-bit float cannot hold"},
  };
  for (const auto& row : beyondFloat)
  {
    SCOPED_TRACE(row.message);
    // A fresh clone for each row keeps the prism read above unchanged.
    PolygonObjectPtr copy(static_cast<PolygonObject*>(prism.GetValue()->GetClone(COPYFLAGS::NONE)));
    ASSERT_TRUE(copy);
    BaseTag* tag = copy->GetTag(row.type);
    // Without the tag, one is created with an entry per polygon, so there is a value to spoil.
    if (!tag)
      tag = copy->CreateDataTag(row.type, copy->GetPolygonCount());
    ASSERT_NE(tag, nullptr);
    // The tag is viewed as Vectors, four per polygon (corners a to d), so 3 * 4 + 2 is corner c of
    // polygon 3, the polygon the message names. -1e39 is past the largest 32-bit float, about
    // 3.4e38.
    static_cast<Vector*>(tag->GetLowlevelDataAddressW())[3 * 4 + 2].y = -1e39;
    const std::string written = folder.Path("written.vdoc");
    const redov::Result<void> refused = WriteMeshFile(*copy, written);
    ASSERT_TRUE(refused.IsError());
    EXPECT_EQ(refused.GetError().GetMessage(), written + row.message);
    DocumentPtr document(BaseDocument::Alloc());
    // SaveDocument accepts the value, so here it is the reader that refuses it. release hands the
    // clone to the document.
    document->InsertObjectLast(copy.release());
    const std::string saved = folder.Path("saved.vdoc");
    ASSERT_TRUE(SaveDocument(*document, saved).IsOk());
    redov::Result<PolygonObjectPtr> reread = ReadMeshFile(saved);
    ASSERT_TRUE(reread.IsError());
    EXPECT_EQ(reread.GetError().GetMessage(), saved + row.message);
  }
}

// The nth allocation is made to fail, with nth counting up from 1 until a read succeeds. Each
// allocation of a read therefore fails once, and each of those failures must be out of memory and
// name the file.
TEST(MeshFile, MemoryRunningOutNamesTheFileAndWhatItHolds)
{
  testsupport::TempFolder folder;
  // An OBJ file says how many faces it holds; a document (the OBJ text saved as one) names the part it
  // was reading, never its damage.
  const struct
  {
    const char* name;
    const char* text;
    const char* words;
  } rows[] = {
    {"quad.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n", "read 1 face"},
    {"two.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\n\tf 1 2 3\r f 3 2 1\ro f1\n#f 1 2 3\n", "read 2 faces"},
    {"crlf.obj", "v 0 0 0\r\nv 1 0 0\r\nv 1 1 0\r\nf 1 2 3\r\nf\t3 2 1\r\nf 1 3 2", "read 3 faces"},
    {"quad.vdoc", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 1\ng lid\nf 1/1 2/2 3/1 4/2\n", "read "},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    const std::string path = folder.Write(row.name, row.text);
    const Bool document = GetMeshFileKind(path) == MESHFILE_KIND::DOCUMENT;
    // The text is saved as a document at that path, so the document reader runs, not the OBJ one.
    if (document)
    {
      redov::Result<PolygonObjectPtr> quad = ReadObjText(row.text, "quad.obj");
      ASSERT_TRUE(quad.IsOk());
      ASSERT_TRUE(WriteMeshFile(*quad.GetValue(), path).IsOk());
    }
    redov::Int failures = 0;
    for (redov::Int nth = 1;; ++nth)
    {
      redov::Result<PolygonObjectPtr> read = redov::Result<PolygonObjectPtr>(redov::OutOfMemoryError());
      {
        // The scope closes before the checks, so only ReadMeshFile's own allocations fail.
        redov::AllocFailureScope failure(nth);
        read = ReadMeshFile(path);
      }
      if (read.IsOk())
        break;
      ++failures;
      ASSERT_TRUE(read.GetError().Is(redov::ERROR_TYPE::OUT_OF_MEMORY)) << read.GetError().GetMessage();
      const std::string said = read.GetError().GetMessage();
      // A document message is checked by prefix, since the part named after 'read ' depends on
      // which allocation failed.
      if (document)
        EXPECT_EQ(said.rfind(path + ": not enough memory to " + row.words, 0), 0u) << said << ", allocation " << nth;
      else
        EXPECT_EQ(said, path + ": not enough memory to " + row.words) << "allocation " << nth;
    }
    EXPECT_GT(failures, 0) << "the failures were injected";
  }
}
