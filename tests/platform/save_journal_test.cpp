#include "platform/save_journal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/directory_lock.h"
#include "platform/file_io.h"
#include "platform/folders.h"
#include "platform/input_file.h"
#include "tests/platform/file_fixtures.h"

namespace bourse::platform {
namespace {

// A save of two files, one in the game directory and one in another folder,
// stopped after its new files were written: the targets hold "old", their
// temporary files "new", and the journal is written up to its commit.
struct StoppedSave {
  TempDir dir;
  std::string game = dir / "game";
  std::vector<std::string> targets = {dir / "game/players.dat", dir / "board/BOURSE.BLT"};
  std::string journal;  // the committed journal's bytes

  StoppedSave() {
    fs::create_directory(game);
    fs::create_directory(dir / "board");
    SaveJournal j(game);
    for (const std::string& t : targets) {
      j.Note(t);
      Write(t, "old");
      Write(TemporaryFor(t), "new");
    }
    j.Commit();
    journal = ReadFile(game + "/bourse.jnl");
  }
  std::vector<std::string> Held() const {
    std::vector<std::string> held;
    for (const std::string& t : targets) held.push_back(ReadFile(t));
    return held;
  }
  // The targets whose temporary file is still there.
  std::vector<std::string> TemporariesLeft() const {
    std::vector<std::string> left;
    for (const std::string& t : targets) {
      if (KindOfEntry(TemporaryFor(t)) != EntryKind::Missing) left.push_back(t);
    }
    return left;
  }
};

// A journal cut at any byte (a power cut during its write) is no commit: the
// next taker of the lock removes the new files its whole lines name, and
// every target stays old. (A new file whose line was cut off stays hidden
// until the next save of its target, which removes it first.) Only the
// whole journal commits, and then every target is new.
TEST(SaveJournal, OnlyAWholeJournalCommitsAndATornOneIsUndone) {
  const size_t length = StoppedSave().journal.size();
  for (size_t cut = 0; cut <= length; ++cut) {
    StoppedSave save;
    Write(save.game + "/bourse.jnl", save.journal.substr(0, cut));
    const DirectoryLock lock(save.game);
    const bool whole = cut == length;
    EXPECT_EQ(lock.journalFound(), whole ? JournalFound::Completed : JournalFound::Undone) << cut;
    const std::string expected = whole ? "new" : "old";
    EXPECT_EQ(save.Held(), (std::vector<std::string>{expected, expected})) << cut;
    const std::vector<std::string> named = ParseSaveJournal(save.journal.substr(0, cut)).targets;
    const std::vector<std::string> unnamed(save.targets.begin() + named.size(), save.targets.end());
    EXPECT_EQ(save.TemporariesLeft(), whole ? std::vector<std::string>{} : unnamed) << cut;
    EXPECT_EQ(KindOfEntry(save.game + "/bourse.jnl"), EntryKind::Missing) << cut;
  }
}

// A changed byte anywhere, or bytes after the commit, make it no commit.
TEST(SaveJournal, ADamagedJournalIsNoCommit) {
  const std::string journal = StoppedSave().journal;
  EXPECT_TRUE(ParseSaveJournal(journal).committed);
  EXPECT_EQ(ParseSaveJournal(journal).targets.size(), 2u);
  for (size_t at = 0; at < journal.size(); ++at) {
    std::string damaged = journal;
    damaged[at] = static_cast<char>(damaged[at] ^ 0x01);
    EXPECT_FALSE(ParseSaveJournal(damaged).committed) << at;
  }
  EXPECT_FALSE(ParseSaveJournal(journal + "C 2 0000000000000000\n").committed);
  EXPECT_FALSE(ParseSaveJournal(std::string(4096, '\0')).committed);
}

// A step cut short among its renames is finished: a temporary file already
// renamed is skipped. A rename that fails leaves the journal for the next
// try, with an error naming the target.
TEST(SaveJournal, ACommittedStepCutAmongItsRenamesIsFinished) {
  {
    StoppedSave save;
    ASSERT_EQ(::rename(TemporaryFor(save.targets[0]).c_str(), save.targets[0].c_str()), 0);
    const DirectoryLock lock(save.game);
    EXPECT_EQ(lock.journalFound(), JournalFound::Completed);
    EXPECT_EQ(save.Held(), (std::vector<std::string>{"new", "new"}));
  }
  StoppedSave save;
  fs::remove(save.targets[1]);
  fs::create_directory(save.targets[1]);
  try {
    const DirectoryLock lock(save.game);
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.path(), save.targets[1]);
  }
  EXPECT_EQ(KindOfEntry(save.game + "/bourse.jnl"), EntryKind::RegularFile);
  fs::remove(save.targets[1]);
  const DirectoryLock lock(save.game);
  EXPECT_EQ(ReadFile(save.targets[1]), "new");
  EXPECT_EQ(ReadFile(save.targets[0]), "new");
}

}  // namespace
}  // namespace bourse::platform
