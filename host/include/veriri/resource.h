// Module resources: the string table and parameter descriptions a module ships in its resource
// folder, and icon bitmaps loaded from files there.
//
// Folder layout: strings/*.str hold lines `<id> "<text>"`; description/<name>.res hold one parameter
// per line, `<KIND> <id> <group id> "<name>" ["<short name>"]` (KIND one of GROUP, REAL, BOOL, LONG,
// BUTTON, LINK; group 0 for the top level); '#' starts a comment line. Descriptions enter the host's
// store under their file name; icons are TIFF files read by name.
#pragma once

#include "redov/core/basearray.h"
#include "redov/core/result.h"
#include "veriri/descid.h"

// One parameter of a description resource.
struct DescriptionResourceEntry
{
  Int32 id = 0;
  Int32 dataType = 0;
  Int32 group = 0;
  String name;
  String shortName;
};

// A named description resource: its parameters in file order.
struct DescriptionResource
{
  String name;
  redov::BaseArray<DescriptionResourceEntry> entries;
};

// The description resource stored under name, or null (the store is process-wide; its entries stay
// valid until the resource that loaded them is freed).
const DescriptionResource* FindDescriptionResource(const String& name);

// One module's loaded resources: its string table and the descriptions it put into the store.
class ModuleResource
{
public:
  ModuleResource() = default;
  ~ModuleResource() { Free(); }
  ModuleResource(const ModuleResource&) = delete;
  ModuleResource& operator=(const ModuleResource&) = delete;

  // Reads the strings and descriptions of folder; an error naming the file when the folder or a
  // file cannot be read or a line is malformed, or when a description name is already stored.
  // Nothing stays loaded after an error.
  redov::Result<void> Load(const String& folder);
  // Drops the strings and removes this resource's descriptions from the store.
  void Free();
  // True after a successful Load.
  Bool IsLoaded() const { return _loaded; }
  // The folder loaded from ("" when none).
  const String& GetFolder() const { return _folder; }
  // The string of id, or "" when the table has none.
  String LoadString(Int32 id) const;

private:
  // Reads every *.str file of folder (none is fine) into the string table.
  redov::Result<void> LoadStrings(const String& folder);
  // Reads every *.res file of folder (none is fine) into the store.
  redov::Result<void> LoadDescriptions(const String& folder);

  struct StringEntry
  {
    Int32 id = 0;
    String text;
  };
  Bool _loaded = false;
  String _folder;
  redov::BaseArray<StringEntry> _strings;
  redov::BaseArray<String> _descriptionNames;
};

// An image read from a file; the host's icon type.
class BaseBitmap
{
public:
  // Reads a TIFF file (little- or big-endian header, width and height from the first directory);
  // null when the file is missing or not a TIFF, or memory runs out.
  static BaseBitmap* LoadFile(const String& path);
  // Frees the bitmap (null is fine) and clears the caller's pointer.
  static void Free(BaseBitmap*& bitmap);
  // A copy; null when memory runs out.
  BaseBitmap* Clone() const;

  Int32 GetWidth() const { return _width; }
  Int32 GetHeight() const { return _height; }
  // Property value of id (0.0 when never set); the host reads property 100 as the icon scale.
  Float GetProperty(Int32 id) const { return id == BITMAPPROPERTY_SCALE ? _scale : 0.0; }
  // Sets property id (only 100 is kept).
  void SetProperty(Int32 id, Float value);

  static constexpr Int32 BITMAPPROPERTY_SCALE = 100;

  BaseBitmap() = default;
  BaseBitmap(const BaseBitmap&) = delete;
  BaseBitmap& operator=(const BaseBitmap&) = delete;

private:
  Int32 _width = 0;
  Int32 _height = 0;
  Float _scale = 0.0;
};
