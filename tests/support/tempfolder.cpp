// Test folders on the file system.
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <vector>

namespace testsupport
{

TempFolder::TempFolder()
{
  // mkdtemp replaces the six X's in place with a unique suffix and creates the folder. On failure
  // the test is marked failed and the path stays empty.
  std::string pattern = (std::filesystem::temp_directory_path() / "zoradero-test-XXXXXX").string();
  const char* made = mkdtemp(pattern.data());
  EXPECT_NE(made, nullptr) << "cannot make a test folder";
  _path = made ? made : "";
}

TempFolder::~TempFolder()
{
  std::error_code ignored;
  // Removes the whole tree and ignores errors; an empty path from a failed creation is skipped.
  if (!_path.empty())
    std::filesystem::remove_all(_path, ignored);
}

std::string TempFolder::Write(const std::string& name, const std::string& text) const
{
  const std::string path = Path(name);
  // The temporary stream writes and closes at the end of the statement; a failed write is not
  // reported.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::string TempFolder::List() const
{
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(_path))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  std::string list;
  for (const std::string& name : names)
    list += (list.empty() ? "" : " ") + name;
  return list;
}

std::string ReadText(const std::string& path)
{
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

int ModeOf(const std::string& path)
{
  struct stat info = {};
  // Returns the permission bits together with setuid, setgid and sticky, following links, e.g.
  // 0644; the result is -1 when stat fails.
  return ::stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

std::string OwnerOf(const std::string& path)
{
  struct stat info = {};
  if (::stat(path.c_str(), &info) != 0)
    return "-1:-1";
  return std::to_string(info.st_uid) + ":" + std::to_string(info.st_gid);
}

} // namespace testsupport
