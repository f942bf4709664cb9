// Replacement sets: temporaries beside the targets, flushed, then renamed.
#include "platform/file_replacements.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <set>

#include "platform/dos_path.h"
#include "platform/file_io.h"
#include "platform/input_file.h"

namespace bourse::platform {

namespace {

// What a replacement gathers before it writes.
constexpr size_t kWriteChunk = 64 * 1024;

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

FileReplacements::File& FileReplacements::Begin(std::string_view dosPath) {
  std::string path = FinalTarget(ResolvePath(dosPath));
  std::string temp = TemporaryFor(path);
  struct stat old {};
  const bool hadOld = ::stat(path.c_str(), &old) == 0;
  UniqueFd fd = CreateTemporary(temp);
  files_.push_back(std::make_unique<File>(std::move(path), std::move(temp), std::move(fd)));
  File& file = *files_.back();
  if (hadOld && ::fchmod(file.fd_.get(), old.st_mode & 07777) != 0) {
    ThrowFileError(errno, file.path_, "Cannot set mode of");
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
      ThrowFileError(errno, f->path_, "Cannot replace");
    }
    f->renamed_ = true;
  }
  std::set<std::string> done;
  for (auto& f : files_) {
    std::string dir = ParentOf(f->path_);
    if (!done.insert(dir).second) continue;
    if (int err = SyncDirectory(dir))
      ThrowFileError(err, f->path_, "Cannot flush the directory of");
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

void CopyFile(std::string_view fromDosPath, std::string_view toDosPath) {
  ReplaceFile(toDosPath, ReadFile(fromDosPath));
}

}  // namespace bourse::platform
