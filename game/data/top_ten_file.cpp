// The top-ten list file: its name, a fresh list and its entries read.
#include "game/data/top_ten_file.h"

#include "platform/line_reader.h"
#include "platform/text.h"

namespace bourse::game {

namespace {

constexpr const char* kCrLf = "\r\n";

std::string DefaultBulletinName(std::string_view baseName) {
  return platform::Trim(baseName) + ".BLT";
}

TopTenEntry ParseEntry(std::string_view line) {
  // Only the first comma splits, so a name may hold commas itself: "1500,SMITH, J" gives score
  // 1500 and the name "SMITH, J".
  size_t comma = line.find(',');
  if (comma == std::string_view::npos) return TopTenEntry{0, ""};
  return TopTenEntry{platform::ToInt32(platform::NumericValue(line.substr(0, comma))),
                     std::string(line.substr(comma + 1))};
}

}  // namespace

std::string TopTenFileName(std::string_view baseName) {
  return platform::Trim(baseName) + kTopTenExtension;
}

std::string FreshTopTenFile(std::string_view baseName) {
  std::string out = DefaultBulletinName(baseName) + kCrLf;
  for (int i = 0; i < 10; ++i) out += std::string("0,") + kNoName + kCrLf;
  return out;
}

TopTenList ParseTopTen(std::string_view content, std::string_view baseName) {
  std::vector<std::string> lines = platform::SplitLines(content);
  TopTenList list;
  list.bulletinName = lines.empty() ? "" : lines[0];
  // The trim serves only the test: a first line of nothing but blanks also falls back to the
  // default name, while a usable name keeps its blanks as read.
  if (platform::Trim(list.bulletinName).empty()) list.bulletinName = DefaultBulletinName(baseName);
  for (size_t e = 0; e < list.entries.size(); ++e) {
    // Entry e sits on line e + 1, below the bulletin name. Lines past the tenth entry are ignored,
    // and a short file still fills all ten places.
    list.entries[e] = e + 1 < lines.size() ? ParseEntry(lines[e + 1]) : TopTenEntry{0, ""};
  }
  return list;
}

}  // namespace bourse::game
