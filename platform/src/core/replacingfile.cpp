// Files that replace their target whole, and the removal of their temporaries on a signal.
#include "redov/core/replacingfile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace redov
{
namespace
{
// Names tried before a save gives up with "File exists".
constexpr Int kNameAttempts = 100;
// Open temporaries the signal handler knows of at most.
constexpr Int kTemporaryTableSize = 64;
// Bytes written between two requests to start writing the file to the disk.
constexpr std::size_t kWriteBehindBytes = std::size_t(8) << 20;
// The signals that remove the temporaries: those that end a process by default and that a user, a
// closed terminal or a closed pipe sends, and the one an abort raises.
constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGABRT};
// Bytes of the drawn part of a temporary's name, and of all it adds to the target's name when the
// whole name fits: "." before it, ".tmp-" and the drawn part after it.
constexpr std::size_t kDrawnBytes = 6;
constexpr std::size_t kAddedBytes = 1 + 5 + kDrawnBytes;

// A table entry's state: free, being filled (the handler skips it) or holding a temporary's path.
enum : int
{
  SLOT_FREE,
  SLOT_FILLING,
  SLOT_HELD,
};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the table's states");

std::atomic<int> g_slotStates[kTemporaryTableSize];
char g_slotPaths[kTemporaryTableSize][PATH_MAX];

std::atomic<void (*)(const char*)> g_beforeReplaceHook{nullptr};
// Folders synced after a rename since the start.
std::atomic<Int> g_folderSyncs{0};

// State of the drawn names: advanced by a fixed step per draw, so a seed repeats its names.
std::atomic<UInt64> g_nameState{0};
std::atomic<bool> g_nameStateSeeded{false};

// Mixes the bits of x (the finaliser of splitmix64).
UInt64 MixBits(UInt64 x)
{
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Six letters or digits for a temporary's name, different for each call and each process.
String DrawNameSuffix()
{
  if (!g_nameStateSeeded.load(std::memory_order_acquire))
  {
    timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    const UInt64 seed = MixBits((static_cast<UInt64>(getpid()) << 32) ^ static_cast<UInt64>(now.tv_nsec) ^
                                (static_cast<UInt64>(now.tv_sec) << 20));
    bool expected = false;
    if (g_nameStateSeeded.compare_exchange_strong(expected, true))
      g_nameState.store(seed);
  }
  static const char kSymbols[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  UInt64 bits = MixBits(g_nameState.fetch_add(0x9E3779B97F4A7C15ull) + 0x9E3779B97F4A7C15ull);
  String suffix(kDrawnBytes, 'a');
  for (char& symbol : suffix)
  {
    symbol = kSymbols[bits % 36];
    bits /= 36;
  }
  return suffix;
}

// The longest file name the folder takes (NAME_MAX where the system does not say).
std::size_t LongestNameIn(const String& folder)
{
  const long longest = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  return longest > 0 ? static_cast<std::size_t>(longest) : std::size_t(NAME_MAX);
}

// The part of the target's name that its temporaries' names hold: all of it where the temporary's
// name then fits in longest bytes, else as many of its first bytes as fit, never half a UTF-8
// character.
String TemporaryStem(const String& name, std::size_t longest)
{
  if (name.size() + kAddedBytes <= longest)
    return name;
  std::size_t kept = longest > kAddedBytes ? longest - kAddedBytes : 0;
  while (kept > 0 && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80)
    --kept;
  return name.substr(0, kept);
}

// The set-user-id and set-group-id bits, which the system clears when a process without the
// privilege to keep them writes the file: a save sets them after its last write.
constexpr mode_t kSetIdBits = S_ISUID | S_ISGID;

// Gives the temporary open as descriptor the replaced file's owner and group where the process may
// set them (else the group alone where it may, else neither), then its mode bits but the set-id
// ones, so that no one reads the data as it is written whom the replaced file kept out; false,
// errno set, when the mode cannot be set. Owner first: a change of owner clears the set-id bits.
bool TakeOwnerAndMode(int descriptor, const struct stat& replaced)
{
  struct stat created = {};
  if (fstat(descriptor, &created) == 0 && (created.st_uid != replaced.st_uid || created.st_gid != replaced.st_gid))
  {
    if (fchown(descriptor, replaced.st_uid, replaced.st_gid) != 0)
      static_cast<void>(fchown(descriptor, static_cast<uid_t>(-1), replaced.st_gid));
  }
  return fchmod(descriptor, replaced.st_mode & 07777 & ~kSetIdBits) == 0;
}

// Writes the folder's entries to the disk, so that a name just renamed outlives a power loss; false,
// errno set, when that fails. A folder the process cannot open (one it may write in and search
// but not read) stays as it is, and so does one whose system does not sync folders (EINVAL).
bool SyncFolder(const String& folder)
{
  const int descriptor = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0)
    return true;
  const bool synced = fsync(descriptor) == 0;
  const int reason = errno;
  close(descriptor);
  if (synced)
    g_folderSyncs.fetch_add(1, std::memory_order_relaxed);
  errno = reason;
  return synced || reason == EINVAL;
}

// Whether target names a file, after following symbolic links, its status then in replaced: false
// for a missing target or a link to nothing. Fails with "target: not a regular file" for a folder,
// a device, a FIFO or a socket, which a rename must not replace.
Result<bool> FindReplacedFile(const String& target, struct stat& replaced)
{
  if (::stat(target.c_str(), &replaced) != 0)
    return false;
  if (!S_ISREG(replaced.st_mode))
    return IllegalArgumentError(target + ": not a regular file");
  return true;
}

// Holds the cleanup signals back from this thread while it lives, so a temporary is never created
// or renamed without the table knowing of it.
class CleanupSignalsBlocked
{
public:
  CleanupSignalsBlocked()
  {
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int signal : kCleanupSignals)
      sigaddset(&blocked, signal);
    pthread_sigmask(SIG_BLOCK, &blocked, &_previous);
  }
  ~CleanupSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &_previous, nullptr); }
  CleanupSignalsBlocked(const CleanupSignalsBlocked&) = delete;
  CleanupSignalsBlocked& operator=(const CleanupSignalsBlocked&) = delete;

private:
  sigset_t _previous;
};

// Enters path in the table; its entry, or -1 when the table is full or the path too long.
Int EnterTemporary(const String& path)
{
  if (path.size() >= PATH_MAX)
    return -1;
  for (Int slot = 0; slot < kTemporaryTableSize; ++slot)
  {
    int expected = SLOT_FREE;
    if (g_slotStates[slot].compare_exchange_strong(expected, SLOT_FILLING))
    {
      std::memcpy(g_slotPaths[slot], path.c_str(), path.size() + 1);
      g_slotStates[slot].store(SLOT_HELD, std::memory_order_release);
      return slot;
    }
  }
  return -1;
}

// Frees a table entry (-1: none).
void LeaveTemporary(Int slot)
{
  if (slot >= 0)
    g_slotStates[slot].store(SLOT_FREE, std::memory_order_release);
}

// The signal handler: removes every temporary in the table, then raises the signal again, whose
// disposition SA_RESETHAND has made the default, so the process ends by it once this returns.
// Calls only async-signal-safe functions.
extern "C" void RemoveTemporariesAndResignal(int signal)
{
  for (Int slot = 0; slot < kTemporaryTableSize; ++slot)
  {
    if (g_slotStates[slot].load(std::memory_order_acquire) == SLOT_HELD)
      unlink(g_slotPaths[slot]);
  }
  raise(signal);
}
} // namespace

ReplacingFile::~ReplacingFile() { Discard(); }

Result<void> ReplacingFile::Open(const String& target)
{
  Discard();
  _target = target;
  _written = 0;
  _writtenBehind = 0;
  _keptMode = -1;
  const std::size_t slash = target.rfind('/');
  _folder = slash == String::npos ? String() : target.substr(0, slash + 1);
  const String name = slash == String::npos ? target : target.substr(slash + 1);
  const String stem = TemporaryStem(name, LongestNameIn(_folder));
  struct stat replaced = {};
  ASSIGN_OR_RETURN(const bool replacesFile, FindReplacedFile(target, replaced));
  for (Int attempt = 0; attempt < kNameAttempts; ++attempt)
  {
    const String candidate = _folder + "." + stem + ".tmp-" + DrawNameSuffix();
    int descriptor = -1;
    int reason = 0;
    {
      CleanupSignalsBlocked blocked;
      descriptor = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      reason = errno;
      if (descriptor >= 0)
      {
        _temporaryPath = candidate;
        _slot = EnterTemporary(candidate);
      }
    }
    if (descriptor < 0 && reason == EEXIST)
      continue;
    if (descriptor >= 0)
    {
      // The replaced file's owner, group and mode; a new file keeps those the create gave it.
      const bool permitted = !replacesFile || TakeOwnerAndMode(descriptor, replaced);
      reason = errno;
      _keptMode = replacesFile ? Int(replaced.st_mode & 07777) : -1;
      _file = permitted ? fdopen(descriptor, "wb") : nullptr;
      if (_file)
        return OK;
      reason = permitted ? errno : reason;
      close(descriptor);
    }
    errno = reason;
    const Error error = WriteError();
    Discard();
    return error;
  }
  errno = EEXIST;
  return WriteError();
}

Result<void> ReplacingFile::Write(std::string_view bytes)
{
  if (!_file)
    return IllegalStateError(_target + ": cannot write (not open)");
  if (std::fwrite(bytes.data(), 1, bytes.size(), _file) != bytes.size())
    return WriteError();
  _written += bytes.size();
  if (_written - _writtenBehind >= kWriteBehindBytes)
    return StartWriteBehind();
  return OK;
}

Result<void> ReplacingFile::StartWriteBehind()
{
  if (std::fflush(_file) != 0)
    return WriteError();
#if defined(SYNC_FILE_RANGE_WRITE)
  // Only a request: a system that refuses it writes the bytes at Commit's flush all the same.
  static_cast<void>(sync_file_range(fileno(_file), off64_t(_writtenBehind), off64_t(_written - _writtenBehind),
                                    SYNC_FILE_RANGE_WRITE));
#endif
  _writtenBehind = _written;
  return OK;
}

Result<void> ReplacingFile::Commit()
{
  if (!_file)
    return IllegalStateError(_target + ": cannot write (not open)");
  // The replaced file's whole mode only after the last write, which would clear its set-id bits.
  const int descriptor = fileno(_file);
  const bool complete = std::fflush(_file) == 0 &&
                        (_keptMode < 0 || fchmod(descriptor, static_cast<mode_t>(_keptMode)) == 0) &&
                        fsync(descriptor) == 0;
  int reason = errno;
  const bool closed = std::fclose(_file) == 0;
  if (complete && !closed)
    reason = errno;
  _file = nullptr;
  if (!complete || !closed)
  {
    errno = reason;
    const Error error = WriteError();
    Discard();
    return error;
  }
  if (void (*hook)(const char*) = g_beforeReplaceHook.load())
    hook(_temporaryPath.c_str());
  // The target may have become a device or a FIFO since Open; the rename would replace it.
  if (const Result<void> replaceable = CheckTarget(_target); replaceable.IsError())
  {
    Discard();
    return replaceable;
  }
  bool renamed = false;
  {
    CleanupSignalsBlocked blocked;
    renamed = std::rename(_temporaryPath.c_str(), _target.c_str()) == 0;
    reason = errno;
    if (renamed)
    {
      LeaveTemporary(_slot);
      _slot = -1;
      _temporaryPath.clear();
    }
  }
  if (!renamed)
  {
    errno = reason;
    const Error error = WriteError();
    Discard();
    return error;
  }
  // The new name is in the folder's entries only once they are on the disk too.
  if (!SyncFolder(_folder))
    return WriteError();
  return OK;
}

Result<void> ReplacingFile::CheckTarget(const String& target)
{
  struct stat named = {};
  RETURN_IF_ERROR(FindReplacedFile(target, named));
  return OK;
}

Error ReplacingFile::WriteError() const { return IllegalArgumentError(_target + ": cannot write (" + std::strerror(errno) + ")"); }

void ReplacingFile::Discard()
{
  if (_file)
  {
    std::fclose(_file);
    _file = nullptr;
  }
  if (!_temporaryPath.empty())
  {
    CleanupSignalsBlocked blocked;
    unlink(_temporaryPath.c_str());
    LeaveTemporary(_slot);
    _slot = -1;
    _temporaryPath.clear();
  }
}

void RemoveTemporaryFilesOnSignals()
{
  for (const int signal : kCleanupSignals)
  {
    struct sigaction current = {};
    if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
      continue;
    struct sigaction action = {};
    action.sa_handler = RemoveTemporariesAndResignal;
    sigemptyset(&action.sa_mask);
    for (const int other : kCleanupSignals)
      sigaddset(&action.sa_mask, other);
    action.sa_flags = SA_RESETHAND;
    sigaction(signal, &action, nullptr);
  }
}

void FailWritesBeyondFileSizeLimit()
{
  struct sigaction current = {};
  if (sigaction(SIGXFSZ, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
    return;
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

void SetBeforeReplaceHook(void (*hook)(const char* temporaryPath)) { g_beforeReplaceHook.store(hook); }

Int GetFolderSyncCount() { return g_folderSyncs.load(std::memory_order_relaxed); }

void SetTemporaryNameSeed(UInt64 seed)
{
  g_nameStateSeeded.store(true, std::memory_order_release);
  g_nameState.store(seed);
}

} // namespace redov
