// The dates of the list's scores.
#include "game/data/score_dates.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "game/data/data_files.h"
#include "game/data/name_case.h"
#include "platform/dos_path.h"
#include "platform/input_file.h"

namespace bourse::game {

ScoreDates DatesOfList(const TopTenList& list, std::string_view datesFile) {
  std::vector<std::pair<std::string, std::string>> known;
  // The last line may lack its newline: end is then the rest's size, and the second min keeps
  // remove_prefix within the text so that the loop ends.
  for (std::string_view rest = datesFile; !rest.empty();) {
    const size_t end = std::min(rest.find('\n'), rest.size());
    RecordReader r(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
    std::string name = r.Text();
    std::string date = r.Text();
    // A line counts only with a name and exactly two fields, the date at most 10 bytes long. Later
    // lines for a name overwrite earlier ones in the loop below.
    if (!name.empty() && r.AtEnd() && date.size() <= 10) known.emplace_back(name, date);
  }
  ScoreDates dates;
  for (size_t i = 0; i < list.entries.size(); ++i) {
    for (const auto& [name, date] : known) {
      if (SameName(name, list.entries[i].name)) dates[i] = date;
    }
  }
  return dates;
}

// The caller's date is set last, so it replaces what the file says. The name is first put in its
// storable form, with apostrophes for double quotes, to match names kept that way.
ScoreDates DatesAfterPlay(const TopTenList& list, std::string_view datesFile,
                          const std::string& userName, std::string_view today) {
  ScoreDates dates = DatesOfList(list, datesFile);
  const std::string caller = StorableName(userName);
  for (size_t i = 0; i < list.entries.size(); ++i) {
    if (SameName(list.entries[i].name, caller)) dates[i] = today;
  }
  return dates;
}

// dates[i] belongs to entries[i], so both must be in the same order. Entries without a date get no
// line, and a list without dates gives an empty text.
std::string FormatScoreDates(const TopTenList& list, const ScoreDates& dates) {
  std::string out;
  for (size_t i = 0; i < list.entries.size(); ++i) {
    if (!dates[i].empty())
      out += RecordWriter().Text(list.entries[i].name).Text(dates[i]).Line(kScoreDatesFile);
  }
  return out;
}

std::string ReadScoreDates(std::string_view path) {
  return platform::FileExists(path) ? platform::ReadFile(path) : "";
}

}  // namespace bourse::game
