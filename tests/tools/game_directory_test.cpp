// Laying out a game directory from the shipped files, finding the shipped
// files from the program's own place, and what the --init command prints.
#include "tools/game_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file_error.h"
#include "tests/support/dir_snapshot.h"
#include "tools/init_command.h"
#include "tools/shipped_files.h"

namespace bourse::tools {
namespace {

namespace fs = std::filesystem;

const fs::path kShipped = fs::path(BOURSE_SOURCE_DIR) / "data";

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// the next call reads them. The parent folder must exist already.
void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Sorted because a directory is listed in no fixed order, while the layout's entries are compared
// with this list index by index.
std::vector<std::string> ShippedNames() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(kShipped)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class GameDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's in place, which is why it gets the string's own
    // buffer and root_ is set only afterwards.
    std::string pattern = (fs::temp_directory_path() / "bourse-layout-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(GameDirectoryTest, ANewDirectoryGetsEveryShippedFileAndTheBulletinsFolder) {
  // Neither bbs nor doors exists yet, so the layout has to make the parents too.
  const fs::path dir = root_ / "bbs/doors/bourse";
  const GameDirectoryLayout layout = LayOutGameDirectory(dir, kShipped);

  EXPECT_TRUE(layout.directoryMade);
  EXPECT_TRUE(layout.problems.empty());
  std::vector<std::string> expected = ShippedNames();
  // Pins the number of shipped files. One added to or taken from data/ changes this 14, the 15
  // entries of the next test and the 14 in the half-made cases.
  ASSERT_EQ(expected.size(), 14u);
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_LT(i, layout.entries.size());
    EXPECT_EQ(layout.entries[i].name, expected[i]);
    EXPECT_EQ(layout.entries[i].outcome, EntryOutcome::Copied);
    EXPECT_EQ(Read(dir / expected[i]), Read(kShipped / expected[i])) << expected[i];
  }
  ASSERT_EQ(layout.entries.size(), expected.size() + 1);
  EXPECT_EQ(layout.entries.back().name, "bulletins/");
  EXPECT_EQ(layout.entries.back().outcome, EntryOutcome::Made);
  EXPECT_TRUE(fs::is_directory(dir / "bulletins"));

  expected.push_back("bulletins");
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(dir)) found.push_back(e.path().filename());
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, expected) << "nothing else, no temporary file";
}

TEST_F(GameDirectoryTest, AnExistingGameIsLeftExactlyAsItWas) {
  const fs::path dir = root_ / "game";
  LayOutGameDirectory(dir, kShipped);
  Write(dir / "players.dat", "\"Jane Doe\",\"12-21-2026\",25000,2\r\n");
  Write(dir / "bxhighs.dat", "\"Jane Doe\",25000,\"12-21-2026\"\r\n");
  Write(dir / "bourse.cfg", "C:\\BBS\\DOOR.SYS\r\nTest BBS\r\nJane\r\nDoe\r\n");
  Write(dir / "bulletins/BOURSE.BLT", "the week's list");
  ASSERT_EQ(chmod((dir / "players.dat").c_str(), 0600), 0);
  // Taken after the last hand-made change, so that the second layout is measured against the
  // sysop's own files and not the shipped ones.
  const auto before = bourse::testing_support::DirectorySnapshot(dir);

  const GameDirectoryLayout layout = LayOutGameDirectory(dir, kShipped);
  EXPECT_FALSE(layout.directoryMade);
  EXPECT_TRUE(layout.problems.empty());
  ASSERT_EQ(layout.entries.size(), 15u);
  for (const LaidOutEntry& e : layout.entries) {
    EXPECT_EQ(e.outcome, EntryOutcome::Kept) << e.name;
  }
  EXPECT_EQ(bourse::testing_support::DirectorySnapshot(dir), before);
}

TEST_F(GameDirectoryTest, AHalfMadeDirectoryIsCompletedAroundWhatItHolds) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> files;  // written before the layout; "/" ends a folder
    // Only a sample of the files is named here; the count of 14 entries further down accounts for
    // the rest.
    std::vector<std::string> copied;           // of the shipped files
    std::vector<std::string> kept;
    std::vector<std::string> madeFolders;
    std::string problem;  // part of the one problem, or empty
  };
  const std::string shippedCfg = Read(kShipped / "sysop.cfg");
  // Puts two bulletin paths in place of the first two lines of the shipped sysop.cfg. The search
  // finds the second newline and steps past it: with one-letter lines a, b and c the newlines are
  // at 1 and 3, so the rest is kept from index 4.
  auto cfgWithBulletins = [&](const std::string& colour, const std::string& mono) {
    const size_t second = shippedCfg.find('\n', shippedCfg.find('\n') + 1) + 1;
    return colour + "\r\n" + mono + "\r\n" + shippedCfg.substr(second);
  };
  const std::vector<Case> cases = {
      {"a sysop.cfg in capitals stands for sysop.cfg",
       {{"SYSOP.CFG", shippedCfg}, {"BX001.DAT", "my own title"}},
       {"bx003.dat", "players.dat"},
       {"SYSOP.CFG", "BX001.DAT"},
       {"bulletins/"},
       ""},
      {"bulletins of the sysop's own, in a folder of the game, elsewhere and outside",
       {{"sysop.cfg", cfgWithBulletins("news\\colour\\BOURSEG.BLT", "C:\\BBS\\BOURSE.BLT")}},
       {"bx001.dat"},
       {"sysop.cfg"},
       {"news/colour/"},
       ""},
      {"a bulletin path that climbs out of the game gets no folder",
       {{"sysop.cfg", cfgWithBulletins("..\\up\\BOURSEG.BLT", "BOURSE.BLT")}},
       {"bx001.dat"},
       {"sysop.cfg"},
       {},
       ""},
      {"a file where the bulletins' folder goes",
       {{"bulletins", "a file"}},
       {"sysop.cfg"},
       {},
       {},
       "bulletins is there but is no folder"},
      {"a folder where a file goes",
       {{"players.dat/", ""}},
       {"sysop.cfg"},
       {"players.dat"},
       {"bulletins/"},
       "players.dat is there but is no file"},
      {"a sysop.cfg that does not read",
       {{"sysop.cfg", "bulletins\\BOURSEG.BLT\r\n"}},
       {"bx001.dat"},
       {"sysop.cfg"},
       {},
       "sysop.cfg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = root_ / "half";
    // All cases share one folder name, so the last case's files must go first.
    fs::remove_all(dir);
    fs::create_directory(dir);
    for (const auto& [name, bytes] : c.files) {
      if (name.ends_with('/')) {
        fs::create_directory(dir / name);
      } else {
        Write(dir / name, bytes);
      }
    }
    const GameDirectoryLayout layout = LayOutGameDirectory(dir, kShipped);
    std::map<std::string, EntryOutcome> outcomes;
    for (const LaidOutEntry& e : layout.entries) outcomes[e.name] = e.outcome;
    for (const std::string& name : c.copied) {
      // Asked before the lookup, since operator[] would add a missing name and hide its absence.
      EXPECT_EQ(outcomes.count(name), 1u) << name;
      EXPECT_EQ(outcomes[name], EntryOutcome::Copied) << name;
      EXPECT_EQ(Read(dir / name), Read(kShipped / name)) << name;
    }
    for (const std::string& name : c.kept) {
      EXPECT_EQ(outcomes.count(name), 1u) << name;
      EXPECT_EQ(outcomes[name], EntryOutcome::Kept) << name;
      // The folder case lists players.dat as kept but has it as "players.dat/" among its files, so
      // no bytes are compared there.
      if (c.files.count(name) != 0) {
        EXPECT_EQ(Read(dir / name), c.files.at(name)) << name;
      }
    }
    for (const std::string& folder : c.madeFolders) {
      EXPECT_EQ(outcomes[folder], EntryOutcome::Made) << folder;
      EXPECT_TRUE(fs::is_directory(dir / folder)) << folder;
    }
    // Folder entries end in a slash. Counting them catches a folder that was made or kept without
    // being expected.
    size_t folders = 0;
    for (const LaidOutEntry& e : layout.entries) folders += e.name.ends_with('/') ? 1 : 0;
    EXPECT_EQ(folders, c.madeFolders.size());
    EXPECT_EQ(layout.entries.size() - folders, 14u) << "one entry per shipped file";
    // SYSOP.CFG already does the work of sysop.cfg; a second copy beside it would leave two
    // settings files.
    EXPECT_FALSE(fs::exists(dir / "sysop.cfg") && fs::exists(dir / "SYSOP.CFG"));
    EXPECT_FALSE(fs::exists(root_ / "up"));
    if (c.problem.empty()) {
      // The message is built only on failure, so front() is not called on an empty list.
      EXPECT_TRUE(layout.problems.empty()) << layout.problems.front();
    } else {
      ASSERT_EQ(layout.problems.size(), 1u);
      EXPECT_NE(layout.problems[0].find(c.problem), std::string::npos) << layout.problems[0];
    }
  }
}

// Both calls throw instead of listing a problem: no folder can be made beneath a plain file, and
// without a shipped folder there is nothing to lay out.
TEST_F(GameDirectoryTest, AFailureToMakeTheDirectoryIsAFileError) {
  Write(root_ / "taken", "a file");
  EXPECT_THROW(LayOutGameDirectory(root_ / "taken/game", kShipped), platform::FileError);
  EXPECT_THROW(LayOutGameDirectory(root_ / "game", root_ / "no-shipped-files"),
               platform::FileError);
}

TEST_F(GameDirectoryTest, TheShippedFilesAreFoundFromWhereTheProgramRuns) {
  const fs::path build = root_ / "src/build";
  const fs::path prefix = root_ / "usr";
  fs::create_directories(build);
  fs::create_directories(prefix / "bin");
  fs::create_directories(prefix / "share/bourse");
  fs::create_directories(root_ / "src/data");
  Write(prefix / "share/bourse/sysop.cfg", "");
  Write(root_ / "src/data/sysop.cfg", "");
  Write(prefix / "bin/bourse", "");
  // The link sits outside usr, so only following it leads to usr/share/bourse; its own folder
  // would give a share beside root_.
  ASSERT_EQ(symlink((prefix / "bin/bourse").c_str(), (root_ / "linked-bourse").c_str()), 0);

  const std::string installed = "/usr/local/share/bourse";
  auto search = [&](const fs::path& program) {
    // The program's own folder is matched with the build folder: a program there gets the source
    // tree's data/, one elsewhere gets ../share/bourse taken from its folder. The installed folder
    // comes last.
    return ShippedFileSearch{program, build, root_ / "src/data", "../share/bourse", installed};
  };
  struct Case {
    const char* what;
    fs::path program;
    std::vector<std::string> candidates;
  };
  const std::vector<Case> cases = {
      {"in its build tree", build / "bourse", {root_ / "src/data", installed}},
      {"installed", prefix / "bin/bourse", {prefix / "share/bourse", installed}},
      {"through a link to the installed file",
       root_ / "linked-bourse",
       {prefix / "share/bourse", installed}},
      {"copied somewhere else",
       root_ / "bourse",
       {root_.parent_path() / "share/bourse", installed}},
      {"without its own path", "", {installed}},
  };
  // Candidates are listed whether or not they exist, as the program copied somewhere else shows;
  // FindShippedFiles is what looks at the disk.
  for (const Case& c : cases) {
    EXPECT_EQ(ShippedFileCandidates(search(c.program)), c.candidates) << c.what;
  }
  EXPECT_EQ(FindShippedFiles(search(build / "bourse")), root_ / "src/data");
  EXPECT_EQ(FindShippedFiles(search(prefix / "bin/bourse")), prefix / "share/bourse");
  // The data folder stays but loses its sysop.cfg, the file that marks a folder as holding the
  // shipped ones.
  fs::remove(root_ / "src/data/sysop.cfg");
  EXPECT_EQ(FindShippedFiles(search(build / "bourse")), std::nullopt)
      << "a build tree without data/ and nothing installed";
  // From /usr/bin, ../share/bourse is /usr/share/bourse, the same as the configured folder, so one
  // candidate remains.
  EXPECT_EQ(
      ShippedFileCandidates({"/usr/bin/bourse", "", "", "../share/bourse", "/usr/share/bourse"}),
      (std::vector<std::string>{"/usr/share/bourse"}))
      << "the configured folder is not named twice";
}

struct InitRun {
  InitExit exit;
  std::string out;
  std::string err;
};

InitRun RunInitWith(const std::vector<std::string>& args,
                    const std::string& program = "/usr/bin/bourse",
                    const std::string& shipped = kShipped, RunBy runBy = RunBy::User) {
  std::ostringstream out, err;
  // The build, data and relative places stay empty, so the folder given as shipped is the one
  // place named.
  const ShippedFileSearch search{program, "", "", "", shipped};
  const InitExit exit = RunInit(args, search, runBy, out, err);
  return {exit, out.str(), err.str()};
}

TEST_F(GameDirectoryTest, InitSaysWhatItDidAndPrintsTheNextSteps) {
  const fs::path dir = root_ / "my bbs" / "bourse%1";
  const InitRun first = RunInitWith({"--init", dir}, "/opt/door's/bourse");
  ASSERT_EQ(first.exit, InitExit::Ready) << first.err;
  EXPECT_EQ(first.err, "");
  // Inside single quotes a shell takes everything but the apostrophe literally, so the one in
  // door's is written as '\'': close, escaped apostrophe, open again. Cron turns a bare % into a
  // newline, which is why the MAINT line alone has \%.
  const std::string in = "cd '" + dir.string() + "' && '/opt/door'\\''s/bourse'";
  // Every element is a std::string because the list of a range-for takes its type from elements
  // that must all agree.
  for (const std::string& line :
       {"Game directory " + dir.string() + " (made):\n", std::string("  copied  sysop.cfg\n"),
        std::string("  made    bulletins/\n"), "    " + in + " LOCAL\n",
        std::string("the setup utility:\n"), "    " + in + " UTILITY\n",
        "    " + in + " bourse.cfg DROPFILE\n",
        "    5 0 * * * cd '" + root_.string() +
            "/my bbs/bourse\\%1' && '/opt/door'\\''s/bourse' MAINT\n"}) {
    EXPECT_NE(first.out.find(line), std::string::npos) << line << "\nin:\n" << first.out;
  }

  Write(dir / "players.dat", "\"Jane\",\"12-21-2026\",100,1\r\n");
  const InitRun again = RunInitWith({"--init", dir});
  EXPECT_EQ(again.exit, InitExit::Ready);
  EXPECT_NE(again.out.find("  kept    players.dat  (already there)\n"), std::string::npos);
  EXPECT_NE(again.out.find("Everything was there already: nothing was changed.\n"),
            std::string::npos)
      << again.out;
  EXPECT_NE(again.out.find("    5 0 * * * cd '"), std::string::npos);
  EXPECT_EQ(first.out.find("chown"), std::string::npos);

  // The superuser is told to give what was made to the board's user, when anything was.
  const InitRun byRoot =
      RunInitWith({"--init", root_ / "root"}, "/usr/bin/bourse", kShipped, RunBy::Superuser);
  EXPECT_NE(byRoot.out.find("    chown -R USER " + (root_ / "root").string() + "\n"),
            std::string::npos)
      << byRoot.out;
  // Everything in dir was there before, so there is nothing to hand over even for the superuser.
  const InitRun keptByRoot =
      RunInitWith({"--init", dir}, "/usr/bin/bourse", kShipped, RunBy::Superuser);
  EXPECT_EQ(keptByRoot.out.find("chown"), std::string::npos) << keptByRoot.out;
}

TEST_F(GameDirectoryTest, InitRefusesAMissingDirectoryAndReportsWhatStopsIt) {
  for (const auto& args :
       std::vector<std::vector<std::string>>{{"--init"}, {"--init", ""}, {"--init", "a", "b"}}) {
    const InitRun run = RunInitWith(args);
    EXPECT_EQ(run.exit, InitExit::Usage);
    EXPECT_EQ(run.err, "Usage: bourse --init DIR   lay out a new game directory in DIR\n");
    EXPECT_EQ(run.out, "");
  }

  // The shipped files are looked for before anything is made, so a failed search leaves no
  // half-made game directory.
  const InitRun none = RunInitWith({"--init", root_ / "game"}, "", root_ / "nowhere");
  EXPECT_EQ(none.exit, InitExit::Failed);
  EXPECT_NE(none.err.find("shipped files are not found"), std::string::npos) << none.err;
  EXPECT_NE(none.err.find(root_ / "nowhere"), std::string::npos) << none.err;
  EXPECT_FALSE(fs::exists(root_ / "game"));

  Write(root_ / "taken", "a file");
  const InitRun blocked = RunInitWith({"--init", root_ / "taken"});
  EXPECT_EQ(blocked.exit, InitExit::Failed);
  EXPECT_NE(blocked.err.find(root_ / "taken"), std::string::npos) << blocked.err;

  // One problem is enough for Failed and for leaving out the next steps, although the directory
  // itself was there to be filled.
  fs::create_directory(root_ / "game");
  Write(root_ / "game/bulletins", "a file");
  const InitRun problem = RunInitWith({"--init", root_ / "game"});
  EXPECT_EQ(problem.exit, InitExit::Failed);
  EXPECT_EQ(
      problem.err,
      "bourse: bulletins is there but is no folder: sysop.cfg copies the bulletins into it\n");
  EXPECT_EQ(problem.out.find("Next steps"), std::string::npos) << problem.out;
}

}  // namespace
}  // namespace bourse::tools
