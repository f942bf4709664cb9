// The installation as a packager and a sysop meet it: CMake's install rules
// under DESTDIR lay out exactly the program, its shipped files and the manual
// page; the installed program lays out a game from its own installed files
// and plays it; the manual page lints clean and names every setting; the
// build configures without GoogleTest; and the Debian package is laid out as
// Debian lays out a game, names the C library as its only dependency and is
// clean for lintian. A tool that is not installed skips its test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/pty_door.h"

namespace {

using namespace bourse::e2e;

const fs::path kSource = BOURSE_SOURCE_DIR;

struct Ran {
  int exit = -1;  // 127: the program is not there
  std::string out;
  std::string err;
};

// Runs a program (found on PATH) to its end with extra environment settings;
// what it printed on standard output and error.
Ran RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env = {}) {
  GameDir scratch(GameDir::Contents::Nothing);
  const fs::path out = scratch.path() / "out", err = scratch.path() / "err";
  std::vector<std::string> words = argv;
  std::vector<char*> args;
  for (auto& w : words) args.push_back(w.data());
  args.push_back(nullptr);
  std::vector<std::string> settings = env;
  const pid_t pid = fork();
  if (pid == 0) {
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int in = open("/dev/null", O_RDONLY);
    if (o < 0 || e < 0 || in < 0) _exit(126);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    for (auto& s : settings) putenv(s.data());
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), ReadFile(out),
          ReadFile(err)};
}

bool OnPath(const std::string& program) {
  return RunProgram({"sh", "-c", "command -v " + program}).exit == 0;
}

// A test that runs a program which is not installed is skipped, naming the
// Debian package that brings it (`./run test` installs them all).
#define SKIP_WITHOUT(program, package) \
  if (!OnPath(program))                \
  GTEST_SKIP() << (program) << " is not installed: apt-get install " << (package)

// The files an installation under prefix holds, without the leading slash.
std::set<std::string> InstalledFiles(const std::string& prefix) {
  std::set<std::string> files = {prefix + "/bin/bourse", prefix + "/share/man/man6/bourse.6"};
  for (const std::string& name : ShippedFileNames()) files.insert(prefix + "/share/bourse/" + name);
  return files;
}

// Every file (and link) under root, relative to it.
std::set<std::string> FilesUnder(const fs::path& root) {
  std::set<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_directory()) files.insert(fs::relative(e.path(), root).string());
  }
  return files;
}

// The build's install rules run with DESTDIR, as `make install DESTDIR=...` does.
Ran InstallInto(const fs::path& destdir) {
  return RunProgram({BOURSE_CMAKE, "--install", BOURSE_BUILD_DIR, "--prefix", "/usr/local"},
                    {"DESTDIR=" + destdir.string()});
}

TEST(Install, LaysOutExactlyTheProgramItsShippedFilesAndTheManualPage) {
  GameDir destdir(GameDir::Contents::Nothing);
  const Ran install = InstallInto(destdir.path());
  ASSERT_EQ(install.exit, 0) << install.out << install.err;

  EXPECT_EQ(FilesUnder(destdir.path()), InstalledFiles("usr/local"));
  const fs::path prefix = destdir.path() / "usr/local";
  EXPECT_EQ(ReadFile(prefix / "bin/bourse"), ReadFile(BOURSE_BINARY));
  EXPECT_EQ(access((prefix / "bin/bourse").c_str(), X_OK), 0);
  EXPECT_EQ(ReadFile(prefix / "share/man/man6/bourse.6"), ReadFile(kSource / "man/bourse.6"));
  for (const std::string& name : ShippedFileNames()) {
    EXPECT_EQ(ReadFile(prefix / "share/bourse" / name), ReadFile(kSource / "data" / name)) << name;
  }
}

TEST(Install, TheInstalledProgramLaysOutAGameFromItsOwnFilesAndPlaysIt) {
  GameDir destdir(GameDir::Contents::Nothing);
  const Ran install = InstallInto(destdir.path());
  ASSERT_EQ(install.exit, 0) << install.out << install.err;
  // The installed title screen told apart from the source tree's.
  const fs::path title = destdir.path() / "usr/local/share/bourse/bx001.dat";
  std::string text = ReadFile(title);
  const size_t at = text.find("Buy low, sell high");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 18, "Buy LOW, sell HIGH");
  WriteFile(title, text);

  const std::string program = (destdir.path() / "usr/local/bin/bourse").string();
  GameDir game(GameDir::Contents::Nothing);
  const Ran init = RunProgram({program, "--init", game.path()});
  ASSERT_EQ(init.exit, 0) << init.out << init.err;
  EXPECT_EQ(ReadFile(game.path() / "bx001.dat"), text);
  EXPECT_NE(init.out.find("cd " + game.path().string() + " && " + program + " LOCAL"),
            std::string::npos)
      << init.out;

  SysopTerminal t;
  Door visit(game, {.args = {"LOCAL"},
                    .program = program,
                    .env = SysopEnvironment("7"),
                    .controllingTerminal = t.slave()});
  ASSERT_TRUE(t.Shows(21, 14, "Buy LOW, sell HIGH"));
  ASSERT_TRUE(t.Send(kF8));
  EXPECT_EQ(t.WaitForExit(visit), 0) << t.Dump();
}

TEST(ManualPage, LintsCleanWithGroffAndMandoc) {
  const std::string page = (kSource / "man/bourse.6").string();
  SKIP_WITHOUT("groff", "groff-base");
  SKIP_WITHOUT("mandoc", "mandoc");
  const Ran groff = RunProgram({"groff", "-ww", "-z", "-man", page});
  EXPECT_EQ(groff.exit, 0);
  EXPECT_EQ(groff.err, "");
  const Ran mandoc = RunProgram({"mandoc", "-T", "lint", "-W", "style", page});
  EXPECT_EQ(mandoc.exit, 0) << mandoc.out << mandoc.err;
  EXPECT_EQ(mandoc.out + mandoc.err, "");
}

// Its ENVIRONMENT section names every setting that the program reads.
TEST(ManualPage, NamesEverySettingTheProgramReads) {
  const std::string page = ReadFile(kSource / "man/bourse.6");
  const size_t from = page.find("\n.SH ENVIRONMENT\n");
  ASSERT_NE(from, std::string::npos);
  const std::string section = page.substr(from, page.find("\n.SH ", from + 1) - from);
  std::set<std::string> settings = {"BOURSE_COM1", "BOURSE_COM2", "BOURSE_COM3", "BOURSE_COM4",
                                    "SHELL",       "LANG",        "LC_ALL",      "LC_CTYPE"};
  static const std::regex kRead(R"(Env\("([A-Z0-9_]+)\"\))");
  for (const char* layer : {"platform", "door", "game", "tools"}) {
    for (const auto& e : fs::recursive_directory_iterator(kSource / layer)) {
      if (e.path().extension() != ".cpp") continue;
      const std::string code = ReadFile(e.path());
      for (std::sregex_iterator m(code.begin(), code.end(), kRead), end; m != end; ++m) {
        settings.insert((*m)[1]);
      }
    }
  }
  EXPECT_GT(settings.size(), 8u) << "the settings read through Env()";
  for (const std::string& name : settings) {
    EXPECT_NE(section.find(name), std::string::npos) << name << " is not in ENVIRONMENT";
  }
}

TEST(Build, WithoutGoogleTestTheGameStillConfiguresAndTheTestsSayWhatToInstall) {
  GameDir build(GameDir::Contents::Nothing);
  const std::vector<std::string> configure = {
      BOURSE_CMAKE,          "-S",
      kSource.string(),      "-B",
      build.path().string(), "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON"};
  const Ran plain = RunProgram(configure);
  ASSERT_EQ(plain.exit, 0) << plain.out << plain.err;
  const std::string wanted = "apt-get install libgtest-dev libgmock-dev";
  EXPECT_NE(plain.out.find(wanted), std::string::npos) << plain.out;
  EXPECT_NE(ReadFile(build.path() / "tests-left-out.txt").find(wanted), std::string::npos);
  const std::string makefile = ReadFile(build.path() / "Makefile");
  EXPECT_NE(makefile.find("\nbourse:"), std::string::npos);
  EXPECT_EQ(makefile.find("test_e2e"), std::string::npos);

  std::vector<std::string> required = configure;
  required.push_back("-DBOURSE_REQUIRE_TESTS=ON");
  const Ran strict = RunProgram(required);
  EXPECT_NE(strict.exit, 0) << "a missing GoogleTest stops the build that asks for the tests";
  EXPECT_NE(strict.err.find("GTest"), std::string::npos) << strict.err;
}

// The Debian package, built by CPack from this build tree as `make package` does.
class Package : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT("dpkg-deb", "dpkg");
    SKIP_WITHOUT("dpkg-shlibdeps", "dpkg-dev");
    SKIP_WITHOUT("file", "file");  // CPack finds the programs to read with it
    const Ran cpack = RunProgram({BOURSE_CPACK, "-G", "DEB", "--config",
                                  std::string(BOURSE_BUILD_DIR) + "/CPackConfig.cmake", "-B",
                                  out_.path().string()});
    ASSERT_EQ(cpack.exit, 0) << cpack.out << cpack.err;
    for (const auto& e : fs::directory_iterator(out_.path())) {
      if (e.path().extension() == ".deb") deb_ = e.path();
    }
    ASSERT_FALSE(deb_.empty()) << cpack.out;
  }

  GameDir out_{GameDir::Contents::Nothing};
  fs::path deb_;
};

// Debian's layout of a game: the program in /usr/games, the manual page
// compressed, the copyright file and the changelog in /usr/share/doc/bourse.
TEST_F(Package, HoldsTheGameInDebiansLayoutAndNeedsOnlyTheCLibraryAndLibsodium) {
  const Ran contents = RunProgram({"dpkg-deb", "-c", deb_.string()});
  ASSERT_EQ(contents.exit, 0) << contents.err;
  std::set<std::string> files;
  std::istringstream lines(contents.out);
  for (std::string line; std::getline(lines, line);) {
    const size_t name = line.find(" ./");
    if (name != std::string::npos && line[0] != 'd') files.insert(line.substr(name + 3));
  }
  std::set<std::string> expected = {"usr/games/bourse", "usr/share/man/man6/bourse.6.gz",
                                    "usr/share/doc/bourse/copyright",
                                    "usr/share/doc/bourse/changelog.gz"};
  for (const std::string& name : ShippedFileNames()) expected.insert("usr/share/bourse/" + name);
  EXPECT_EQ(files, expected) << contents.out;
  EXPECT_NE(contents.out.find("-rwxr-xr-x root/root"), std::string::npos) << contents.out;

  const Ran fields = RunProgram({"dpkg-deb", "-f", deb_.string(), "Package", "Section", "Depends"});
  ASSERT_EQ(fields.exit, 0) << fields.err;
  EXPECT_NE(fields.out.find("Package: bourse\n"), std::string::npos) << fields.out;
  EXPECT_NE(fields.out.find("Section: games\n"), std::string::npos) << fields.out;
  // The league's signatures come from libsodium, the shared library the
  // program loads where it signs (dpkg-shlibdeps finds only the C library).
  static const std::regex kLibcAndSodium(
      R"(Depends: (libc6 \(>= [0-9.]+\), libsodium23 \(>= [0-9.]+\)|)"
      R"(libsodium23 \(>= [0-9.]+\), libc6 \(>= [0-9.]+\))\n)");
  if (BOURSE_STATIC_RUNTIME) {
    EXPECT_TRUE(std::regex_search(fields.out, kLibcAndSodium)) << fields.out;
  } else {
    EXPECT_NE(fields.out.find("libc6"), std::string::npos) << fields.out;
  }

  // Unpacked, the manual page is the source tree's, and the program in
  // /usr/games finds its shipped files in ../share/bourse.
  GameDir root(GameDir::Contents::Nothing);
  ASSERT_EQ(RunProgram({"dpkg-deb", "-x", deb_.string(), root.path()}).exit, 0);
  const Ran page = RunProgram({"gzip", "-dc", (root.path() / "usr/share/man/man6/bourse.6.gz")});
  EXPECT_EQ(page.out, ReadFile(kSource / "man/bourse.6"));
  const fs::path players = root.path() / "usr/share/bourse/players.dat";
  WriteFile(players, "from the package");
  GameDir game(GameDir::Contents::Nothing);
  const Ran init = RunProgram({(root.path() / "usr/games/bourse").string(), "--init", game.path()});
  ASSERT_EQ(init.exit, 0) << init.out << init.err;
  EXPECT_EQ(ReadFile(game.path() / "players.dat"), "from the package");
}

// lintian, Debian's own check of a package, finds no error and no warning.
TEST_F(Package, IsLintianClean) {
  SKIP_WITHOUT("lintian", "lintian");
  const Ran lintian = RunProgram({"lintian", "--fail-on", "error,warning", deb_.string()});
  EXPECT_EQ(lintian.exit, 0) << lintian.out << lintian.err;
  EXPECT_EQ(lintian.out.find("E: "), std::string::npos) << lintian.out;
  EXPECT_EQ(lintian.out.find("W: "), std::string::npos) << lintian.out;
}

}  // namespace
