// Mode dispatch for the operator tools and the way a run ends.
#include "tools/tools.h"

#include <unistd.h>

#include <array>
#include <optional>
#include <string>

#include "game/data/data_files.h"
#include "platform/failure.h"
#include "platform/file_error.h"
#include "platform/standard_streams.h"
#include "tools/cooked_keyboard.h"
#include "tools/maintenance.h"
#include "tools/setup_utility.h"

namespace bourse::tools {

namespace {

struct ToolEntry {
  std::string_view mode;
  int (*run)(ToolConsole&, const platform::Clock&);
};

// IsToolMode and RunTool both look modes up here, so a new row is at once recognized and runnable.
// The match is exact, case included: "maint" finds nothing.
constexpr std::array<ToolEntry, 2> kTools = {{
    {"MAINT", RunMaintenance},
    {"UTILITY", RunSetupUtility},
}};

// The pointer refers into the static table, so it stays valid after the return; null means no such
// mode.
const ToolEntry* FindTool(std::string_view mode) {
  for (const ToolEntry& tool : kTools) {
    if (tool.mode == mode) return &tool;
  }
  return nullptr;
}

// The failure's message, naming the file when it is a file's failure.
std::string FailureMessage(const platform::Failure& e) {
  std::string message = e.what();
  std::string file;
  if (const auto* fe = dynamic_cast<const platform::FileError*>(&e)) file = fe->path();
  if (const auto* de = dynamic_cast<const game::DataFileError*>(&e)) file = de->file();
  // The name is added only when the text lacks it: "cannot read" with bourse.cfg becomes "cannot
  // read (bourse.cfg)".
  if (!file.empty() && message.find(file) == std::string::npos) message += " (" + file + ")";
  return message;
}

}  // namespace

bool IsToolMode(std::string_view commandTail) {
  return FindTool(commandTail) != nullptr;
}

int RunTool(std::string_view mode, std::istream& in, std::ostream& out, ConsoleStyle style,
            const platform::Clock& clock) {
  const ToolEntry* tool = FindTool(mode);
  if (tool == nullptr) {
    out << "Unknown tool: " << mode << '\n';
    return 1;
  }
  ToolConsole console(in, out, style);
  int code = 0;
  try {
    code = tool->run(console, clock);
  } catch (const InputEnded&) {
    code = 0;
  } catch (const platform::Failure& e) {
    console.PrintLine(FailureMessage(e));
    code = 1;
  }
  // Reached after a normal return and after either caught exception; an unknown mode returns
  // before there is a console to finish.
  console.Finish();
  return code;
}

int RunToolOnConsole(std::string_view mode) {
  const platform::SystemClock clock;
  // Stays in scope until RunTool has returned; whether it holds a value also decides echoedInput.
  const std::optional<CookedKeyboard> keyboard = CookedKeyboard::Open(STDIN_FILENO);
  ConsoleStyle style;
  // Output sent to a file or pipe turns this off, whatever standard input is.
  style.terminalOutput = isatty(STDOUT_FILENO) == 1;
  style.echoedInput = keyboard.has_value();
  platform::StandardStreams console;
  return RunTool(mode, console.in(), console.out(), style, clock);
}

}  // namespace bourse::tools
