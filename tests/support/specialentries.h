// Entries of a folder that are not regular files (a FIFO, a device node, a socket, a folder,
// symbolic links), for the tests of what a save must refuse and leave as it was.
#pragma once

#include <string>

namespace testsupport
{

// The kinds of entry MakeEntry makes.
enum class ENTRY_KIND
{
  FIFO,
  // A character device node with the numbers of the null device.
  DEVICE,
  SOCKET,
  FOLDER,
  // A symbolic link to a FIFO made beside it under the link's name and ".fifo".
  LINK_TO_FIFO,
  // A symbolic link to the system's null device.
  LINK_TO_NULL_DEVICE,
  // A symbolic link to a missing file beside it, the link's name and ".missing".
  LINK_TO_NOTHING,
};

// Makes an entry of kind at path; "" when made, else why not (making a device node needs the
// privilege to, which the test may lack).
std::string MakeEntry(ENTRY_KIND kind, const std::string& path);

// What the entry at path is, without following a link: "fifo", "device 1,3", "socket", "folder of
// N entries", "link to TARGET", "file of N bytes" or "none".
std::string DescribeEntry(const std::string& path);

} // namespace testsupport
