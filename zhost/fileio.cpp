// Whole-file reads and temporary-file writes.
#include "fileio.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "redov/core/alloc.h"

namespace zhost
{

void PlatformMemoryDeleter::operator()(char* block) const { redov::FreeMemory(block); }

redov::Result<FileBytes> ReadFileBytes(const std::string& path)
{
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file)
    return redov::IllegalArgumentError(path + ": cannot read (" + std::strerror(errno) + ")");
  struct stat info = {};
  if (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode))
  {
    std::fclose(file);
    return redov::IllegalArgumentError(path + ": is a directory");
  }
  FileBytes bytes;
  bytes.size = static_cast<std::size_t>(info.st_size);
  bytes.data.reset(static_cast<char*>(redov::AllocMemory(bytes.size + 1)));
  if (!bytes.data)
  {
    std::fclose(file);
    return redov::OutOfMemoryError(path + ": too large to read");
  }
  const std::size_t read = std::fread(bytes.data.get(), 1, bytes.size, file);
  const bool failed = std::ferror(file) != 0;
  const int reason = errno;
  std::fclose(file);
  if (failed || read != bytes.size)
    return redov::IllegalArgumentError(path + ": cannot read (" + std::strerror(failed ? reason : EIO) + ")");
  return bytes;
}

OutputFile::~OutputFile() { Discard(); }

redov::Result<void> OutputFile::Open(const std::string& target)
{
  Discard();
  _target = target;
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string pattern = folder + "." + name + ".zhost-XXXXXX";
  const int descriptor = mkstemp(pattern.data());
  if (descriptor < 0)
    return WriteError();
  _temporaryPath = pattern;
  // New files get the permissions an ordinary create would give (mkstemp makes them private).
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(descriptor, 0666 & ~mask);
  _file = fdopen(descriptor, "wb");
  if (!_file)
  {
    const redov::Error error = WriteError();
    close(descriptor);
    Discard();
    return error;
  }
  return redov::OK;
}

redov::Result<void> OutputFile::Write(std::string_view bytes)
{
  if (!_file)
    return redov::IllegalStateError(_target + ": cannot write (not open)");
  if (std::fwrite(bytes.data(), 1, bytes.size(), _file) != bytes.size())
    return WriteError();
  return redov::OK;
}

redov::Result<void> OutputFile::Commit()
{
  if (!_file)
    return redov::IllegalStateError(_target + ": cannot write (not open)");
  const bool flushed = std::fflush(_file) == 0;
  const int reason = errno;
  const bool closed = std::fclose(_file) == 0;
  _file = nullptr;
  if (!flushed || !closed)
  {
    errno = flushed ? errno : reason;
    const redov::Error error = WriteError();
    Discard();
    return error;
  }
  if (std::rename(_temporaryPath.c_str(), _target.c_str()) != 0)
  {
    const redov::Error error = WriteError();
    Discard();
    return error;
  }
  _temporaryPath.clear();
  return redov::OK;
}

redov::Error OutputFile::WriteError() const
{
  return redov::IllegalArgumentError(_target + ": cannot write (" + std::strerror(errno) + ")");
}

void OutputFile::Discard()
{
  if (_file)
  {
    std::fclose(_file);
    _file = nullptr;
  }
  if (!_temporaryPath.empty())
  {
    std::remove(_temporaryPath.c_str());
    _temporaryPath.clear();
  }
}

} // namespace zhost
