// A fresh folder for a test's files, removed with everything in it when the test ends.
#pragma once

#include <string>

namespace testsupport
{

class TempFolder
{
public:
  // Makes a new folder under the system's temporary folder; asserts on failure.
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The path of name inside the folder.
  std::string Path(const std::string& name) const { return _path + "/" + name; }
  // Writes text to the file name inside the folder; its path.
  std::string Write(const std::string& name, const std::string& text) const;
  // The names of the entries in the folder, sorted.
  std::string List() const;

private:
  std::string _path;
};

// The whole content of the file at path ("" when it cannot be read).
std::string ReadText(const std::string& path);

// The mode bits of the file at path, set-id and sticky bits included (-1 when there is none).
int ModeOf(const std::string& path);

// The owner and group of the file at path as "uid:gid" ("-1:-1" when there is none).
std::string OwnerOf(const std::string& path);

} // namespace testsupport
