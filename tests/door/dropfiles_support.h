// Helpers for the drop-file tests: fixtures from tests/door/fixtures, lines
// split and joined the way the drop files end them, and files in memory.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "door/dropfiles/drop_files.h"
#include "platform/failure.h"

namespace bourse::door::dropfiles::testing {

inline const Moment kMoment{"14:20:00", "12-21-2026"};

inline std::string FixtureBytes(const std::string& name) {
  std::ifstream in(std::string(BOURSE_SOURCE_DIR) + "/tests/door/fixtures/" + name,
                   std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Lines ended by CR LF or LF; a last line without an ending counts.
inline std::vector<std::string> Split(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line += bytes[i];
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

inline std::vector<std::string> FixtureLines(const std::string& name) {
  return Split(FixtureBytes(name));
}

inline std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

// A directory of files in memory, as a source for reading and a sink for writing.
struct MemoryFiles {
  std::map<std::string, std::string> files;

  DropFileSource Source() {
    return DropFileSource{
        [this](const std::string& p) { return files.count(p) > 0; },
        [this](const std::string& p) { return Bytes(p); },
        [this](const std::string& p) { return Split(Bytes(p)); },
        [this](const std::string& p, size_t offset, size_t size) {
          const std::string bytes = Bytes(p);
          return bytes.substr(std::min(offset, bytes.size()), size);
        },
    };
  }
  DropFileSink Sink() {
    return DropFileSink{
        [this](const std::string& p, std::string_view bytes) { files[p] = std::string(bytes); }};
  }
  std::string Bytes(const std::string& p) const {
    auto it = files.find(p);
    if (it == files.end()) throw platform::Failure(platform::kFileNotFound, "File not found: " + p);
    return it->second;
  }
};

}  // namespace bourse::door::dropfiles::testing
