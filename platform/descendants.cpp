// The processes below this one, read from /proc, and the orphan reaper.
#include "platform/descendants.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/fd.h"
#include "platform/retry.h"

namespace bourse::platform {
namespace {

// A process's stat line is a few hundred bytes; its command name at most 16.
constexpr size_t kStatBytes = 1024;

struct Process {
  pid_t pid = 0;
  pid_t parent = 0;
  bool ended = false;
};

// A process number as a folder of /proc names it; nullopt for any other name.
std::optional<pid_t> ProcessNumber(std::string_view name) {
  if (name.empty() || name.size() > 9) return std::nullopt;
  pid_t pid = 0;
  for (char c : name) {
    if (c < '0' || c > '9') return std::nullopt;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

// The process's state and parent from /proc/PID/stat: "PID (NAME) S PPID ...",
// where the name may hold blanks and brackets, so the last ')' ends it.
std::optional<Process> ReadProcess(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  UniqueFd fd(RetryOnInterrupt([&] { return open(path.c_str(), O_RDONLY | O_CLOEXEC); }));
  if (!fd.valid()) return std::nullopt;  // ended meanwhile
  char buffer[kStatBytes];
  const ssize_t n = RetryOnInterrupt([&] { return read(fd.get(), buffer, sizeof buffer - 1); });
  if (n <= 0) return std::nullopt;
  const std::string_view line(buffer, static_cast<size_t>(n));
  const size_t close = line.rfind(')');
  if (close == std::string_view::npos || close + 4 >= line.size()) return std::nullopt;
  const char state = line[close + 2];
  std::string rest(line.substr(close + 4));
  char* end = nullptr;
  const long parent = std::strtol(rest.c_str(), &end, 10);
  if (end == rest.c_str()) return std::nullopt;
  return Process{pid, static_cast<pid_t>(parent), state == 'Z' || state == 'X'};
}

std::vector<Process> AllProcesses() {
  std::vector<Process> all;
  std::unique_ptr<DIR, int (*)(DIR*)> proc(opendir("/proc"), closedir);
  if (!proc) return all;
  while (const dirent* entry = readdir(proc.get())) {
    const std::optional<pid_t> pid = ProcessNumber(entry->d_name);
    if (!pid) continue;
    if (std::optional<Process> p = ReadProcess(*pid)) all.push_back(*p);
  }
  return all;
}

}  // namespace

void AdoptOrphans() {
  prctl(PR_SET_CHILD_SUBREAPER, 1);
}

std::vector<Descendant> Descendants() {
  const std::vector<Process> all = AllProcesses();
  std::vector<Descendant> below;
  // Generation by generation: the parents found so far, then their children
  // (no more generations than processes, whatever numbers were reused meanwhile).
  std::vector<pid_t> parents = {getpid()};
  for (size_t generation = 0; !parents.empty() && generation < all.size(); ++generation) {
    std::vector<pid_t> children;
    for (const Process& p : all) {
      for (pid_t parent : parents) {
        if (p.parent != parent || p.pid == parent) continue;
        below.push_back({p.pid, p.parent, p.ended});
        children.push_back(p.pid);
      }
    }
    parents = std::move(children);
  }
  return below;
}

}  // namespace bourse::platform
