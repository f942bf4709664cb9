// The top-ten list file and its two bulletins.
#include "game/top_ten.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "game/data/data_files.h"
#include "game/data/name_case.h"
#include "platform/dos_path.h"
#include "platform/file_replacements.h"
#include "platform/input_file.h"
#include "platform/line_reader.h"
#include "platform/text.h"

namespace bourse::game {

namespace {

// Loads the weekly list, puts a score into it and turns it into three texts: the list file and two
// bulletins. The list carries the plain bulletin's name, read from the list file's first line, and
// the colour bulletin's name is derived from it, so loading also settles where the output goes.
// The formatters only build strings; AddTopTenFiles gathers these in a set of replacements, and
// its caller commits the set. Sorting must follow a change of score, because UpdateTopTen takes
// the last entry as the lowest.
constexpr const char* kCrLf = "\r\n";
// One short of the 80 columns that Pad centres in, so a rule does not wrap before its line end.
constexpr size_t kRuleLength = 79;
constexpr char kDoubleRule = static_cast<char>(205);  // the PC's double horizontal line
constexpr size_t kScoreColumn = 57;                   // plain bulletin, from 1
constexpr size_t kScoreWidth = 10;
constexpr const char* kTitleColour = "\x1b[1;37;40m";
constexpr const char* kDateColour = "\x1b[1;32;40m";
constexpr const char* kRuleColour = "\x1b[1;33;40m";
constexpr const char* kLeaderColour = "\x1b[1;31;40m";
constexpr const char* kEntryColour = "\x1b[1;36;40m";

// The score as the list file prints a number: a blank or a minus sign, the
// digits, one blank.
std::string PrintedScore(int32_t score) {
  // to_string already supplies a minus sign, so only other scores get the blank: 1250 gives " 1250
  // " and -40 gives "-40 ".
  std::string digits = std::to_string(score);
  return (score < 0 ? digits : " " + digits) + " ";
}

// " 1. Name" .. " 10. Name", cut so that it ends before the score field.
std::string EntryText(size_t number, const TopTenEntry& e) {
  std::string text(" ");
  text.append(std::to_string(number)).append(". ").append(StorableName(e.name));
  // " 1. " takes 4 characters and " 10. " takes 5, so either limit leaves 42 for the name.
  size_t room = number < 10 ? 46 : 47;
  return text.substr(0, std::min(text.size(), room));
}

// Left margin that centres a text in 80 columns, an odd remainder rounding down: length 25 gives
// 27. The test keeps the unsigned subtraction from wrapping on longer texts.
size_t Pad(size_t length) {
  return length < 80 ? (80 - length) / 2 : 0;
}

std::string Title(std::string_view productName) {
  return std::string(productName) + " Top Ten Scores";
}

std::string DateLine(std::string_view date, std::string_view time) {
  return "Last updated on " + std::string(date) + " at " + std::string(time.substr(0, 5));
}

// ANSI cursor-forward: moves n columns right without printing blanks.
std::string Forward(size_t n) {
  return "\x1b[" + std::to_string(n) + "C";
}

std::string DoubleRule() {
  return kRuleColour + std::string(kRuleLength, kDoubleRule) + kCrLf;
}

}  // namespace

TopTenList LoadTopTen(std::string_view baseName) {
  std::string fileName = TopTenFileName(baseName);
  long long size = platform::FileSize(fileName);
  if (IsDamagedTopTenList(size)) {
    platform::RemoveFile(fileName);
    // Sends a removed list down the same path as a missing one.
    size = -1;
  }
  // A missing list is the week's first: a fresh one, written with the score.
  if (size < 0) return ParseTopTen(FreshTopTenFile(baseName), baseName);
  return ParseTopTen(platform::ReadFile(fileName), baseName);
}

// The caller must tell the two empty-handed cases apart: no file gives fallback, a damaged file
// gives no value at all.
std::optional<std::string> ListedBulletin(std::string_view baseName, const std::string& fallback) {
  const std::string fileName = TopTenFileName(baseName);
  const long long size = platform::FileSize(fileName);
  if (size < 0) return fallback;
  if (IsDamagedTopTenList(size)) {
    platform::RemoveFile(fileName);
    return std::nullopt;
  }
  std::vector<std::string> list = platform::ReadLines(fileName);
  // A file without lines yields an empty name, as list[0] would be out of bounds.
  return list.empty() ? std::string() : list[0];
}

void UpdateTopTen(TopTenList& list, int32_t score, const std::string& userName,
                  const std::function<std::string(std::string)>& nameCase) {
  const std::string key = StorableName(userName);
  auto found = std::find_if(list.entries.begin(), list.entries.end(),
                            [&](const TopTenEntry& e) { return SameName(e.name, key); });
  if (found != list.entries.end()) {
    // Only the score changes; the name stays as stored, and nameCase is not called.
    found->score = score;
  } else if (list.entries.back().score < score) {
    // The comparison is strict, so a tie does not displace anyone: against 500 in the last entry,
    // 500 stays out and 501 gets in.
    list.entries.back() = TopTenEntry{score, StorableName(nameCase(userName))};
  }
  SortTopTen(list);
}

void SortTopTen(TopTenList& list) {
  auto& e = list.entries;
  size_t i = 0;
  while (i + 1 < e.size()) {
    // Swapping only on a strictly greater score keeps ties in order and lets the scan finish; with
    // >= two equal scores would swap forever.
    if (e[i + 1].score > e[i].score) {
      std::swap(e[i], e[i + 1]);
      i = 0;  // start the scan again from the top
    } else {
      ++i;
    }
  }
}

std::string ColourBulletinName(std::string_view bulletinName) {
  size_t slash = bulletinName.find_last_of("/\\");
  // The folder is split off first so that a dot in it, as in "./", is not taken for the
  // extension's.
  size_t split = slash == std::string_view::npos ? 0 : slash + 1;
  std::string dir(bulletinName.substr(0, split));
  std::string file(bulletinName.substr(split));
  size_t dot = file.find('.');
  if (dot == std::string::npos) {
    // Cuts a name of 8 or more to 7, so that the added G makes 8 at most.
    return dir + (file.size() < 8 ? file : file.substr(0, 7)) + "G";
  }
  // True when exactly 8 characters precede the dot; the last gives way to the G, so BULLETIN.TXT
  // becomes BULLETIG.TXT. Other lengths are kept whole.
  size_t keep = dot + 1 == 9 ? 7 : dot;
  return dir + file.substr(0, keep) + "G" + file.substr(dot);
}

std::string FormatListFile(const TopTenList& list) {
  std::string out = list.bulletinName + kCrLf;
  for (const TopTenEntry& e : list.entries) {
    // A score of 1250 for Ann gives " 1250 ,Ann".
    out += PrintedScore(e.score) + "," + StorableName(e.name) + kCrLf;
  }
  return out;
}

std::string FormatPlainBulletin(const TopTenList& list, std::string_view productName,
                                std::string_view date, std::string_view time) {
  std::string title = Title(productName);
  std::string dateLine = DateLine(date, time);
  std::string rule = std::string(kRuleLength, '=') + kCrLf;
  std::string out = std::string(Pad(title.size()), ' ') + title + kCrLf;
  out += std::string(Pad(dateLine.size()), ' ') + dateLine + kCrLf;
  out += rule;
  for (size_t i = 0; i < list.entries.size(); ++i) {
    size_t number = i + 1;
    // Entry 10 starts one column further left, which puts the dots of all numbers in column 13.
    std::string line = std::string(number < 10 ? 10 : 9, ' ') + EntryText(number, list.entries[i]);
    // Pads to 56 characters and never cuts: 10 + 46 and 9 + 47 both reach exactly 56 at most.
    line.resize(kScoreColumn - 1, ' ');
    line += platform::RightAligned(std::to_string(list.entries[i].score), kScoreWidth);
    out += line + kCrLf;
  }
  return out + rule;
}

std::string FormatColourBulletin(const TopTenList& list, std::string_view productName,
                                 std::string_view date, std::string_view time) {
  std::string title = Title(productName);
  std::string dateLine = DateLine(date, time);
  std::string out = kTitleColour + Forward(Pad(title.size())) + title + kCrLf;
  out += kDateColour + Forward(Pad(dateLine.size())) + dateLine + kCrLf;
  out += DoubleRule();
  for (size_t i = 0; i < list.entries.size(); ++i) {
    size_t number = i + 1;
    std::string colour = number == 1 ? kLeaderColour : kEntryColour;
    std::string text = EntryText(number, list.entries[i]);
    // Cannot wrap below zero, since EntryText returns at most 46 or 47 characters, leaving a gap
    // of 3 or more. Margin and gap add up to column 61 for the score field either way: 11 + 49 or
    // 10 + 50 columns come before it.
    size_t gap = (number < 10 ? 49 : 50) - text.size();
    out += colour + Forward(number < 10 ? 11 : 10) + text;
    out += colour + Forward(gap) +
           platform::RightAligned(std::to_string(list.entries[i].score), kScoreWidth);
    out += kCrLf;
  }
  return out + DoubleRule();
}

TopTenBulletins AddTopTenFiles(platform::FileReplacements& files, std::string_view listFileName,
                               const TopTenList& list, std::string_view productName,
                               std::string_view date, std::string_view time) {
  // Both bulletins are formatted before the first Add, and the same bytes are returned for further
  // copies.
  TopTenBulletins bulletins{FormatPlainBulletin(list, productName, date, time),
                            FormatColourBulletin(list, productName, date, time)};
  files.Add(list.bulletinName, bulletins.plain, platform::Readers::Everyone);
  files.Add(listFileName, FormatListFile(list));
  files.Add(ColourBulletinName(list.bulletinName), bulletins.colour, platform::Readers::Everyone);
  return bulletins;
}

void WriteTopTen(std::string_view listFileName, const TopTenList& list,
                 std::string_view productName, std::string_view date, std::string_view time) {
  // Declared before the set that is built on it, so it is released after the set is destroyed.
  const platform::DirectoryLock lock;
  platform::FileReplacements files(lock);
  AddTopTenFiles(files, listFileName, list, productName, date, time);
  files.Commit();
}

void RecordTopTenScore(std::string_view baseName, int32_t score, const std::string& userName,
                       const std::function<std::string(std::string)>& nameCase,
                       std::string_view productName, std::string_view date, std::string_view time) {
  TopTenList list = LoadTopTen(baseName);
  UpdateTopTen(list, score, userName, nameCase);
  WriteTopTen(TopTenFileName(baseName), list, productName, date, time);
}

}  // namespace bourse::game
