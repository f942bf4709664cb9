// The --init command: its report and the next steps it prints.
#include "tools/init_command.h"

#include <stdlib.h>
#include <unistd.h>

#include <memory>

#include "platform/dos_path.h"
#include "platform/failure.h"
#include "platform/new_file.h"
#include "platform/os.h"
#include "platform/standard_streams.h"
#include "platform/text.h"
#include "tools/game_directory.h"

namespace bourse::tools {

namespace {

// Carries --init from its arguments to an exit code. RunInit finds the shipped files, has the
// directory laid out, adds the installer file for Synchronet, then prints the report and the next
// steps. One GameDirectoryLayout passes through these steps and records what was made, copied or
// kept, which decides what is printed. Paths and messages bound for the terminal pass through
// Printable, and words of a shell command through ShellWord first.
constexpr const char* kUsage = "Usage: bourse --init DIR   lay out a new game directory in DIR\n";

// A name fit for the sysop's terminal: control bytes shown as '?'.
std::string Printable(std::string_view text) {
  return platform::ControlsAsQuestionMarks(text);
}

// A word as the shell reads it back: as it is when it holds only plain
// characters, else in single quotes.
std::string ShellWord(const std::string& word) {
  // An empty word counts as not plain, since without quotes it would vanish from the command line.
  bool plain = !word.empty();
  for (char c : word) {
    // The ranges are compared by hand, so the answer does not depend on the locale, and a byte
    // beyond ASCII gets the word quoted.
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    std::string_view("_-./+,:@%=").find(c) != std::string_view::npos;
    plain = plain && ok;
  }
  if (plain) return Printable(word);
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote in the word closes the string, adds an
  // escaped quote and opens the string again: it's becomes 'it'\''s'.
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return Printable(quoted + "'");
}

// cron ends a command at a bare '%', so each one is escaped.
std::string CronCommand(const std::string& command) {
  std::string escaped;
  for (char c : command) {
    if (c == '%') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// Resolves links and relative parts, or returns path unchanged when realpath fails, as it does for
// a directory that does not exist. Given no buffer, realpath allocates the result with malloc, so
// the pointer is released with free.
std::string AbsolutePath(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : path;
}

// Each word is filled to six characters, so that the names after it line up.
const char* OutcomeWord(EntryOutcome outcome) {
  switch (outcome) {
    case EntryOutcome::Copied:
      return "copied";
    case EntryOutcome::Made:
      return "made  ";
    case EntryOutcome::Kept:
      return "kept  ";
  }
  return "";
}

// Whether the layout made or copied anything.
bool Changed(const GameDirectoryLayout& layout) {
  // A directory that had to be made counts as a change even if no entry was added to it.
  bool changed = layout.directoryMade;
  for (const LaidOutEntry& e : layout.entries) changed = changed || e.outcome != EntryOutcome::Kept;
  return changed;
}

// A path as a board's command line takes it: in double quotes when it holds
// a blank (Synchronet then runs the line through the shell).
std::string CommandWord(const std::string& path) {
  return path.find(' ') == std::string::npos ? path : "\"" + path + "\"";
}

// Synchronet's installer file (its exec/install-xtrn.js reads it): one
// Socket door entry for every node, the drop file named by %f.
std::string InstallXtrnIni(const std::string& dir, const std::string& program) {
  // Both the active entry and the Standard I/O variant in the comment use this one command, so
  // they cannot drift apart. The program /opt/bourse gives /opt/bourse bourse.cfg %f.
  const std::string door = CommandWord(program) + " bourse.cfg %f";
  return "; Synchronet: in the board's exec/ folder run\r\n"
         ";     ./jsexec install-xtrn " +
         dir +
         "\r\n"
         "; For Standard I/O (a pty; the board then costs far more CPU) use instead\r\n"
         ";     cmd      = BOURSE_CALLER=stdio " +
         door +
         "\r\n"
         ";     settings = XTRN_MULTIUSER | XTRN_NATIVE | XTRN_TEMP_DIR | XTRN_IO_INTS | "
         "XTRN_SH\r\n"
         "Name = Bourselot!\r\n"
         "Desc = A stock-market trading game\r\n"
         "\r\n"
         "[prog:BOURSE]\r\n"
         "name        = Bourselot!\r\n"
         "cmd         = " +
         door +
         "\r\n"
         "startup_dir = " +
         dir +
         "\r\n"
         "settings    = XTRN_MULTIUSER | XTRN_NATIVE | XTRN_TEMP_DIR\r\n"
         "type        = XTRN_DOOR32\r\n";
}

// The installer file of a game directory being laid out (one already there
// is kept; a complete game that nothing was added to is left as it was).
void AddInstallXtrnIni(const std::string& dir, const std::string& program,
                       GameDirectoryLayout& layout) {
  constexpr const char* kName = "install-xtrn.ini";
  const std::string path = dir + "/" + kName;
  // Must run after LayOutGameDirectory has filled the layout, because Changed decides here whether
  // a missing file is created. When CreateNewFile returns false, no entry is added.
  if (platform::FileExists(path)) {
    layout.entries.push_back({kName, EntryOutcome::Kept});
  } else if (Changed(layout) && platform::CreateNewFile(path, InstallXtrnIni(dir, program))) {
    layout.entries.push_back({kName, EntryOutcome::Made});
  }
}

// Prints a line for each entry, then at most one closing sentence; a layout in which nothing was
// kept gets none.
void PrintLayout(const std::string& dir, const GameDirectoryLayout& layout, std::ostream& out) {
  out << "Game directory " << Printable(dir) << (layout.directoryMade ? " (made)" : "") << ":\n";
  bool kept = false;
  for (const LaidOutEntry& e : layout.entries) {
    out << "  " << OutcomeWord(e.outcome) << "  " << Printable(e.name);
    if (e.outcome == EntryOutcome::Kept) out << "  (already there)";
    out << '\n';
    kept = kept || e.outcome == EntryOutcome::Kept;
  }
  // This is asked first, because when nothing changed any entries there are were kept, and the
  // second sentence would fit as well.
  if (!Changed(layout)) {
    out << "Everything was there already: nothing was changed.\n";
  } else if (kept) {
    out << "What was there already is left as it was.\n";
  }
}

void PrintNextSteps(const std::string& dir, const std::string& program, std::ostream& out) {
  // The game works on the files of its current directory, so each printed command enters dir
  // before it starts the program.
  const std::string in = "cd " + ShellWord(dir) + " && " + ShellWord(program);
  // The cron line runs at five past midnight every day. Only that line goes through CronCommand,
  // because a shell takes '%' as it stands.
  out << "\nNext steps:\n"
      << "  Play at once, as the sysop on this terminal:\n"
      << "    " << in << " LOCAL\n"
      << "  Write bourse.cfg (the board's name, your first and last name, and the path\n"
      << "  of a drop file, read when the command line names none) with entry 1 of\n"
      << "  the setup utility:\n"
      << "    " << in << " UTILITY\n"
      << "  Give the board one door entry for every node, naming the node's drop file\n"
      << "  (Synchronet's %f, ENiGMA's {dropFilePath}, WWIV's %E):\n"
      << "    " << in << " bourse.cfg DROPFILE\n"
      << "  (install-xtrn.ini here installs it in Synchronet; a board that hands doors\n"
      << "  the caller on standard I/O with a \"local\" drop file sets BOURSE_CALLER=stdio;\n"
      << "  README and bourse(6) have each board's door entry)\n"
      << "  Run the weekly maintenance every day (it resets the week on Mondays);\n"
      << "  the line for crontab -e:\n"
      << "    5 0 * * * " << CronCommand(in + " MAINT") << '\n';
}

}  // namespace

// Failures before and during the layout end the run at once. Problems recorded in the layout are
// treated differently: the report of what was done is still printed, and only then do they hold
// back the next steps and make the result Failed.
InitExit RunInit(const std::vector<std::string>& args, const ShippedFileSearch& search, RunBy runBy,
                 std::ostream& out, std::ostream& err) {
  // args includes kInitWord itself, so exactly one directory must follow it.
  if (args.size() != 2 || args[0] != kInitWord || args[1].empty()) {
    err << kUsage;
    return InitExit::Usage;
  }
  const std::string& dir = args[1];
  const std::optional<std::string> shipped = FindShippedFiles(search);
  if (!shipped) {
    err << "bourse: the game's shipped files are not found; looked in:\n";
    for (const std::string& c : ShippedFileCandidates(search)) err << "  " << Printable(c) << '\n';
    return InitExit::Failed;
  }
  // With no program path known, the printed commands name plain bourse, which the shell looks up
  // in PATH.
  const std::string program = search.program.empty() ? std::string("bourse") : search.program;
  GameDirectoryLayout layout;
  try {
    layout = LayOutGameDirectory(dir, *shipped);
    // The path is resolved only now, since realpath needs the directory that the layout may just
    // have made.
    AddInstallXtrnIni(AbsolutePath(dir), program, layout);
  } catch (const platform::Failure& e) {
    out.flush();
    err << "bourse: " << Printable(e.what()) << '\n';
    return InitExit::Failed;
  }
  const std::string where = AbsolutePath(dir);
  PrintLayout(where, layout, out);
  // A run that changed nothing left no new files belonging to root, so the advice is left out.
  if (runBy == RunBy::Superuser && Changed(layout)) {
    out << "What was made belongs to root: give the directory to the user that the board\n"
        << "runs its doors as, since the game writes its files there:\n"
        << "    chown -R USER " << ShellWord(where) << '\n';
  }
  if (!layout.problems.empty()) {
    // The report is flushed first, so that the problems follow it when both streams show on one
    // terminal.
    out.flush();
    for (const std::string& p : layout.problems) err << "bourse: " << Printable(p) << '\n';
    return InitExit::Failed;
  }
  PrintNextSteps(where, program, out);
  return InitExit::Ready;
}

int RunInitOnConsole(const std::vector<std::string>& args) {
  // The effective user counts, not the real one, because it is the one that owns newly created
  // files.
  const RunBy runBy = ::geteuid() == 0 ? RunBy::Superuser : RunBy::User;
  platform::StandardStreams console;
  return static_cast<int>(RunInit(args, BuiltInSearch(), runBy, console.out(), console.err()));
}

}  // namespace bourse::tools
