// The settings files of a game directory that go beyond the layouts of
// sysop.cfg and bourse.cfg: lines of `key = value`, blank lines and lines
// whose first character other than a blank is '#' left out. Keys are
// compared without case; a value keeps its inside blanks. Reading one is
// never fatal: a line that does not read is a problem naming the file and
// the line, and the rest is read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bourse::game {

struct Setting {
  std::string key;  // small letters
  std::string value;
  int line = 0;
};

struct SettingsRead {
  std::vector<Setting> settings;
  std::vector<std::string> problems;  // "standings.cfg line 3: ..."
};

SettingsRead ParseSettings(std::string_view content, std::string_view fileName);

// The file's settings; none when there is no such file. A file that is no
// regular file, or that cannot be read, is a problem.
SettingsRead ReadSettings(std::string_view path);

}  // namespace bourse::game
