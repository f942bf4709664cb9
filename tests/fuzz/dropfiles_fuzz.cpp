// Fuzz target of the drop-file readers. The input's first line is the drop
// file's path (its name picks the kind); the rest holds the files the read
// opens, in the order it first names them, separated by lines "--8<--".
// A read either fills the call state, its names without a control byte, or
// fails with a Failure or SilentEnd; what was read always writes back, and
// for the text kinds the written file, read and written again, settles to
// the same bytes.
#include <map>

#include "door/call_state.h"
#include "door/dropfiles/drop_file_errors.h"
#include "door/dropfiles/drop_file_kind.h"
#include "door/dropfiles/drop_files.h"
#include "platform/failure.h"
#include "platform/line_reader.h"
#include "tests/fuzz/fuzz_check.h"

namespace bourse::fuzz {
namespace {

using namespace bourse::door;
using namespace bourse::door::dropfiles;

constexpr std::string_view kSeparator = "\n--8<--\n";
constexpr int kRoundsToSettle = 4;

std::vector<std::string> Split(std::string_view in, std::string_view sep) {
  std::vector<std::string> parts;
  for (;;) {
    const size_t at = in.find(sep);
    parts.emplace_back(in.substr(0, at));
    if (at == std::string_view::npos) return parts;
    in.remove_prefix(at + sep.size());
  }
}

// The files of one input: each path gets the next unused part when first named.
class FuzzFiles {
 public:
  explicit FuzzFiles(std::vector<std::string> parts) : parts_(std::move(parts)) {}

  const std::string* Find(const std::string& path) {
    auto it = byPath_.find(path);
    if (it == byPath_.end()) it = byPath_.emplace(path, next_++).first;
    return it->second < parts_.size() ? &parts_[it->second] : nullptr;
  }
  const std::string& Get(const std::string& path) {
    const std::string* p = Find(path);
    if (!p) throw platform::Failure(platform::kFileNotFound, "File not found: " + path);
    return *p;
  }

  DropFileSource Source() {
    return DropFileSource{
        [this](const std::string& p) { return Find(p) != nullptr; },
        [this](const std::string& p) { return Get(p); },
        [this](const std::string& p) { return platform::SplitLines(Get(p)); },
        [this](const std::string& p, size_t offset, size_t size) {
          const std::string& bytes = Get(p);
          return bytes.substr(std::min(offset, bytes.size()), size);
        },
    };
  }

 private:
  std::vector<std::string> parts_;
  std::map<std::string, size_t> byPath_;
  size_t next_ = 0;
};

const DropReadSettings& Settings() {
  static const DropReadSettings settings{
      {"", "", "", "", "2", "3"}, "", Moment{"14:05:09", "12-20-2026"}};
  return settings;
}

struct ReadResult {
  bool ok = false;
  CallState cs;
  DropFileSaved saved;
};

ReadResult Read(FuzzFiles& files, const std::string& path, DropKind kind) {
  ReadResult r;
  r.cs.dropFilePath = path;
  r.cs.dropFileKind = kind;
  try {
    ReadDropFileFrom(files.Source(), kind, Settings(), r.cs, r.saved);
    r.ok = true;
  } catch (const SilentEnd&) {
  } catch (const platform::Failure&) {
  }
  return r;
}

std::map<std::string, std::string> WriteBack(const ReadResult& r) {
  std::map<std::string, std::string> out;
  DropFileSink sink{[&out](const std::string& p, std::string_view b) { out[p] = std::string(b); }};
  WriteDropFileBackTo(sink, r.cs, r.saved, Settings().moment);
  return out;
}

// The names a read keeps, which the game stores and shows to other callers.
bool NamesHoldNoControlByte(const CallState& cs) {
  for (const std::string* text :
       {&cs.userName, &cs.firstName, &cs.lastName, &cs.sysopName, &cs.bbsName}) {
    if (!Printable(*text)) return false;
  }
  return true;
}

bool IsTextKind(DropKind kind) {
  switch (kind) {
    case DropKind::DoorSys:
    case DropKind::CallinfoBbs:
    case DropKind::DorinfoDef:
    case DropKind::SfdoorsDat:
    case DropKind::TribbsSys:
      return true;
    default:
      return false;
  }
}

}  // namespace
}  // namespace bourse::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace bourse::fuzz;
  using namespace bourse::door::dropfiles;
  const std::string_view in = BytesOf(data, size);
  const size_t eol = in.find('\n');
  const std::string path(in.substr(0, eol));
  const auto kind = DropKindForPath(path);
  if (kind == bourse::door::DropKind::None) return 0;
  FuzzFiles files(Split(eol == std::string_view::npos ? "" : in.substr(eol + 1), kSeparator));

  const ReadResult first = Read(files, path, kind);
  if (!first.ok) return 0;
  Check(NamesHoldNoControlByte(first.cs), "the names read hold no control byte");
  const auto written = WriteBack(first);
  if (!IsTextKind(kind)) return 0;
  Check(written.size() == 1 && written.begin()->first == path, "a text kind writes its own file");

  // Each field settles after a few rounds (a malformed date takes its full
  // dashed form first), so the written file comes to a fixed point.
  auto current = written;
  for (int round = 0; round < kRoundsToSettle; ++round) {
    FuzzFiles again({current.begin()->second});
    const ReadResult next = Read(again, path, kind);
    Check(next.ok, "a written drop file reads again");
    auto rewritten = WriteBack(next);
    if (rewritten == current) return 0;
    current = std::move(rewritten);
  }
  Check(false, "a written drop file settles to the same bytes");
  return 0;
}
