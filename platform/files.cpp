// Files as the program sees them: DOS-style names resolved without regard to
// case, bounded reads of regular files, replacement and creation through
// temporary files, folders, appends and the game directory's lock.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

#include "platform/retry.h"

namespace bourse::platform {

namespace {

constexpr const char* kLockFileName = "bourse.lck";

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

std::string Join(const std::string& base, std::string_view name) {
  if (base.empty()) return std::string(name);
  if (base.back() == '/') return base + std::string(name);
  return base + "/" + std::string(name);
}

struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// Sorted entry names of a directory (without "." and ".."); errno set and
// false returned when it cannot be read.
bool ReadDirectory(const std::string& dir, std::vector<std::string>& names) {
  DirHandle d(opendir(dir.empty() ? "." : dir.c_str()));
  if (!d) return false;
  errno = 0;
  while (dirent* e = readdir(d.get())) {
    std::string_view n = e->d_name;
    if (n != "." && n != "..") names.emplace_back(n);
  }
  if (errno != 0) return false;
  std::sort(names.begin(), names.end());
  return true;
}

// The spelling of name that exists in dir: the name itself when it exists,
// else the first entry in sorted order that matches without regard to case.
// Empty when there is none.
std::string FindEntry(const std::string& dir, std::string_view name) {
  struct stat st {};
  std::string exact = Join(dir, name);
  if (lstat(exact.c_str(), &st) == 0) return std::string(name);
  std::vector<std::string> names;
  if (!ReadDirectory(dir, names)) return {};
  for (const auto& n : names) {
    if (SameIgnoringCase(n, name)) return n;
  }
  return {};
}

std::string ParentOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

UniqueFd OpenOrThrow(const std::string& path, int flags, std::string_view action,
                     mode_t mode = 0666) {
  const int fd = RetryOnInterrupt([&] { return ::open(path.c_str(), flags | O_CLOEXEC, mode); });
  if (fd < 0) {
    int err = errno;
    throw FileError(ErrorCodeForErrno(err), path, err, action);
  }
  return UniqueFd(fd);
}

// Writes every byte, going on after partial writes and interruptions.
// Returns 0 or the errno of the failure.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = RetryOnInterrupt([&] { return ::write(fd, bytes.data(), bytes.size()); });
    if (n < 0) return errno;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

// Starts writing a file's data to the disk, so the fsyncs that follow for a
// whole set of files wait on writes already under way. Only a hint: a file
// system that cannot do it loses nothing.
void StartWriteBack(int fd) {
  ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

int FsyncRetry(int fd) {
  return RetryOnInterrupt([&] { return ::fsync(fd); }) < 0 ? errno : 0;
}

// Flushes a directory's entries; file systems that cannot do it are no failure.
int SyncDirectory(const std::string& dir) {
  const int fd =
      RetryOnInterrupt([&] { return ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd < 0) return errno;
  UniqueFd owner(fd);
  int err = FsyncRetry(fd);
  return err == EINVAL || err == EROFS ? 0 : err;
}

// The temporary file beside a target; one fixed name per target, so a
// crash leaves at most one stale copy, which the next replacement reuses.
std::string TemporaryFor(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "." + path + ".tmp";
  return path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".tmp";
}

// Creates the temporary file beside a target afresh: a stale copy from an
// interrupted write goes first, and the new one is never opened through
// whatever else might stand under its name.
UniqueFd CreateTemporary(const std::string& temp) {
  ::unlink(temp.c_str());
  return OpenOrThrow(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, "Cannot create");
}

// Flushes a written temporary file to the disk and closes it; a failure is a
// FileError naming the target.
void SyncAndClose(UniqueFd& fd, const std::string& target) {
  if (int err = FsyncRetry(fd.get())) {
    throw FileError(ErrorCodeForErrno(err), target, err, "Cannot flush");
  }
  if (::close(fd.release()) != 0 && errno != EINTR) {
    const int err = errno;
    throw FileError(ErrorCodeForErrno(err), target, err, "Cannot close");
  }
}

// The file a replacement writes: a symbolic link (a bulletin linked into the
// board's directory) is followed, so the file it names is replaced and the
// link stays.
std::string FinalTarget(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : path;
}

}  // namespace

FileError::FileError(int code, std::string path, int sysErrno, std::string_view action,
                     std::string_view reason)
    : Failure(code,
              std::string(action) + " " + path + ": " +
                  (!reason.empty() ? std::string(reason)
                   : sysErrno != 0 ? std::string(std::strerror(sysErrno))
                                   : std::string("failed")),
              sysErrno),
      path_(std::move(path)) {}

std::string ResolvePath(std::string_view dosPath) {
  std::string_view rest = dosPath;
  if (rest.size() >= 2 && rest[1] == ':' &&
      ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z'))) {
    rest.remove_prefix(2);
  }
  const bool absolute = !rest.empty() && IsSeparator(rest.front());
  std::string out = absolute ? "/" : "";
  bool exists = true;  // once a component is missing, nothing below it exists
  size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && IsSeparator(rest[i])) ++i;
    size_t start = i;
    while (i < rest.size() && !IsSeparator(rest[i])) ++i;
    std::string_view component = rest.substr(start, i - start);
    if (component.empty()) break;
    std::string spelled(component);
    if (exists && component != "." && component != "..") {
      std::string found = FindEntry(out, component);
      if (found.empty())
        exists = false;
      else
        spelled = std::move(found);
    }
    out = Join(out, spelled);
  }
  return out.empty() ? "." : out;
}

bool FileExists(std::string_view dosPath) {
  struct stat st {};
  return stat(ResolvePath(dosPath).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

long long FileSize(std::string_view dosPath) {
  struct stat st {};
  if (stat(ResolvePath(dosPath).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
  return static_cast<long long>(st.st_size);
}

InputFile::InputFile(std::string_view dosPath) : path_(ResolvePath(dosPath)) {
  auto notRegular = [&] {
    throw FileError(kPathFileAccessError, path_, 0, "Cannot read", "not a regular file");
  };
  // A device is refused before it is opened (opening some has effects of its
  // own); the check after the open catches a name changed in between.
  struct stat st {};
  if (::stat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) notRegular();
  fd_ = OpenOrThrow(path_, O_RDONLY | O_NONBLOCK | O_NOCTTY, "Cannot open");
  if (::fstat(fd_.get(), &st) != 0) {
    int err = errno;
    throw FileError(ErrorCodeForErrno(err), path_, err, "Cannot read");
  }
  if (!S_ISREG(st.st_mode)) notRegular();
  size_ = static_cast<unsigned long long>(st.st_size);
}

size_t InputFile::Read(char* buffer, size_t size) {
  return Retried([&] { return ::read(fd_.get(), buffer, size); });
}

size_t InputFile::ReadAt(unsigned long long offset, char* buffer, size_t size) {
  return Retried([&] { return ::pread(fd_.get(), buffer, size, static_cast<off_t>(offset)); });
}

template <typename Call>
size_t InputFile::Retried(Call call) const {
  const ssize_t n = RetryOnInterrupt(call);
  if (n >= 0) return static_cast<size_t>(n);
  const int err = errno;
  throw FileError(ErrorCodeForErrno(err), path_, err, "Cannot read");
}

namespace {

[[noreturn]] void TooLarge(const std::string& path, unsigned long long maxBytes) {
  throw FileError(kOutOfStringSpace, path, 0, "Cannot read",
                  "larger than " + std::to_string(maxBytes) + " bytes");
}

}  // namespace

std::string ReadFile(std::string_view dosPath, size_t maxBytes) {
  InputFile file(dosPath);
  if (file.size() > maxBytes) TooLarge(file.path(), maxBytes);
  // A byte of room past the size seen at the open tells a file that grew.
  std::string content(static_cast<size_t>(file.size()) + 1, '\0');
  const size_t room = maxBytes < SIZE_MAX ? maxBytes + 1 : maxBytes;
  size_t have = 0;
  for (;;) {
    if (have == content.size()) content.resize(std::min(2 * have, room));
    const size_t n = file.Read(content.data() + have, content.size() - have);
    if (n == 0) break;
    have += n;
    if (have > maxBytes) TooLarge(file.path(), maxBytes);
  }
  content.resize(have);
  return content;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    start = next;
  }
  return lines;
}

std::string ReadFilePart(std::string_view dosPath, unsigned long long offset, size_t size) {
  InputFile file(dosPath);
  std::string part(size, '\0');
  size_t have = 0;
  while (have < size) {
    const size_t n = file.ReadAt(offset + have, part.data() + have, size - have);
    if (n == 0) break;
    have += n;
  }
  part.resize(have);
  return part;
}

std::vector<std::string> ReadLines(std::string_view dosPath, size_t maxBytes) {
  LineReader reader(dosPath, maxBytes);
  std::vector<std::string> lines;
  while (std::optional<std::string_view> line = reader.Next()) lines.emplace_back(*line);
  return lines;
}

// ---- LineReader

namespace {
// What one read takes, and what a replacement gathers before it writes: the
// pages a reader touches stay few when lines are short.
constexpr size_t kReadChunk = 16 * 1024;
constexpr size_t kWriteChunk = 64 * 1024;
// A reader's buffer: a whole line with its CR LF, and a chunk read after it.
constexpr size_t kLineBufferBytes = kMaxLineBytes + 2 + kReadChunk;
}  // namespace

LineReader::LineReader(std::string_view dosPath, unsigned long long maxBytes)
    : file_(dosPath), maxBytes_(maxBytes) {
  if (file_.size() > maxBytes_) TooLarge(file_.path(), maxBytes_);
  // Left uninitialised: only what the reads fill is ever touched.
  buffer_ = std::make_unique_for_overwrite<char[]>(kLineBufferBytes);
}

void LineReader::TooLong() const {
  throw FileError(kOutOfStringSpace, file_.path(), 0, "Cannot read",
                  "line " + std::to_string(lineNumber_ + 1) + " is longer than " +
                      std::to_string(kMaxLineBytes) + " bytes");
}

// Moves the unread bytes to the front and reads more after them.
void LineReader::Fill() {
  if (start_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + start_, end_ - start_);
    end_ -= start_;
    start_ = 0;
  }
  const size_t n = file_.Read(buffer_.get() + end_, std::min(kReadChunk, kLineBufferBytes - end_));
  bytesRead_ += n;
  if (bytesRead_ > maxBytes_) TooLarge(file_.path(), maxBytes_);
  end_ += n;
  atEnd_ = n == 0;
}

std::string_view LineReader::Take(size_t length, size_t used) {
  std::string_view line(buffer_.get() + start_, length);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.size() > kMaxLineBytes) TooLong();
  start_ += used;
  ++lineNumber_;
  return line;
}

std::optional<std::string_view> LineReader::Next() {
  size_t searched = 0;  // the unread bytes already searched for a line end
  for (;;) {
    const size_t unread = end_ - start_;
    const char* from = buffer_.get() + start_;
    if (const void* lf = std::memchr(from + searched, '\n', unread - searched)) {
      const size_t length = static_cast<size_t>(static_cast<const char*>(lf) - from);
      return Take(length, length + 1);
    }
    if (atEnd_) {
      if (unread == 0) return std::nullopt;
      return Take(unread, unread);
    }
    // No line end yet: a line that cannot fit even with its CR is too long.
    if (unread > kMaxLineBytes + 1) TooLong();
    searched = unread;
    Fill();
  }
}

namespace {

// Writes the bytes, flushed, to a new temporary file beside a target and
// returns its name. On failure nothing is left behind.
std::string WriteTemporary(const std::string& path, std::string_view bytes) {
  const std::string temp = TemporaryFor(path);
  UniqueFd fd = CreateTemporary(temp);
  try {
    if (int err = WriteAll(fd.get(), bytes)) {
      throw FileError(ErrorCodeForErrno(err), path, err, "Cannot write");
    }
    SyncAndClose(fd, path);
  } catch (...) {
    fd.Reset();
    ::unlink(temp.c_str());
    throw;
  }
  return temp;
}

}  // namespace

// ---- FileReplacements

FileReplacements::File::File(std::string path, std::string temp, UniqueFd fd)
    : path_(std::move(path)), temp_(std::move(temp)), fd_(std::move(fd)) {}

void FileReplacements::File::WriteOut(std::string_view bytes) {
  if (int err = WriteAll(fd_.get(), bytes)) {
    throw FileError(ErrorCodeForErrno(err), path_, err, "Cannot write");
  }
}

void FileReplacements::File::Append(std::string_view bytes) {
  if (buffer_.size() + bytes.size() > kWriteChunk) {
    WriteOut(buffer_);
    buffer_.clear();
  }
  if (bytes.size() >= kWriteChunk) {
    WriteOut(bytes);
  } else {
    if (buffer_.capacity() < kWriteChunk) buffer_.reserve(kWriteChunk);
    buffer_.append(bytes);
  }
}

void FileReplacements::File::Flush() {
  WriteOut(buffer_);
  buffer_.clear();
  buffer_.shrink_to_fit();
  StartWriteBack(fd_.get());
}

void FileReplacements::File::Sync() {
  SyncAndClose(fd_, path_);
}

FileReplacements::File& FileReplacements::Begin(std::string_view dosPath) {
  std::string path = FinalTarget(ResolvePath(dosPath));
  std::string temp = TemporaryFor(path);
  struct stat old {};
  const bool hadOld = ::stat(path.c_str(), &old) == 0;
  UniqueFd fd = CreateTemporary(temp);
  files_.push_back(std::make_unique<File>(std::move(path), std::move(temp), std::move(fd)));
  File& file = *files_.back();
  if (hadOld && ::fchmod(file.fd_.get(), old.st_mode & 07777) != 0) {
    int err = errno;
    throw FileError(ErrorCodeForErrno(err), file.path_, err, "Cannot set mode of");
  }
  return file;
}

void FileReplacements::Add(std::string_view dosPath, std::string_view bytes) {
  Begin(dosPath).WriteOut(bytes);
}

void FileReplacements::Commit() {
  for (auto& f : files_) f->Flush();
  for (auto& f : files_) f->Sync();
  for (auto& f : files_) {
    if (::rename(f->temp_.c_str(), f->path_.c_str()) != 0) {
      int err = errno;
      throw FileError(ErrorCodeForErrno(err), f->path_, err, "Cannot replace");
    }
    f->renamed_ = true;
  }
  std::set<std::string> done;
  for (auto& f : files_) {
    std::string dir = ParentOf(f->path_);
    if (!done.insert(dir).second) continue;
    if (int err = SyncDirectory(dir)) {
      throw FileError(ErrorCodeForErrno(err), f->path_, err, "Cannot flush the directory of");
    }
  }
  files_.clear();
}

FileReplacements::~FileReplacements() {
  std::set<std::string> renamedDirs;
  for (auto& f : files_) {
    if (f->renamed_) {
      renamedDirs.insert(ParentOf(f->path_));
    } else {
      f->fd_.Reset();
      ::unlink(f->temp_.c_str());
    }
  }
  // What was renamed before a failure is made to last as well.
  for (const std::string& dir : renamedDirs) SyncDirectory(dir);
}

void ReplaceFile(std::string_view dosPath, std::string_view bytes) {
  FileReplacements set;
  set.Add(dosPath, bytes);
  set.Commit();
}

bool CreateNewFile(std::string_view dosPath, std::string_view bytes) {
  const std::string path = ResolvePath(dosPath);
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0) return false;
  const std::string temp = WriteTemporary(path, bytes);
  // The rename that refuses a taken name; a file system without it gets a
  // hard link, which refuses one too.
  int rc = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
  if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
    rc = ::link(temp.c_str(), path.c_str());
    if (rc == 0) ::unlink(temp.c_str());
  }
  if (rc != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    if (err == EEXIST) return false;
    throw FileError(ErrorCodeForErrno(err), path, err, "Cannot create");
  }
  if (int err = SyncDirectory(ParentOf(path))) {
    throw FileError(ErrorCodeForErrno(err), path, err, "Cannot flush the directory of");
  }
  return true;
}

EntryKind KindOfEntry(std::string_view path) {
  const std::string p(path);
  struct stat st {};
  if (::stat(p.c_str(), &st) == 0) {
    if (S_ISREG(st.st_mode)) return EntryKind::RegularFile;
    if (S_ISDIR(st.st_mode)) return EntryKind::Directory;
    return EntryKind::Other;
  }
  return ::lstat(p.c_str(), &st) == 0 ? EntryKind::Other : EntryKind::Missing;
}

bool MakeDirectories(std::string_view path) {
  const std::string p(path);
  bool made = false;
  for (size_t end = p.find_first_not_of('/'); end != std::string::npos;) {
    end = p.find('/', end);
    const std::string prefix = p.substr(0, end);
    made = ::mkdir(prefix.c_str(), 0777) == 0;
    const int err = made ? 0 : errno;
    if (!made && (err != EEXIST || KindOfEntry(prefix) != EntryKind::Directory)) {
      const int shown = err == EEXIST ? ENOTDIR : err;
      throw FileError(ErrorCodeForErrno(shown), prefix, shown, "Cannot make the folder");
    }
    if (end == std::string::npos) break;
    end = p.find_first_not_of('/', end);
  }
  return made;
}

void AppendFile(std::string_view dosPath, std::string_view bytes) {
  AppendFileHandle(dosPath).Append(bytes);
}

void RemoveFile(std::string_view dosPath) {
  const std::string path = ResolvePath(dosPath);
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    int err = errno;
    throw FileError(ErrorCodeForErrno(err), path, err, "Cannot remove");
  }
}

void CopyFile(std::string_view fromDosPath, std::string_view toDosPath) {
  ReplaceFile(toDosPath, ReadFile(fromDosPath));
}

std::vector<std::string> ListDirectory(std::string_view dir) {
  const std::string path = dir.empty() ? std::string(".") : ResolvePath(dir);
  std::vector<std::string> names;
  if (!ReadDirectory(path, names)) {
    int err = errno;
    throw FileError(ErrorCodeForErrno(err), path, err, "Cannot list");
  }
  return names;
}

AppendFileHandle::AppendFileHandle(std::string_view dosPath) : path_(ResolvePath(dosPath)) {
  // Opened without blocking, so a FIFO that no one reads is an error at once
  // rather than a wait for ever; the writes then block as a file's do.
  fd_ = OpenOrThrow(path_, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY, "Cannot open");
  ::fcntl(fd_.get(), F_SETFL, ::fcntl(fd_.get(), F_GETFL) & ~O_NONBLOCK);
}

AppendFileHandle::AppendFileHandle(AppendFileHandle&& other) noexcept = default;
AppendFileHandle& AppendFileHandle::operator=(AppendFileHandle&& other) noexcept = default;
AppendFileHandle::~AppendFileHandle() = default;

void AppendFileHandle::Append(std::string_view bytes) {
  if (!fd_.valid()) throw FileError(kBadFileNumber, path_, EBADF, "Cannot append to");
  if (int err = WriteAll(fd_.get(), bytes)) {
    throw FileError(ErrorCodeForErrno(err), path_, err, "Cannot append to");
  }
}

DirectoryLock::DirectoryLock(std::string_view dir) {
  std::string dosPath =
      dir.empty() ? std::string(kLockFileName) : std::string(dir) + "/" + kLockFileName;
  const std::string path = ResolvePath(dosPath);
  fd_ = OpenOrThrow(path, O_RDWR | O_CREAT, "Cannot open the lock");
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  int rc = RetryOnInterrupt([&] { return ::fcntl(fd_.get(), F_OFD_SETLKW, &lock); });
  if (rc < 0 && errno == EINVAL) rc = RetryOnInterrupt([&] { return ::flock(fd_.get(), LOCK_EX); });
  if (rc < 0) {
    int err = errno;
    throw FileError(ErrorCodeForErrno(err), path, err, "Cannot lock");
  }
}

DirectoryLock::DirectoryLock(DirectoryLock&& other) noexcept = default;
DirectoryLock::~DirectoryLock() = default;

}  // namespace bourse::platform
