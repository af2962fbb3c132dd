// Fuzzes document loading: arbitrary bytes either fail with an error (leaving nothing
// allocated) or give a document whose objects have finite matrices, whose polygon objects have
// finite points and name only their own points, polygons and edges, and whose stored form reads
// back to the same document, so that writing it, reading that and writing again gives the same
// bytes.
//
// Random bytes rarely get past the header, so an empty corpus directory named on the command
// line is first seeded with a document holding every built-in tag kind.
#include "veriri/documentfile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "fuzz_checks.h"
#include "veriri/animation.h"
#include "veriri/character.h"
#include "veriri/polygonobject.h"

namespace
{
using fuzzchecks::Check;

// The stored form of doc; aborts when it cannot be written.
void WriteOrAbort(const BaseDocument& doc, FileStream& stream) { Check(WriteDocument(doc, stream).IsOk()); }

// A document with a triangle and a quad carrying a link, selections, an n-gon record, a
// point-level animation track and one tag of every built-in kind, and a null child with a
// nested container.
BaseDocument* MakeSeedDocument()
{
  BaseDocument* doc = BaseDocument::Alloc();
  PolygonObject* object = PolygonObject::Alloc(4, 2);
  BaseObject* child = BaseObject::Alloc(Onull);
  Check(doc && object && child);
  doc->InsertObjectLast(object);
  child->InsertUnderLast(object);
  object->GetPointW()[1] = Vector(1, 0, 0);
  object->GetPointW()[2] = Vector(0, 1, 0);
  object->GetPolygonW()[0] = CPolygon{0, 1, 2, 2};
  object->GetPolygonW()[1] = CPolygon{1, 3, 2, 0};
  Check(object->GetDataInstance()->SetLink(1, child).IsOk() && object->GetPointS()->SelectAll(0, 1));
  const UInt32 code = 0;
  Check(object->GetAndBuildNgon() && object->GetNgonBase()->Create(&code, 1));
  for (Int32 type : {Tuvw, Tnormal, Tvertexmap, Tsoftselection, Tsticktexture, Tvertexcolor, Tphong, Tsds,
                     Tpointselection, Tpolygonselection, Tedgeselection, Tweights, Tposemorph})
    Check(object->CreateDataTag(type, type == Tuvw || type == Tnormal ? 2 : 4, object->GetLastTag()) != nullptr);
  Check(static_cast<WeightTag*>(object->GetTag(Tweights))->InitJoints(2, 4));
  MorphNode* node = static_cast<PoseMorphTag*>(object->GetTag(Tposemorph))->AddMorph()->AddNode(object);
  Check(node && node->InitPoints(4) && node->AddUVSet(2) && node->AddVertexMap(4));
  AnimationTrack* track = AnimationTrack::Alloc(ParamId{ID_POINTANIMATION_TRACK, 0});
  Check(track != nullptr);
  object->InsertTrackLast(track);
  AnimationKey* key = track->GetCurve()->AddKey(1.0);
  ParameterValue value;
  value.SetCustomData(PointAnimationData::Alloc(4));
  Check(key && key->WriteParameterValue(ParamId{ID_POINTANIMATION_KEYDATA, DTYPE_POINTANIMATION}, value));
  BaseContainer nested(2);
  Check(nested.SetString(1, "x").IsOk() && child->GetDataInstance()->SetContainer(3, nested).IsOk());
  return doc;
}
// True when every object at or below object has a finite matrix and every polygon object names only
// its own points in its polygons, its own polygons in its n-gon records and its own elements in its
// selections, and has finite points.
Bool AreSoundObjects(BaseObject* object)
{
  for (; object; object = object->GetNext())
  {
    if (!fuzzchecks::HasFiniteMatrix(*object))
      return false;
    PolygonObject* polygons = object->IsInstanceOf(Opolygon) ? static_cast<PolygonObject*>(object) : nullptr;
    if (polygons && (!fuzzchecks::NamesOnlyOwnElements(*polygons) || !fuzzchecks::SelectsOnlyOwnElements(*polygons) ||
                     !fuzzchecks::HasFinitePoints(*polygons)))
      return false;
    if (!AreSoundObjects(object->GetDown()))
      return false;
  }
  return true;
}
} // namespace

// Seeds the first directory argument with the seed document when it is empty.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
  for (int i = 1; i < *argc; ++i)
  {
    const std::filesystem::path corpus((*argv)[i]);
    std::error_code error;
    if ((*argv)[i][0] == '-' || !std::filesystem::is_directory(corpus, error))
      continue;
    if (std::filesystem::is_empty(corpus, error))
    {
      BaseDocument* doc = MakeSeedDocument();
      Check(SaveDocument(*doc, (corpus / "seed.vdoc").string()).IsOk());
      BaseDocument::Free(doc);
    }
    break;
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  FileStream input;
  Check(input.SetBytes(data, static_cast<Int64>(size)));
  redov::Result<BaseDocument*> read = ReadDocument(input);
  if (read.IsError())
  {
    Check(!read.GetError().GetMessage().empty());
    return 0;
  }
  BaseDocument* doc = read.GetValue();
  Check(AreSoundObjects(doc->GetFirstObject()));
  FileStream first;
  WriteOrAbort(*doc, first);
  BaseDocument::Free(doc);
  redov::Result<BaseDocument*> reread = ReadDocument(first);
  Check(reread.IsOk());
  FileStream second;
  WriteOrAbort(*reread.GetValue(), second);
  BaseDocument::Free(reread.GetValue());
  Check(first.GetSize() == second.GetSize());
  Check(std::memcmp(first.GetBytes(), second.GetBytes(), static_cast<std::size_t>(first.GetSize())) == 0);
  return 0;
}
