// Flow files and busy flags of a BSO outbound.
#include "game/league/bso_outbound.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <set>

#include "platform/file_error.h"
#include "platform/file_replacements.h"
#include "platform/folders.h"
#include "platform/input_file.h"
#include "platform/line_reader.h"
#include "platform/retry.h"

namespace bourse::league {
namespace {

// A flow file holds one line per file waiting; far below this.
constexpr size_t kMaxFlowFileBytes = 1 << 20;

std::string Hex(int value, int digits) {
  // The digits are a minimum width: a smaller number is padded with zeros, a larger one is not
  // cut.
  char text[16];
  std::snprintf(text, sizeof text, "%0*x", digits, value);
  return text;
}

std::string ExtensionOf(Flavour flavour) {
  switch (flavour) {
    case Flavour::Normal:
      return ".flo";
    case Flavour::Crash:
      return ".clo";
    case Flavour::Hold:
      return ".hlo";
  }
  return ".flo";
}

// The path a flow line names, without its prefix character.
std::string ListedPath(const std::string& line) {
  // At most one character is dropped, so that a file counts as listed whatever its prefix. An
  // absolute path without a prefix starts with a slash and stays whole.
  if (!line.empty() && (line[0] == '^' || line[0] == '#' || line[0] == '~' || line[0] == '-' ||
                        line[0] == '!' || line[0] == '@')) {
    return line.substr(1);
  }
  return line;
}

std::string ReadFlowFile(const std::string& flowFile) {
  // No flow file simply means that nothing is waiting, so it reads as empty text rather than as an
  // error.
  if (platform::KindOfEntry(flowFile) == platform::EntryKind::Missing) return {};
  return platform::ReadFile(flowFile, kMaxFlowFileBytes);
}

void AddListed(const std::string& text, std::set<std::string>& listed) {
  for (const std::string& line : platform::SplitLines(text)) listed.insert(ListedPath(line));
}

}  // namespace

BsoNode NodeInOutbound(const std::string& outbound, int defaultZone, const FtnAddress& node) {
  std::string folder = outbound;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // The suffix joins the folder's own name, which is why trailing slashes went first: with default
  // zone 1, zone 2 of "/ftn/out/" is "/ftn/out.002".
  if (node.zone != defaultZone) folder.append(".").append(Hex(node.zone, 3));
  const std::string netNode = Hex(node.net, 4) + Hex(node.node, 4);
  if (node.point == 0) return {folder, netNode};
  // For net 5000, node 100, point 3 this gives the folder "13880064.pnt" and the base "00000003".
  return {folder + "/" + netNode + ".pnt", std::string("0000").append(Hex(node.point, 4))};
}

std::string FlowFilePath(const BsoNode& node, Flavour flavour) {
  return node.folder + "/" + node.base + ExtensionOf(flavour);
}

std::string BusyFlagPath(const BsoNode& node) {
  return node.folder + "/" + node.base + ".bsy";
}

std::optional<BusyFlag> BusyFlag::Take(const BsoNode& node) {
  platform::MakeDirectories(node.folder);
  const std::string path = BusyFlagPath(node);
  const int fd = platform::RetryOnInterrupt([&] {
    // O_EXCL makes the test and the taking one step, so two programs cannot both create the flag.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  });
  if (fd < 0) {
    // Saved at once, since later calls may overwrite errno.
    const int err = errno;
    // An existing flag is an ordinary outcome the caller must handle; any other failure throws.
    if (err == EEXIST) return std::nullopt;
    throw platform::FileError(platform::ErrorCodeForErrno(err), path, err, "Cannot create");
  }
  const std::string pid = std::to_string(::getpid()) + "\n";
  const ssize_t written = ::write(fd, pid.data(), pid.size());
  (void)written;  // the flag is its name; the number only tells who holds it
  ::close(fd);
  return BusyFlag(path);
}

BusyFlag::BusyFlag(BusyFlag&& other) noexcept : path_(std::move(other.path_)) {
  // A moved-from string may keep its text, and then the old object's destructor would delete the
  // flag that the new one holds.
  other.path_.clear();
}

BusyFlag::~BusyFlag() {
  if (!path_.empty()) ::unlink(path_.c_str());
}

std::vector<std::string> UnlistedFiles(const BsoNode& node, const std::vector<std::string>& files) {
  std::set<std::string> listed;
  // The flavours are pooled, so a file waiting under one of them is not offered again under
  // another.
  for (Flavour f : {Flavour::Normal, Flavour::Crash, Flavour::Hold}) {
    AddListed(ReadFlowFile(FlowFilePath(node, f)), listed);
  }
  std::vector<std::string> unlisted;
  for (const std::string& file : files) {
    if (listed.count(file) == 0) unlisted.push_back(file);
  }
  return unlisted;
}

size_t ListInFlowFile(const BusyFlag&, const std::string& flowFile,
                      const std::vector<std::string>& files) {
  // Read afresh under the flag, because an earlier look through UnlistedFiles held none and the
  // list may have changed since.
  std::string text = ReadFlowFile(flowFile);
  std::set<std::string> listed;
  AddListed(text, listed);
  // Without this, the first added line would run on from an unfinished last line.
  if (!text.empty() && text.back() != '\n') text += "\n";
  size_t added = 0;
  for (const std::string& file : files) {
    if (listed.count(file) != 0) continue;
    text += "^" + file + "\n";
    // A path that occurs twice in files is thus added once.
    listed.insert(file);
    ++added;
  }
  // With nothing to add, the flow file is neither rewritten nor created.
  if (added > 0) platform::ReplaceFile(flowFile, text);
  return added;
}

}  // namespace bourse::league
