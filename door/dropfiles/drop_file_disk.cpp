// The drop files on the disk: the source and sink of the read and the
// write-back, the PCBDAT setting and the clock texts.
#include "door/dropfiles/drop_files.h"
#include "platform/dos_path.h"
#include "platform/file_replacements.h"
#include "platform/input_file.h"
#include "platform/line_reader.h"
#include "platform/os.h"

namespace bourse::door::dropfiles {
namespace {

DropFileSource DiskSource() {
  return DropFileSource{
      // A name that stands for something other than a file (a folder, a
      // FIFO) is there, and refused by the reader as not a regular file.
      [](const std::string& p) { return platform::PathExists(p); },
      [](const std::string& p) { return platform::ReadFile(p); },
      [](const std::string& p) { return platform::ReadLines(p); },
      [](const std::string& p, size_t offset, size_t size) {
        return platform::ReadFilePart(p, offset, size);
      },
  };
}

Moment MomentOf(const platform::LocalTime& now) {
  return Moment{platform::TimeText(now), platform::DateText(now)};
}

}  // namespace

void ReadDropFile(DropKind kind, const std::vector<std::string>& bourseCfgLines,
                  const platform::LocalTime& now, CallState& cs, DropFileSaved& saved) {
  DropReadSettings settings{bourseCfgLines, platform::Env("PCBDAT"), MomentOf(now)};
  ReadDropFileFrom(DiskSource(), kind, settings, cs, saved);
}

bool WriteDropFileBack(const CallState& cs, const DropFileSaved& saved,
                       const platform::LocalTime& now) {
  DropFileSink sink{
      [](const std::string& p, std::string_view bytes) { platform::ReplaceFile(p, bytes); }};
  return WriteDropFileBackTo(sink, cs, saved, MomentOf(now));
}

}  // namespace bourse::door::dropfiles
