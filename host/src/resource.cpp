// Module resources: string tables and description files read from a resource folder, the
// process-wide store of descriptions, and TIFF icons.
#include "veriri/resource.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <vector>

#include "redov/core/newobj.h"
#include "veriri/hostalloc.h"

using redov::Result;

namespace
{
// The process-wide store of loaded descriptions; each is owned here until its module frees it.
struct DescriptionStore
{
  std::mutex mutex;
  redov::BaseArray<DescriptionResource*> descriptions;
};

DescriptionStore& GetDescriptionStore()
{
  static DescriptionStore store;
  return store;
}

// Index of the stored description called name, or -1 (store locked by the caller).
redov::Int FindStoredDescription(const DescriptionStore& store, const String& name)
{
  for (redov::Int index = 0; index < store.descriptions.GetCount(); ++index)
  {
    if (store.descriptions[index]->name == name)
      return index;
  }
  return -1;
}

// Removes and frees the stored description called name; false when none.
Bool EraseStoredDescription(const String& name)
{
  DescriptionStore& store = GetDescriptionStore();
  std::lock_guard lock(store.mutex);
  const redov::Int index = FindStoredDescription(store, name);
  if (index < 0)
    return false;
  DescriptionResource* description = store.descriptions[index];
  redov::DeleteObj(description);
  (void)store.descriptions.Erase(index);
  return true;
}

// An error naming the file and line of a resource that cannot be used.
redov::Error ResourceError(const std::filesystem::path& file, Int32 line, const char* problem)
{
  if (line > 0)
    return redov::IllegalArgumentError(redov::FormatString("@:@: @", file.string(), line, problem));
  return redov::IllegalArgumentError(redov::FormatString("@: @", file.string(), problem));
}

// Reads a double-quoted text at the stream's position; false when there is none.
Bool ReadQuoted(std::istringstream& in, String& text)
{
  in >> std::ws;
  if (in.peek() != '"')
    return false;
  in.get();
  return static_cast<Bool>(std::getline(in, text, '"'));
}

// True for lines that hold nothing to read (empty or comments).
Bool IsBlankLine(const String& line)
{
  const auto first = line.find_first_not_of(" \t\r");
  return first == String::npos || line[first] == '#';
}

// The data type of a description kind word, or 0 for an unknown word.
Int32 DataTypeOfKind(const String& kind)
{
  if (kind == "GROUP")
    return DTYPE_GROUP;
  if (kind == "REAL")
    return DTYPE_REAL;
  if (kind == "BOOL")
    return DTYPE_BOOL;
  if (kind == "LONG")
    return DTYPE_LONG;
  if (kind == "BUTTON")
    return DTYPE_BUTTON;
  if (kind == "LINK")
    return DTYPE_BASELISTLINK;
  return 0;
}

// Calls readLine with the fields of every line of file that is not blank or a comment; an error
// naming the file when it cannot be read, and readLine's error otherwise.
Result<void> ReadResourceLines(const std::filesystem::path& file,
                               const std::function<Result<void>(std::istringstream&, Int32)>& readLine)
{
  std::ifstream in(file);
  if (!in)
    return ResourceError(file, 0, "cannot be read");
  String line;
  for (Int32 lineNumber = 1; std::getline(in, line); ++lineNumber)
  {
    if (IsBlankLine(line))
      continue;
    std::istringstream fields(line);
    RETURN_IF_ERROR(readLine(fields, lineNumber));
  }
  return redov::OK;
}

// The files of folder with extension, in name order (none when the folder is missing).
std::vector<std::filesystem::path> ListResourceFiles(const String& folder, const char* extension)
{
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (const auto& item : std::filesystem::directory_iterator(folder, error))
  {
    if (item.path().extension() == extension)
      files.push_back(item.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Reads a description file: one parameter per line; an error naming the file and line.
Result<void> ReadDescriptionFile(const std::filesystem::path& file, DescriptionResource& description)
{
  return ReadResourceLines(file, [&](std::istringstream& fields, Int32 lineNumber) -> Result<void> {
    String kind;
    DescriptionResourceEntry entry;
    fields >> kind >> entry.id >> entry.group;
    entry.dataType = DataTypeOfKind(kind);
    if (!fields || entry.dataType == 0 || !ReadQuoted(fields, entry.name))
      return ResourceError(file, lineNumber, "expected KIND id group \"name\" [\"short name\"]");
    if (!ReadQuoted(fields, entry.shortName))
      entry.shortName = entry.name;
    RETURN_IF_ERROR(description.entries.Append(std::move(entry)));
    return redov::OK;
  });
}

// Moves description into the store under its name; an error when the name is taken.
Result<void> StoreDescription(DescriptionResource*& description, const std::filesystem::path& file)
{
  DescriptionStore& store = GetDescriptionStore();
  std::lock_guard lock(store.mutex);
  if (FindStoredDescription(store, description->name) >= 0)
    return ResourceError(file, 0, "a description of this name is already loaded");
  RETURN_IF_ERROR(store.descriptions.Append(description));
  description = nullptr;
  return redov::OK;
}
} // namespace

const DescriptionResource* FindDescriptionResource(const String& name)
{
  DescriptionStore& store = GetDescriptionStore();
  std::lock_guard lock(store.mutex);
  const redov::Int index = FindStoredDescription(store, name);
  return index < 0 ? nullptr : store.descriptions[index];
}

Result<void> ModuleResource::Load(const String& folder)
{
  Free();
  Result<void> result = [&]() -> Result<void> {
    const std::filesystem::path root(folder);
    std::error_code error;
    if (!std::filesystem::is_directory(root, error))
      return ResourceError(root, 0, "resource folder not found");
    RETURN_IF_ERROR(LoadStrings((root / "strings").string()));
    return LoadDescriptions((root / "description").string());
  }();
  if (result.IsError())
  {
    Free();
    return result;
  }
  _folder = folder;
  _loaded = true;
  return redov::OK;
}

Result<void> ModuleResource::LoadStrings(const String& folder)
{
  for (const std::filesystem::path& file : ListResourceFiles(folder, ".str"))
  {
    auto readString = [&](std::istringstream& fields, Int32 lineNumber) -> Result<void> {
      StringEntry entry;
      fields >> entry.id;
      if (!fields || !ReadQuoted(fields, entry.text))
        return ResourceError(file, lineNumber, "expected id \"text\"");
      RETURN_IF_ERROR(_strings.Append(std::move(entry)));
      return redov::OK;
    };
    RETURN_IF_ERROR(ReadResourceLines(file, readString));
  }
  return redov::OK;
}

Result<void> ModuleResource::LoadDescriptions(const String& folder)
{
  for (const std::filesystem::path& file : ListResourceFiles(folder, ".res"))
  {
    ASSIGN_OR_RETURN(DescriptionResource * description, redov::NewObj<DescriptionResource>());
    const String name = file.stem().string();
    description->name = name;
    Result<void> stored = ReadDescriptionFile(file, *description);
    if (stored.IsOk())
      stored = StoreDescription(description, file);
    if (stored.IsError())
    {
      redov::DeleteObj(description);
      return stored;
    }
    if (_descriptionNames.Append(name).IsError())
    {
      (void)EraseStoredDescription(name);
      return redov::OutOfMemoryError();
    }
  }
  return redov::OK;
}

void ModuleResource::Free()
{
  for (const String& name : _descriptionNames)
    (void)EraseStoredDescription(name);
  _descriptionNames.Reset();
  _strings.Reset();
  _folder.clear();
  _loaded = false;
}

String ModuleResource::LoadString(Int32 id) const
{
  for (const StringEntry& entry : _strings)
  {
    if (entry.id == id)
      return entry.text;
  }
  return String();
}

namespace
{
// Reads an unsigned integer of size bytes at offset in the byte order of the file.
UInt32 ReadTiffValue(const String& bytes, size_t offset, size_t size, Bool bigEndian)
{
  UInt32 value = 0;
  for (size_t index = 0; index < size; ++index)
  {
    const size_t at = bigEndian ? offset + index : offset + size - 1 - index;
    value = (value << 8) | static_cast<UChar>(bytes[at]);
  }
  return value;
}

// Reads the width and height of a TIFF file; false when it is missing or not a TIFF.
Bool ReadTiffSize(const String& path, Int32& width, Int32& height)
{
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  std::ostringstream content;
  content << in.rdbuf();
  const String bytes = content.str();
  if (bytes.size() < 8)
    return false;
  const Bool bigEndian = bytes.compare(0, 4, String("MM\0*", 4)) == 0;
  if (!bigEndian && bytes.compare(0, 4, String("II*\0", 4)) != 0)
    return false;
  const size_t directory = ReadTiffValue(bytes, 4, 4, bigEndian);
  if (directory + 2 > bytes.size())
    return false;
  const UInt32 entryCount = ReadTiffValue(bytes, directory, 2, bigEndian);
  width = 0;
  height = 0;
  for (UInt32 entry = 0; entry < entryCount; ++entry)
  {
    const size_t at = directory + 2 + 12 * size_t(entry);
    if (at + 12 > bytes.size())
      return false;
    const UInt32 tag = ReadTiffValue(bytes, at, 2, bigEndian);
    const UInt32 type = ReadTiffValue(bytes, at + 2, 2, bigEndian);
    const UInt32 value = ReadTiffValue(bytes, at + 8, type == 3 ? 2 : 4, bigEndian);
    if (tag == 256)
      width = static_cast<Int32>(value);
    if (tag == 257)
      height = static_cast<Int32>(value);
  }
  return width > 0 && height > 0;
}
} // namespace

BaseBitmap* BaseBitmap::LoadFile(const String& path)
{
  Int32 width = 0;
  Int32 height = 0;
  if (!ReadTiffSize(path, width, height))
    return nullptr;
  BaseBitmap* bitmap = HostNew<BaseBitmap>();
  if (!bitmap)
    return nullptr;
  bitmap->_width = width;
  bitmap->_height = height;
  return bitmap;
}

void BaseBitmap::Free(BaseBitmap*& bitmap)
{
  HostDelete(bitmap);
  bitmap = nullptr;
}

BaseBitmap* BaseBitmap::Clone() const
{
  BaseBitmap* copy = HostNew<BaseBitmap>();
  if (!copy)
    return nullptr;
  copy->_width = _width;
  copy->_height = _height;
  copy->_scale = _scale;
  return copy;
}

void BaseBitmap::SetProperty(Int32 id, Float value)
{
  if (id == BITMAPPROPERTY_SCALE)
    _scale = value;
}
