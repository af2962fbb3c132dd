// A file that replaces its target whole: written under a unique temporary name beside the target
// and renamed onto it once complete, so a reader of the target sees the old file or the whole new
// one, never a part, and a failed or interrupted save leaves the target as it was.
//
// The temporary is created exclusively (O_CREAT | O_EXCL) under a drawn name in the target's
// folder, ".NAME.tmp-XXXXXX": a file or symbolic link already under that name is never opened,
// followed or removed, another name is drawn instead, so concurrent saves to one target each write
// their own temporary and the last rename wins with a whole file. Where that name would be longer
// than the folder takes (a NAME of more than 243 bytes on most systems), NAME is cut to its first
// bytes that fit (whole UTF-8 characters). The temporary takes the replaced file's owner and group
// where the process may set them (a process of root's both, another the group when it is one of its
// groups, else neither), then every mode bit of it (permissions, set-user-id, set-group-id and
// sticky, as far as the system lets the process set them): all but the set-id bits at Open, so the
// data is written under the replaced file's permissions, and the set-id bits once it is written, as
// the system clears them when a process without the privilege to keep them writes the file; a new
// file gets the mode of an ordinary create (0666 less the umask). Other attributes (access lists,
// extended attributes, times) are not kept. A target that is a symbolic link is itself replaced by
// the new file, which takes the owner, group and mode (as above) of the file the link named; that
// file stays as it was (a link to nothing is replaced as a new file is made). A target that is not
// a regular file once links are followed (a folder, a device, a FIFO, a socket) is refused, at Open
// and again right before the rename, so a save never puts a file in the place of a device or a pipe
// (a change of the target between that last look and the rename is not caught: the system has no
// rename that asks). Commit writes the buffered bytes, flushes them to the disk (fsync), renames,
// and flushes the folder, so that the new name is on the disk too. While a long file is written,
// the system is asked every few MiB to start writing what it holds to the disk, so that the disk
// works while the rest is made and Commit waits only for the last of it.
//
// Each open temporary's path is kept in a fixed static table (64 entries; a save beyond that is
// not covered), which the handler of RemoveTemporaryFilesOnSignals reads: on SIGINT, SIGTERM,
// SIGHUP, SIGQUIT, SIGPIPE or SIGABRT (an abort) it removes the temporaries and ends the process by
// the signal, as its default action would.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "redov/core/result.h"

namespace redov
{

class ReplacingFile
{
public:
  ReplacingFile() = default;
  // Removes the temporary file unless Commit succeeded.
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Fails with "target: not a regular file" when target names something other than a regular
  // file once symbolic links are followed; a missing target or a link to nothing passes.
  static Result<void> CheckTarget(const String& target);
  // Creates the temporary file for target; fails as CheckTarget does, then with "target: cannot
  // write (reason)".
  Result<void> Open(const String& target);
  // Appends bytes; fails with "target: cannot write (reason)".
  Result<void> Write(std::string_view bytes);
  // Gives the file the set-id bits of the replaced one, flushes it to the disk, closes it, renames
  // it onto the target and flushes the folder; fails with "target: cannot write (reason)", or as
  // CheckTarget does when the target has become other than a regular file, the temporary removed
  // and the target as it was, but for a failed flush of the folder, which finds the new file in
  // place. A folder the process cannot read, or whose system does not flush folders, is not
  // flushed.
  Result<void> Commit();
  // The temporary file's path ("" before Open and after Commit).
  const String& GetTemporaryPath() const { return _temporaryPath; }

private:
  // The write error for the target with errno's reason.
  Error WriteError() const;
  // Closes and removes the temporary file.
  void Discard();
  // Hands the buffered bytes to the system and asks it to start writing those not yet asked for to
  // the disk, without waiting; fails as Write does.
  Result<void> StartWriteBehind();

  String _target;
  // The target's folder with its final "/" ("" for the current folder).
  String _folder;
  String _temporaryPath;
  std::FILE* _file = nullptr;
  Int _slot = -1;
  // The mode bits of the replaced file, set whole once the data is written (-1: a new file).
  Int _keptMode = -1;
  // Bytes written so far, and those the system was asked to start writing to the disk.
  std::size_t _written = 0;
  std::size_t _writtenBehind = 0;
};

// Installs the handler that removes the open temporary files of this process on SIGINT, SIGTERM,
// SIGHUP, SIGQUIT, SIGPIPE and SIGABRT and then ends it by that signal (exit status 128 + signal
// in a shell). A signal the process ignores stays ignored. Call once at program start; a program
// that handles those signals itself does not call it.
void RemoveTemporaryFilesOnSignals();

// Makes a write that would take a file beyond the process's file-size limit (RLIMIT_FSIZE, what
// `ulimit -f` sets) fail with "File too large", so that a save fails, its temporary removed,
// instead of the process ending by SIGXFSZ in the middle of it: ignores SIGXFSZ unless the process
// handles it. Call once at program start; an ignored signal stays ignored in programs the process
// starts, so a program that starts others restores SIGXFSZ's default in them first.
void FailWritesBeyondFileSizeLimit();

// Test switches. The hook runs in Commit after the temporary is complete and closed, before the
// rename, with the temporary's path (null: none). The seed fixes the names drawn from now on (the
// same seed draws the same names again); by default they are drawn from a random seed. The count
// is of the folders flushed after a rename since the start.
void SetBeforeReplaceHook(void (*hook)(const char* temporaryPath));
void SetTemporaryNameSeed(UInt64 seed);
Int GetFolderSyncCount();

} // namespace redov
