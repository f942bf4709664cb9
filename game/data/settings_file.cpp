// Reading a settings file of key = value lines.
#include "game/data/settings_file.h"

#include "platform/dos_path.h"
#include "platform/failure.h"
#include "platform/input_file.h"
#include "platform/text.h"

namespace bourse::game {
namespace {

// A settings file is a few lines; anything longer is no settings file.
constexpr size_t kMaxSettingsBytes = 64 * 1024;

// Only A to Z change; accented letters keep their bytes, so they still count as different in a
// key.
std::string Small(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Tabs are let through, since they may stand between a key and its value.
bool HasControlByte(std::string_view text) {
  for (char c : text) {
    if (c != '\t' && platform::IsControlByte(c)) return true;
  }
  return false;
}

}  // namespace

SettingsRead ParseSettings(std::string_view content, std::string_view fileName) {
  SettingsRead read;
  int number = 0;
  size_t from = 0;
  while (from < content.size()) {
    size_t end = content.find('\n', from);
    if (end == std::string_view::npos) end = content.size();
    std::string_view line = content.substr(from, end - from);
    from = end + 1;
    // Every line is counted, blank and # lines too, so that the number in a problem matches what
    // an editor shows.
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string text = platform::Trim(line);
    if (text.empty() || text.front() == '#') continue;
    auto problem = [&](std::string_view what) {
      read.problems.push_back(std::string(fileName) + " line " + std::to_string(number) + ": " +
                              std::string(what));
    };
    // The first '=' divides the line, so a value may hold more of them: "board = A=B" gives the
    // value A=B. An empty value is accepted.
    const size_t eq = text.find('=');
    if (eq == std::string::npos) {
      problem("no '=' (a setting reads key = value)");
      continue;
    }
    const std::string key = Small(platform::Trim(text.substr(0, eq)));
    const std::string value = platform::Trim(text.substr(eq + 1));
    if (key.empty()) {
      problem("no key before '='");
    } else if (HasControlByte(text)) {
      problem("a control character in the line");
    } else {
      // A key that comes twice is kept twice, in file order; the caller decides which one counts.
      read.settings.push_back({key, value, number});
    }
  }
  return read;
}

SettingsRead ReadSettings(std::string_view path) {
  if (!platform::FileExists(path)) return {};
  try {
    return ParseSettings(platform::ReadFile(path, kMaxSettingsBytes), path);
  } catch (const platform::Failure& f) {
    // A failed read, or a Failure thrown while parsing, becomes one problem with no settings, so
    // the caller can go on without them.
    return {{}, {std::string(path) + ": " + f.what()}};
  }
}

}  // namespace bourse::game
