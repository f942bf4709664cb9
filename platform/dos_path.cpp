// Case-blind resolution of DOS-style names, component by component.
#include "platform/dos_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "platform/file_io.h"

namespace bourse::platform {

namespace {

// Turns DOS-style names into Linux paths by walking them from left to right, and answers simple
// file questions with the result. ResolvePath asks FindEntry for the spelling on disk of each
// component and builds the path from the answers. The functions after it resolve their argument
// first and then query or unlink that path. No result is kept here, so each call resolves its name
// again.
bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// Folds ASCII letters only, whatever the locale; bytes above 127 must match exactly.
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

// The spelling of name that exists in dir: the name itself when it exists,
// else the first entry in sorted order that matches without regard to case.
// Empty when there is none.
std::string FindEntry(const std::string& dir, std::string_view name) {
  struct stat st {};
  std::string exact = JoinPath(dir, name);
  // lstat does not follow links, so a dangling link still counts as an existing entry.
  if (lstat(exact.c_str(), &st) == 0) return std::string(name);
  std::vector<std::string> names;
  if (!ReadDirectory(dir, names)) return {};
  for (const auto& n : names) {
    if (SameIgnoringCase(n, name)) return n;
  }
  return {};
}

}  // namespace

std::string ResolvePath(std::string_view dosPath) {
  std::string_view rest = dosPath;
  // The drive letter is dropped and selects nothing: C:\GAME is looked up as \GAME, and C:GAME as
  // the relative name GAME.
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
    // With only a folder "game" on disk, GAME\New\X becomes game/New/X: New is not found, so X is
    // not searched for.
    if (exists && component != "." && component != "..") {
      std::string found = FindEntry(out, component);
      if (found.empty())
        exists = false;
      else
        spelled = std::move(found);
    }
    out = JoinPath(out, spelled);
  }
  return out.empty() ? "." : out;
}

std::string FolderOf(std::string_view dosPath) {
  std::error_code err;
  const std::filesystem::path absolute = std::filesystem::absolute(ResolvePath(dosPath), err);
  // The parent is taken before normalising, so a bare name gives the working folder; a failure
  // gives an empty string.
  return err ? std::string() : absolute.parent_path().lexically_normal().string();
}

bool FileExists(std::string_view dosPath) {
  struct stat st {};
  return stat(ResolvePath(dosPath).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool PathExists(std::string_view dosPath) {
  struct stat st {};
  return stat(ResolvePath(dosPath).c_str(), &st) == 0;
}

long long FileSize(std::string_view dosPath) {
  struct stat st {};
  // A folder gives -1 too, as does any other stat failure.
  if (stat(ResolvePath(dosPath).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
  return static_cast<long long>(st.st_size);
}

void RemoveFile(std::string_view dosPath) {
  const std::string path = ResolvePath(dosPath);
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) ThrowFileError(errno, path, "Cannot remove");
}

}  // namespace bourse::platform
