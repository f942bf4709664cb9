// The table of drop-file names, tested in order, and their location numbers.
#include "door/dropfiles/drop_file_kind.h"

#include <algorithm>

#include "door/dropfiles/drop_text.h"
#include "platform/text.h"

namespace bourse::door::dropfiles {
namespace {

// Maps a drop-file path to its kind, and a kind to the location number that goes with it, from one
// ordered table. DropKindForPath capitalises the path once and tests the rows in turn, so the
// table's names have to be in capitals. The same rows supply the names in KnownDropFileNames and
// the numbers in CheckDropFileLocation, so a new row reaches all three. The companion paths do not
// use the table: they cut a fixed number of characters off the end of the path.
enum class Match { EndsWith, LastTwelveContain };

struct NameRule {
  std::string_view name;
  Match match;
  DropKind kind;
  int location;
};

// First match wins. USERS.SYS has no location of its own among the BBS's
// names; 55 keeps it apart from PCBOARD.SYS (50). DOOR32.SYS has 35.
constexpr NameRule kNames[] = {
    {"PCBOARD.SYS", Match::EndsWith, DropKind::PcboardSys, 50},
    {"USERS.SYS", Match::EndsWith, DropKind::UsersSys, 55},
    {"DOOR.SYS", Match::EndsWith, DropKind::DoorSys, 30},
    {"CALLINFO.BBS", Match::EndsWith, DropKind::CallinfoBbs, 20},
    {"CHAIN.TXT", Match::EndsWith, DropKind::ChainTxt, 130},
    {"DORINFO", Match::LastTwelveContain, DropKind::DorinfoDef, 40},
    {"SFDOORS.DAT", Match::EndsWith, DropKind::SfdoorsDat, 120},
    {"USERINFO.DAT", Match::EndsWith, DropKind::UserinfoDat, 75},
    {"GTUSER.BBS", Match::EndsWith, DropKind::GtuserBbs, 45},
    {"TRIBBS.SYS", Match::EndsWith, DropKind::TribbsSys, 73},
    {"DOOR32.SYS", Match::EndsWith, DropKind::Door32Sys, 35},
};

bool Matches(const NameRule& rule, const std::string& path) {
  if (rule.match == Match::EndsWith) return platform::EndsWith(path, rule.name);
  // DORINFO1.DEF is exactly 12 characters, so the digit may vary while text earlier in the path is
  // not looked at.
  return platform::Contains(Right(path, 12), rule.name);
}

}  // namespace

DropKind DropKindForPath(std::string_view dropFilePath) {
  std::string path = platform::Capitals(dropFilePath);
  for (const NameRule& rule : kNames) {
    if (Matches(rule, path)) return rule.kind;
  }
  return DropKind::None;
}

std::string KnownDropFileNames() {
  std::string names;
  for (size_t i = 0; i < std::size(kNames); ++i) {
    if (i > 0) names += i + 1 == std::size(kNames) ? " or " : ", ";
    names += kNames[i].name;
    if (kNames[i].match == Match::LastTwelveContain) names += "x.DEF";
  }
  return names;
}

int CheckDropFileLocation(DropKind kind) {
  auto it = std::find_if(std::begin(kNames), std::end(kNames),
                         [kind](const NameRule& r) { return r.kind == kind; });
  // A kind without a row, such as None, gives 0.
  return it == std::end(kNames) ? 0 : it->location;
}

std::string DoorSysBesideUserinfo(std::string_view userinfoPath) {
  // USERINFO.DAT is 12 characters long, so C:\BBS\USERINFO.DAT becomes C:\BBS\DOOR.SYS in the same
  // folder.
  return ReplaceEnd(userinfoPath, 12, "DOOR.SYS");
}

std::string PcboardSysBesideUsersSys(std::string_view usersSysPath) {
  return ReplaceEnd(usersSysPath, 9, "PCBOARD.SYS");
}

}  // namespace bourse::door::dropfiles
