// The figures of the door beside the stand-ins for the two peer door kits
// (an OpenDoors-like and an RMDoor-like minimal door, built from bench/peers)
// and the floors (a one-byte C writer, a raw echo child, cat), each taken in
// turn with the door run after run, so that the machine's other work weighs
// on all of them alike.
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>

#include "bench/figures.h"

namespace bench {
namespace {

const std::string kOpenDoors = BENCH_OPENDOORS_LIKE;
const std::string kRmDoor = BENCH_RMDOOR_LIKE;
const std::string kOneByte = BENCH_ONE_BYTE_WRITER;
const std::string kRawEcho = BENCH_RAW_ECHO;
// The stand-ins' prompt, after which they read a line.
const std::string kPeerPrompt = "What is your name? ";

// Times of each contender, run after run.
using Times = std::map<std::string, std::vector<double>>;

std::string Of(int runs) {
  return " (median of " + std::to_string(runs) + ")";
}

}  // namespace

// ---- The ANSI probe

void ProbeFigures(int runs, std::vector<Row>& rows) {
  GameDir dir;
  dir.UseDoorSys();
  Times ms;
  for (int i = 0; i < runs; ++i) {
    for (LineKind line : {LineKind::Pty, LineKind::Socket}) {
      dir.ResetPlayers();
      auto node = Node::Bourse(dir, line, false);
      const size_t at = node->Expect(kProbe);
      const auto answered = Clock::now();
      node->Send(kProbeAnswer);
      node->Expect("ENTER", at);
      ms[LineName(line)].push_back(Millis(Clock::now() - answered));
      node->process().Stop();
    }
  }
  for (LineKind line : {LineKind::Pty, LineKind::Socket}) {
    const Spread s = SpreadOf(ms[LineName(line)]);
    rows.push_back(LimitRow("answer to the probe to the title, " + LineName(line) + Of(runs),
                            "<= 50 ms", SpreadText(s, 1, "ms"), s.median, 50));
  }
}

// ---- Start to the first byte

void FirstByteFigures(int runs, std::vector<Row>& rows) {
  GameDir dir;
  dir.UseDoorSys();
  const LineKind lines[] = {LineKind::Pty, LineKind::Socket, LineKind::Local};
  std::map<std::string, Times> ms, cpu;  // by line, then by program
  std::vector<double> firstScreen;
  for (int i = 0; i < runs; ++i) {
    for (LineKind line : lines) {
      Times& t = ms[LineName(line)];
      Times& c = cpu[LineName(line)];
      {
        auto node = Node::Bourse(dir, line, false);
        const Node::FirstByte first = node->WaitForFirstByte();
        t["bourse"].push_back(first.wallMs);
        c["bourse"].push_back(first.cpuMs);
        if (line == LineKind::Local) {
          // The first screen: "Loading....." or the title, whichever shows first.
          const std::string& seen = node->CallerSeen();
          while (seen.find("Loading") == std::string::npos &&
                 seen.find("ENTER") == std::string::npos) {
            if (!node->reader().Pump(Clock::now() + 10s)) Fail("no first screen");
          }
          firstScreen.push_back(Millis(Clock::now() - node->process().started()));
        }
        node->process().Stop();
      }
      // The floors: the one-byte writer, and the program's own image
      // (`bourse --version`: its start, relocations and static set-up, and
      // one write, without a visit); then the stand-ins.
      struct Contender {
        const char* name;
        std::string program;
        std::vector<std::string> args;
      };
      for (const Contender& k :
           {Contender{"writer", kOneByte, {}}, Contender{"image", BourseProgram(), {"--version"}},
            Contender{"od", kOpenDoors, {}}, Contender{"rm", kRmDoor, {}}}) {
        auto peer = Node::Peer(k.program, dir, line, k.args);
        const Node::FirstByte first = peer->WaitForFirstByte();
        t[k.name].push_back(first.wallMs);
        c[k.name].push_back(first.cpuMs);
      }
    }
  }
  for (LineKind line : lines) {
    Times& t = ms[LineName(line)];
    const Spread door = SpreadOf(t["bourse"]);
    const double writer = PairedRatio(t["bourse"], t["writer"]);
    const double od = PairedRatio(t["bourse"], t["od"]), rm = PairedRatio(t["bourse"], t["rm"]);
    Row row = LimitRow("start to first byte, " + LineName(line) + Of(runs),
                       "<= 1.2x writer, < both", SpreadText(door, 2, "ms"), writer, 1.2,
                       Ratios({{"writer", writer}, {"od", od}, {"rm", rm}}));
    row.met = row.met && od < 1 && rm < 1;
    rows.push_back(row);
    Times& c = cpu[LineName(line)];
    const double cpuWriter = PairedRatio(c["bourse"], c["writer"]);
    Row onCpu = LimitRow("  its CPU by the first byte, " + LineName(line), "<= 1.2x writer, < both",
                         SpreadText(SpreadOf(c["bourse"]), 2, "ms"), cpuWriter, 1.2,
                         Ratios({{"writer", cpuWriter},
                                 {"od", PairedRatio(c["bourse"], c["od"])},
                                 {"rm", PairedRatio(c["bourse"], c["rm"])}}));
    onCpu.met =
        onCpu.met && PairedRatio(c["bourse"], c["od"]) < 1 && PairedRatio(c["bourse"], c["rm"]) < 1;
    rows.push_back(onCpu);
    rows.push_back({"  yardsticks, " + LineName(line), "-",
                    "writer " + Fixed(Median(t["writer"]), 2) + ", od " +
                        Fixed(Median(t["od"]), 2) + ", rm " + Fixed(Median(t["rm"]), 2) + " ms"});
    // What the program's image alone costs, before a visit does anything.
    const double image = PairedRatio(t["image"], t["writer"]);
    rows.push_back(
        {"  the image's floor (bourse --version), " + LineName(line), "-",
         SpreadText(SpreadOf(t["image"]), 2, "ms"), std::nullopt,
         Ratios({{"writer", image}, {"writer on a CPU", PairedRatio(c["image"], c["writer"])}})});
  }
  const Spread s = SpreadOf(firstScreen);
  rows.push_back(LimitRow("start to first screen, local" + Of(runs), "< 5 ms",
                          SpreadText(s, 2, "ms"), s.median, 5));
}

// ---- A screen file of 1,000,000 bytes

namespace {

constexpr size_t kScreenBytes = 1000000;
const std::string kScreenEnd = "END OF THE BIG SCREEN";

// ANSI art of kScreenBytes bytes: rows of coloured CP437 blocks and text,
// with a cursor move, so the door sends it as one animated screen. No byte
// is 255, so telnet doubles none.
std::string BigScreen() {
  std::string art, line;
  const char* colours[] = {"\x1b[0;1;33;44m", "\x1b[0;37;44m", "\x1b[0;34m", "\x1b[0;1;32m"};
  for (int row = 0; art.size() < kScreenBytes - 200; ++row) {
    line.clear();
    for (int run = 0; run < 8; ++run) {
      line += colours[(row + run) % 4];
      line += (run % 2) ? std::string(6, '\xdb') + "\xb2\xb1\xb0" : " Bourse ";
    }
    line += row % 20 == 19 ? "\x1b[A\r\n" : "\x1b[0m\r\n";
    art += line;
  }
  art += std::string(kScreenBytes - art.size() - kScreenEnd.size() - 2, '.');
  return art + kScreenEnd + "\r\n";
}

// Presses Enter at a prompt, then reads until the screen's last line has
// arrived; the time from the key.
double KeyToScreenEnd(Node& node) {
  node.reader().Settle();
  const size_t at = node.CallerSeen().size();
  const auto sent = Clock::now();
  node.Send("\r");
  node.Expect(kScreenEnd, at, 60s);
  return Millis(Clock::now() - sent);
}

}  // namespace

void ScreenFigures(int runs, std::vector<Row>& rows) {
  GameDir dir;
  dir.UseDoorSys();
  const std::string screen = BigScreen();
  Times cpu;  // the door's time on a CPU for the screen and the report after it
  const fs::path file = dir.path() / "bx004.dat";  // the stock report's screen, after the title
  WriteFile(file, screen);
  Times ms;
  for (int i = 0; i < runs; ++i) {
    for (LineKind line : {LineKind::Socket, LineKind::TelnetSocket}) {
      dir.ResetPlayers();
      auto node = Node::Bourse(dir, line, false);
      node->ToTitle();
      node->reader().Settle();
      const double before = Sample(node->pid()).cpuMs;
      ms[LineName(line)].push_back(KeyToScreenEnd(*node));
      // The screen is on both screens and the stock report drawn after it.
      node->reader().Settle();
      cpu[LineName(line)].push_back(Sample(node->pid()).cpuMs - before);
      node->process().Stop();
    }
    {
      SocketPair socket = OpenSocketPair();
      Process cat({{"/bin/cat", file.string()},
                   BaseEnvironment(dir.path()),
                   dir.path(),
                   -1,
                   socket.door.get()});
      socket.door.Reset();
      Reader reader;
      const size_t end = reader.Add(socket.caller.get());
      reader.Expect(end, kScreenEnd, 0, 60s);
      ms["cat"].push_back(Millis(Clock::now() - cat.started()));
      cat.WaitForEnd();
    }
    for (const auto& [name, program] : {std::pair{"od", kOpenDoors}, {"rm", kRmDoor}}) {
      auto peer = Node::Peer(program, dir, LineKind::Socket, {file.string()});
      peer->Expect(kPeerPrompt);
      ms[name].push_back(KeyToScreenEnd(*peer));
    }
  }
  for (LineKind line : {LineKind::Socket, LineKind::TelnetSocket}) {
    const std::vector<double>& times = ms[LineName(line)];
    const Spread door = SpreadOf(times);
    const double cat = PairedRatio(times, ms["cat"]);
    const double od = PairedRatio(times, ms["od"]), rm = PairedRatio(times, ms["rm"]);
    Row row = LimitRow("1,000,000-byte screen, key to last byte, " + LineName(line) + Of(runs),
                       "<= 2x cat, < rm", SpreadText(door, 2, "ms"), cat, 2,
                       Ratios({{"cat", cat}, {"rm", rm}, {"od", od}}));
    row.met = row.met && rm < 1;
    rows.push_back(row);
    rows.push_back({"  the door's CPU for it (both screens, the report after), " + LineName(line),
                    "-", SpreadText(SpreadOf(cpu[LineName(line)]), 2, "ms")});
  }
  const double cat = Median(ms["cat"]), od = Median(ms["od"]), rm = Median(ms["rm"]);
  rows.push_back(
      {"  yardsticks (cat from its start)", "-",
       "cat " + Fixed(cat, 2) + ", rm " + Fixed(rm, 2) + ", od " + Fixed(od, 2) + " ms"});
}

// ---- A key to its echo

namespace {

// One contender of the echo figure: a program waiting for keys at a prompt,
// the key it is sent and the echo that key gives.
struct Echoer {
  std::string name;
  std::unique_ptr<Node> node;
  std::function<std::string(int)> key, echo;
  std::vector<double> us = {};
  double cpuBefore = 0;
};

}  // namespace

void EchoFigures(int keys, std::vector<Row>& rows) {
  GameDir dir;
  dir.UseDoorSys();
  std::vector<Echoer> echoers;
  {
    // The door at the trade screen's sale prompt: a digit and a backspace in turn.
    auto door = Node::Bourse(dir, LineKind::Pty, false);
    door->ToCommandPrompt();
    door->Send("S");
    door->reader().PumpFor(500ms);
    const size_t at = door->CallerSeen().size();
    door->Send("S");
    door->Expect("Sell Stock in [1-10]- ", at);
    door->reader().PumpFor(300ms);
    auto key = [](int i) { return i % 2 == 0 ? std::string("1") : std::string("\b"); };
    auto echo = [](int i) { return i % 2 == 0 ? std::string("1") : std::string("\b \b"); };
    echoers.push_back({"bourse", std::move(door), key, echo});
  }
  auto digit = [](int i) { return std::string(1, static_cast<char>('0' + i % 10)); };
  auto od = Node::Peer(kOpenDoors, dir, LineKind::Pty);
  od->Expect(kPeerPrompt);
  echoers.push_back({"od", std::move(od), digit, digit});
  echoers.push_back({"raw echo", Node::Peer(kRawEcho, dir, LineKind::Pty), digit, digit});
  for (Echoer& e : echoers) e.cpuBefore = Sample(e.node->pid()).cpuMs;
  for (int i = 0; i < keys; ++i) {
    for (Echoer& e : echoers) {
      const size_t at = e.node->CallerSeen().size();
      const auto sent = Clock::now();
      e.node->Send(e.key(i));
      e.node->Expect(e.echo(i), at);
      e.us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
    }
  }
  const Echoer& door = echoers[0];
  const double cpuPerKeyUs = (Sample(door.node->pid()).cpuMs - door.cpuBefore) * 1000.0 / keys;
  const Spread s = SpreadOf(door.us);
  const double odMedian = Median(echoers[1].us), rawMedian = Median(echoers[2].us);
  const double toOd = PairedRatio(door.us, echoers[1].us);
  const double toRaw = PairedRatio(door.us, echoers[2].us);
  const std::string of = Of(keys);
  rows.push_back(LimitRow("key to echo, pty" + of, "< 0.2 ms",
                          SpreadText({s.min / 1000, s.median / 1000, s.max / 1000}, 3, "ms"),
                          s.median / 1000, 0.2,
                          "p99 " + Fixed(Percentile(door.us, 0.99) / 1000, 3) + " ms, door CPU " +
                              Fixed(cpuPerKeyUs, 1) + " us/key"));
  Row peers = LimitRow("key to echo against the peer, pty" + of, "<= od, <= 1.1x raw echo",
                       Fixed(s.median, 1) + " us (od " + Fixed(odMedian, 1) + ", raw echo " +
                           Fixed(rawMedian, 1) + ")",
                       std::max(toOd, toRaw / 1.1), 1, Ratios({{"od", toOd}, {"raw echo", toRaw}}));
  rows.push_back(peers);
}

// ---- Eight nodes at once

namespace {

constexpr int kNodes = 8;

struct NodesMemory {
  double pss = 0, privateKb = 0, hwm = 0;  // per node, the mean of the nodes
};

NodesMemory MemoryOfNodes(const std::vector<std::unique_ptr<Node>>& nodes) {
  NodesMemory m;
  for (const auto& n : nodes) {
    const MemoryShare s = MemoryOf(n->pid());
    m.pss += static_cast<double>(s.pssKb) / kNodes;
    m.privateKb += static_cast<double>(s.privateKb) / kNodes;
    m.hwm += static_cast<double>(s.hwmKb) / kNodes;
  }
  return m;
}

}  // namespace

void NodesMemoryFigures(std::vector<Row>& rows) {
  std::vector<std::unique_ptr<GameDir>> dirs;
  std::map<std::string, NodesMemory> memory;
  {
    // Each node in a game directory of its own, waiting at the command prompt.
    std::vector<std::unique_ptr<Node>> nodes;
    for (int i = 0; i < kNodes; ++i) {
      dirs.push_back(std::make_unique<GameDir>());
      dirs.back()->UseDoorSys();
      nodes.push_back(Node::Bourse(*dirs.back(), LineKind::Pty, false));
      nodes.back()->ToCommandPrompt();  // one at a time: each answers its probe at once
    }
    memory["bourse"] = MemoryOfNodes(nodes);
  }
  for (const auto& [name, program] : {std::pair{"od", kOpenDoors}, {"rm", kRmDoor}}) {
    std::vector<std::unique_ptr<Node>> nodes;
    for (int i = 0; i < kNodes; ++i) nodes.push_back(Node::Peer(program, *dirs[i], LineKind::Pty));
    for (auto& n : nodes) n->Expect(kPeerPrompt);
    for (auto& n : nodes) n->reader().PumpFor(20ms);
    memory[name] = MemoryOfNodes(nodes);
  }
  const NodesMemory& door = memory["bourse"];
  const NodesMemory& od = memory["od"];
  const NodesMemory& rm = memory["rm"];
  auto text = [](double kb) { return Fixed(kb, 0) + " kB"; };
  rows.push_back(LimitRow(
      "private memory per node, 8 nodes", "<= od",
      text(door.privateKb) + " (od " + text(od.privateKb) + ", rm " + text(rm.privateKb) + ")",
      door.privateKb, od.privateKb,
      Ratios({{"od", door.privateKb / od.privateKb}, {"rm", door.privateKb / rm.privateKb}})));
  rows.push_back(LimitRow("PSS per node, 8 nodes", "<= 1.5x od",
                          text(door.pss) + " (od " + text(od.pss) + ", rm " + text(rm.pss) + ")",
                          door.pss, 1.5 * od.pss,
                          Ratios({{"od", door.pss / od.pss}, {"rm", door.pss / rm.pss}})));
  rows.push_back({"VmHWM per node, 8 nodes", "-",
                  text(door.hwm) + " (od " + text(od.hwm) + ", rm " + text(rm.hwm) + ")",
                  std::nullopt, Ratios({{"od", door.hwm / od.hwm}, {"rm", door.hwm / rm.hwm}})});
}

}  // namespace bench
