// The journal that makes a save of several files one step. Before a file of
// the save is written its target is noted in the journal; once every new
// file is written and flushed beside its target, a commit line is added and
// flushed: from then on the save is made, whatever happens. Then each new
// file is renamed over its target, the folders are flushed and the journal
// is removed, which marks the step done.
//
// Whoever takes the game directory's lock next completes a journal it finds
// first: a committed one by doing every rename still to do, one without its
// commit line (a step cut short, or a journal torn by a power cut) by
// removing the new files it names; either way the old files or the new ones
// stand together.
//
// The journal is text: a header line, one line per target (its length, the
// absolute path and a checksum of the path), and the commit line (the number
// of targets and a checksum of every byte before it). A line that does not
// check is where a torn journal ends.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/fd.h"
#include "platform/file_error.h"

namespace bourse::platform {

// The journal's name in the game directory.
inline constexpr const char* kSaveJournalName = "bourse.jnl";

// What a journal's bytes say: the targets noted, and whether it committed.
struct JournalContent {
  std::vector<std::string> targets;
  bool committed = false;
};
JournalContent ParseSaveJournal(std::string_view bytes);

// The journal of one save, written while the save is made; it is created at
// the first target noted. The caller holds the game directory's lock.
class SaveJournal {
 public:
  // dir: the game directory, an absolute path.
  explicit SaveJournal(std::string dir);
  SaveJournal(const SaveJournal&) = delete;
  SaveJournal& operator=(const SaveJournal&) = delete;

  // Notes a target (an absolute path) before its new file is made.
  void Note(const std::string& target);
  // Adds the commit line and flushes the journal. The new files and their
  // folders must be flushed before.
  void Commit();
  // Removes the journal and flushes its folder: the step is done (after a
  // commit) or never happened (before one).
  void Remove();
  bool committed() const { return committed_; }
  bool started() const { return fd_.valid(); }
  const std::string& dir() const { return dir_; }

 private:
  void Write(std::string_view bytes);

  std::string dir_;
  std::string path_;
  UniqueFd fd_;
  std::string written_;  // every byte so far, for the commit's checksum
  size_t count_ = 0;
  bool committed_ = false;
};

// What completing a journal found.
enum class JournalFound { None, Completed, Undone };

// Completes or undoes the save a journal in dir (the game directory) holds,
// as above, and removes the journal. The caller holds the lock. A rename
// that fails is a FileError naming its target, and the journal stays for the
// next try.
JournalFound CompleteSaveJournal(const std::string& dir);

}  // namespace bourse::platform
