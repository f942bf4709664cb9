// Writing, reading and completing the journal of a save of several files.
#include "platform/save_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <set>

#include "platform/file_io.h"
#include "platform/input_file.h"

namespace bourse::platform {

namespace {

constexpr std::string_view kHeader = "BOURSE SAVE JOURNAL 1\n";
// Far more than any save's targets take; a bigger file is no journal of ours.
constexpr size_t kMaxJournalBytes = size_t{1} << 20;

// FNV-1a, 64 bits: enough to tell a torn or stale line from a whole one.
uint64_t Checksum(std::string_view bytes) {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  return h;
}

std::string Hex(uint64_t v) {
  char text[17];
  for (int i = 15; i >= 0; --i) {
    text[i] = "0123456789abcdef"[v & 0xf];
    v >>= 4;
  }
  return std::string(text, 16);
}

// Reads a decimal number ended by a space from the front of rest.
bool TakeNumber(std::string_view& rest, size_t& value) {
  const char* end = rest.data() + rest.size();
  auto [p, ec] = std::from_chars(rest.data(), end, value);
  if (ec != std::errc() || p == rest.data() || p == end || *p != ' ') return false;
  rest.remove_prefix(static_cast<size_t>(p - rest.data()) + 1);
  return true;
}

// Reads "<16 hex digits>\n" from the front of rest and checks it against sum.
bool TakeChecksum(std::string_view& rest, uint64_t sum) {
  if (rest.size() < 17 || rest[16] != '\n' || rest.substr(0, 16) != Hex(sum)) return false;
  rest.remove_prefix(17);
  return true;
}

std::string JournalPath(const std::string& dir) {
  return JoinPath(dir, kSaveJournalName);
}

}  // namespace

JournalContent ParseSaveJournal(std::string_view bytes) {
  JournalContent content;
  if (!bytes.starts_with(kHeader)) return content;
  std::string_view rest = bytes.substr(kHeader.size());
  while (rest.starts_with("T ")) {
    std::string_view line = rest.substr(2);
    size_t length = 0;
    if (!TakeNumber(line, length) || length == 0 || line.size() < length + 1) return content;
    const std::string_view target = line.substr(0, length);
    line.remove_prefix(length);
    if (!line.starts_with(' ')) return content;
    line.remove_prefix(1);
    if (!TakeChecksum(line, Checksum(target))) return content;
    content.targets.emplace_back(target);
    rest = line;
  }
  const size_t before = bytes.size() - rest.size();
  if (!rest.starts_with("C ")) return content;
  rest.remove_prefix(2);
  size_t count = 0;
  content.committed = TakeNumber(rest, count) && count == content.targets.size() &&
                      TakeChecksum(rest, Checksum(bytes.substr(0, before))) && rest.empty();
  return content;
}

SaveJournal::SaveJournal(std::string dir) : dir_(std::move(dir)), path_(JournalPath(dir_)) {}

void SaveJournal::Write(std::string_view bytes) {
  if (int err = WriteAll(fd_.get(), bytes)) ThrowFileError(err, path_, "Cannot write");
  written_.append(bytes);
}

void SaveJournal::Note(const std::string& target) {
  if (!fd_.valid()) {
    // A journal left by a step that died is completed under the lock before
    // any new step, so one still here is stale and goes.
    ::unlink(path_.c_str());
    fd_ = OpenOrThrow(path_, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, "Cannot create");
    Write(kHeader);
  }
  Write("T " + std::to_string(target.size()) + " " + target + " " + Hex(Checksum(target)) + "\n");
  ++count_;
}

void SaveJournal::Commit() {
  Write("C " + std::to_string(count_) + " " + Hex(Checksum(written_)) + "\n");
  if (int err = FsyncRetry(fd_.get())) ThrowFileError(err, path_, "Cannot flush");
  committed_ = true;
}

void SaveJournal::Remove() {
  fd_.Reset();
  if (::unlink(path_.c_str()) != 0 && errno != ENOENT)
    ThrowFileError(errno, path_, "Cannot remove");
  if (int err = SyncDirectory(dir_)) ThrowFileError(err, path_, "Cannot flush the directory of");
}

JournalFound CompleteSaveJournal(const std::string& dir) {
  const std::string path = JournalPath(dir);
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return JournalFound::None;
    ThrowFileError(errno, path, "Cannot read");
  }
  const JournalContent content = ParseSaveJournal(ReadFile(path, kMaxJournalBytes));
  std::set<std::string> folders;
  for (const std::string& target : content.targets) {
    const std::string temp = TemporaryFor(target);
    if (content.committed) {
      // A new file no longer there was renamed before the step was cut short.
      if (::rename(temp.c_str(), target.c_str()) != 0 && errno != ENOENT) {
        ThrowFileError(errno, target, "Cannot replace");
      }
    } else if (::unlink(temp.c_str()) != 0 && errno != ENOENT) {
      ThrowFileError(errno, temp, "Cannot remove");
    }
    folders.insert(ParentOf(target));
  }
  for (const std::string& folder : folders) {
    if (int err = SyncDirectory(folder)) ThrowFileError(err, folder, "Cannot flush");
  }
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) ThrowFileError(errno, path, "Cannot remove");
  if (int err = SyncDirectory(dir)) ThrowFileError(err, dir, "Cannot flush");
  return content.committed ? JournalFound::Completed : JournalFound::Undone;
}

}  // namespace bourse::platform
