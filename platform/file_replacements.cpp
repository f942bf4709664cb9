// Replacement sets: temporaries beside the targets, flushed, committed by a
// journal when there are several, then renamed.
#include "platform/file_replacements.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <set>
#include <stdexcept>

#include "platform/dos_path.h"
#include "platform/file_io.h"
#include "platform/input_file.h"
#include "platform/text.h"

namespace bourse::platform {

namespace {

// What a replacement gathers before it writes.
constexpr size_t kWriteChunk = 64 * 1024;
// The most symbolic links followed from a name to its file, as the kernel's.
constexpr int kMaxLinkHops = 40;
constexpr mode_t kEveryoneReads = 0644;

std::string LinkText(const std::string& link) {
  std::string text(PATH_MAX, '\0');
  const ssize_t n = ::readlink(link.c_str(), text.data(), text.size());
  if (n < 0) ThrowFileError(errno, link, "Cannot follow");
  text.resize(static_cast<size_t>(n));
  return text;
}

// The file a name stands for: symbolic links followed to the file they name
// (which need not exist yet), in its folder named without links.
std::string ReplacementTarget(const std::string& path) {
  std::string p = path;
  for (int hops = 0;; ++hops) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    if (hops == kMaxLinkHops) ThrowFileError(ELOOP, path, "Cannot follow");
    const std::string text = LinkText(p);
    p = text.starts_with('/') ? text : JoinPath(ParentOf(p), text);
  }
  const std::optional<std::string> folder = RealPath(ParentOf(p));
  if (!folder) ThrowFileError(errno, p, "Cannot create");
  return JoinPath(*folder, BaseNameOf(p));
}

[[noreturn]] void Refuse(const std::string& target, std::string_view why) {
  throw FileError(kPathFileAccessError, target, 0, "Cannot replace", why);
}

// Whether two targets are one file: the same path in any spelling of its
// case, or the same file under two names.
bool SameTarget(const std::string& a, const std::string& b) {
  if (Capitals(a) == Capitals(b)) return true;
  struct stat sa {
  }, sb{};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// The temporary file's owner and mode: the old file's, else its folder's
// owner (when root) and the mode readers ask for.
void TakeOldFilesPlace(int fd, const std::string& target, const struct stat* old, Readers readers) {
  struct stat folder {};
  if (old != nullptr) {
    KeepOwner(fd, *old, target);
  } else if (::stat(ParentOf(target).c_str(), &folder) == 0) {
    KeepOwner(fd, folder, target);
  }
  const bool setMode = old != nullptr || readers == Readers::Everyone;
  const mode_t mode = old != nullptr ? (old->st_mode & 07777) : kEveryoneReads;
  if (setMode && ::fchmod(fd, mode) != 0) ThrowFileError(errno, target, "Cannot set mode of");
}

}  // namespace

FileReplacements::File::File(std::string path, std::string temp, UniqueFd fd)
    : path_(std::move(path)), temp_(std::move(temp)), fd_(std::move(fd)) {}

void FileReplacements::File::WriteOut(std::string_view bytes) {
  if (int err = WriteAll(fd_.get(), bytes)) ThrowFileError(err, path_, "Cannot write");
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

FileReplacements::FileReplacements(const DirectoryLock& lock)
    : journal_(std::in_place, lock.dir()) {}

bool FileReplacements::Replaces(std::string_view dosPath) const {
  const std::string target = ReplacementTarget(ResolvePath(dosPath));
  for (const auto& f : files_) {
    if (SameTarget(f->path_, target)) return true;
  }
  return false;
}

FileReplacements::File& FileReplacements::Begin(std::string_view dosPath, Readers readers) {
  std::string target = ReplacementTarget(ResolvePath(dosPath));
  struct stat old {};
  const bool hadOld = ::lstat(target.c_str(), &old) == 0;
  if (hadOld && S_ISDIR(old.st_mode)) ThrowFileError(EISDIR, target, "Cannot replace");
  if (hadOld && !S_ISREG(old.st_mode)) Refuse(target, "not a regular file");
  for (const auto& f : files_) {
    if (SameTarget(f->path_, target)) Refuse(target, "named twice in one save");
  }
  if (!journal_ && !files_.empty()) {
    throw std::logic_error("a save of several files is made under the game directory's lock");
  }
  if (journal_) journal_->Note(target);
  std::string temp = TemporaryFor(target);
  UniqueFd fd = CreateTemporary(temp);
  files_.push_back(std::make_unique<File>(std::move(target), std::move(temp), std::move(fd)));
  File& file = *files_.back();
  TakeOldFilesPlace(file.fd_.get(), file.path_, hadOld ? &old : nullptr, readers);
  return file;
}

void FileReplacements::Add(std::string_view dosPath, std::string_view bytes, Readers readers) {
  Begin(dosPath, readers).WriteOut(bytes);
}

void FileReplacements::Commit() {
  for (auto& f : files_) f->Flush();
  for (auto& f : files_) f->Sync();
  std::set<std::string> folders;
  for (auto& f : files_) folders.insert(ParentOf(f->path_));
  if (journal_ && journal_->started()) {
    // The new files' names must last before the commit that points at them.
    folders.insert(journal_->dir());
    for (const std::string& dir : folders) {
      if (int err = SyncDirectory(dir)) ThrowFileError(err, dir, "Cannot flush");
    }
    journal_->Commit();
  }
  for (auto& f : files_) {
    if (::rename(f->temp_.c_str(), f->path_.c_str()) != 0) {
      ThrowFileError(errno, f->path_, "Cannot replace");
    }
    f->renamed_ = true;
  }
  for (const std::string& dir : folders) {
    if (int err = SyncDirectory(dir)) ThrowFileError(err, dir, "Cannot flush");
  }
  if (journal_ && journal_->started()) journal_->Remove();
  files_.clear();
}

FileReplacements::~FileReplacements() {
  // After the journal's commit the step is made: what is not yet renamed
  // stays for the next taker of the lock to finish.
  const bool committed = journal_ && journal_->committed();
  std::set<std::string> renamedDirs;
  for (auto& f : files_) {
    if (f->renamed_) {
      renamedDirs.insert(ParentOf(f->path_));
    } else if (!committed) {
      f->fd_.Reset();
      ::unlink(f->temp_.c_str());
    }
  }
  // What was renamed before a failure is made to last as well.
  for (const std::string& dir : renamedDirs) SyncDirectory(dir);
  if (journal_ && journal_->started() && !committed) {
    try {
      journal_->Remove();
    } catch (const FileError&) {
      // A journal that never committed undoes nothing when found later.
    }
  }
}

void ReplaceFile(std::string_view dosPath, std::string_view bytes, Readers readers) {
  FileReplacements set;
  set.Add(dosPath, bytes, readers);
  set.Commit();
}

void CopyFile(std::string_view fromDosPath, std::string_view toDosPath, Readers readers) {
  ReplaceFile(toDosPath, ReadFile(fromDosPath), readers);
}

}  // namespace bourse::platform
