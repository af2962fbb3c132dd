// Entries of a folder that are not regular files.
#include "support/specialentries.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace testsupport
{
namespace
{
// "" when a call answered 0, else its reason.
std::string Made(int answer) { return answer == 0 ? "" : std::strerror(errno); }

// Binds a Unix socket to path and closes it, which leaves the socket's entry behind.
std::string MakeSocket(const std::string& path)
{
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  // sun_path must also hold the terminating null, so a path of exactly its size is refused; the
  // memcpy below copies that null.
  if (path.size() >= sizeof(address.sun_path))
    return "the path is too long for a socket";
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int descriptor = socket(AF_UNIX, SOCK_STREAM, 0);
  if (descriptor < 0)
    return std::strerror(errno);
  // Made reads errno before close can change it.
  const std::string bound = Made(bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)));
  // Closing the socket leaves the bound entry on disk.
  close(descriptor);
  return bound;
}
} // namespace

// Each kind maps to one system call, with the failure reason taken from errno. The modes given are
// still reduced by the process's umask.
std::string MakeEntry(ENTRY_KIND kind, const std::string& path)
{
  switch (kind)
  {
    case ENTRY_KIND::FIFO: return Made(mkfifo(path.c_str(), 0644));
    case ENTRY_KIND::DEVICE:
    {
      const std::string made = Made(mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)));
      // Only a failure gets the device prefix; success stays "".
      return made.empty() ? made : "cannot make a device node (" + made + ")";
    }
    case ENTRY_KIND::SOCKET: return MakeSocket(path);
    case ENTRY_KIND::FOLDER: return Made(mkdir(path.c_str(), 0755));
    case ENTRY_KIND::LINK_TO_FIFO:
    {
      const std::string fifo = path + ".fifo";
      const std::string made = Made(mkfifo(fifo.c_str(), 0644));
      // The link is made only when its FIFO was made.
      return made.empty() ? Made(symlink(fifo.c_str(), path.c_str())) : made;
    }
    case ENTRY_KIND::LINK_TO_NULL_DEVICE: return Made(symlink("/dev/null", path.c_str()));
    // Nothing is made at the target, so the link dangles.
    case ENTRY_KIND::LINK_TO_NOTHING: return Made(symlink((path + ".missing").c_str(), path.c_str()));
  }
  // Reached only for a value outside the enumerators.
  return "unknown kind";
}

std::string DescribeEntry(const std::string& path)
{
  struct stat info = {};
  // lstat describes a link itself instead of its target.
  if (::lstat(path.c_str(), &info) != 0)
    return "none";
  if (S_ISFIFO(info.st_mode))
    return "fifo";
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
    return "device " + std::to_string(major(info.st_rdev)) + "," + std::to_string(minor(info.st_rdev));
  if (S_ISSOCK(info.st_mode))
    return "socket";
  if (S_ISDIR(info.st_mode))
  {
    std::error_code ignored;
    // With the error_code form, an unreadable folder counts as 0 entries instead of throwing.
    const auto entries = std::distance(std::filesystem::directory_iterator(path, ignored), {});
    return "folder of " + std::to_string(entries) + " entries";
  }
  if (S_ISLNK(info.st_mode))
  {
    char target[4096];
    // readlink writes no terminating null and returns -1 on failure, so only length bytes are
    // taken and a failure gives an empty target. Targets longer than 4096 bytes are cut off.
    const ssize_t length = readlink(path.c_str(), target, sizeof(target));
    return "link to " + std::string(target, length > 0 ? static_cast<std::size_t>(length) : 0);
  }
  return "file of " + std::to_string(info.st_size) + " bytes";
}

} // namespace testsupport
