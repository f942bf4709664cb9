// `bourse LEAGUE` merging score packets: the real program run on a member
// board whose inbound holds 100 and then 1,000 signed packets from 100
// boards (ten of each board, of rising sequence), and on a hub that relays
// the newest of each board to its 99 other members. Prints the CPU time and
// the peak resident size of each run, the size of a full packet, and the
// figures against their goals: under 200 ms of CPU for 1,000 packets on a
// member, and memory flat in the number of packets.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/league/ftn_address.h"
#include "game/league/league_week.h"
#include "game/league/score_packet.h"

namespace {

namespace fs = std::filesystem;
using namespace bourse::league;

constexpr const char* kKey = "bench-league-key-0123456789abcdef";
constexpr int kBoards = 100;
constexpr double kGoalCpuMs = 200.0;
constexpr double kGoalGrowth = 1.5;  // peak memory at 1,000 packets against 100

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << bytes;
}

FtnAddress Board(int i) {
  return {21, 1, 200 + i, 0};
}

ScorePacket Packet(int board, uint64_t sequence, LeagueDate week) {
  ScorePacket p;
  p.league = "Bench League";
  p.from = Board(board);
  p.board = "Board Number " + std::to_string(board) + " of the League";
  p.week = week;
  p.sequence = sequence;
  for (int e = 0; e < 10; ++e) {
    p.entries.push_back(
        {"Player " + std::to_string(e) + " of a long name here " + std::to_string(board),
         static_cast<int32_t>(1000000 - e * 1000 - board), week});
  }
  return p;
}

struct Run {
  double cpuMs = 0;
  long peakKb = 0;
  int exit = -1;
};

// A game directory with league.cfg and an inbound of packets.
fs::path Lay(const fs::path& root, bool hub, int packets, LeagueDate week) {
  fs::remove_all(root);
  const fs::path game = root / "game", inbound = root / "inbound";
  fs::create_directories(game);
  fs::create_directories(inbound);
  fs::create_directories(root / "outbound");
  std::string cfg =
      "league = Bench League\naddress = " + std::string(hub ? "21:1/100" : "21:1/150") +
      "\nboard = Bench BBS\nhub = 21:1/100\nkey = " + kKey +
      "\noutbound = " + (root / "outbound").string() + "\ninbound = " + inbound.string() + "\n";
  if (hub) {
    for (int b = 0; b < kBoards; ++b) {
      cfg += "member = " + AddressText(Board(b)) + " Board " + std::to_string(b) + "\n";
    }
  }
  Write(game / "league.cfg", cfg);
  fs::permissions(game / "league.cfg", fs::perms::owner_read | fs::perms::owner_write);
  // The records the standings page is made of, as a new game directory has them.
  Write(game / "bxhighs.dat", "\"NOBODY\",0,\"12-20-2026\"\r\n");
  Write(game / "bxhweek.dat", "\"NOBODY\",0\r\n");
  for (int i = 0; i < packets; ++i) {
    const int board = i % kBoards;
    const uint64_t sequence = 1000 + i / kBoards;
    Write(inbound / PacketFileName(Board(board), sequence),
          FormatPacket(Packet(board, sequence, week), kKey));
  }
  return game;
}

Run League(const fs::path& game) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    execl(BOURSE_BINARY, BOURSE_BINARY, "LEAGUE", game.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  Run run;
  run.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
              (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
  run.peakKb = usage.ru_maxrss;
  return run;
}

// The best of three runs, each from the same inbound.
Run Best(const fs::path& root, bool hub, int packets, LeagueDate week) {
  Run best;
  for (int i = 0; i < 3; ++i) {
    const Run run = League(Lay(root, hub, packets, week));
    if (i == 0 || run.cpuMs < best.cpuMs) best = run;
  }
  return best;
}

}  // namespace

int main() {
  char pattern[] = "/tmp/bourse-league-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const fs::path root = pattern;
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  const LeagueDate week =
      WeekOf({DayNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday)});

  const size_t packetBytes = FormatPacket(Packet(99, 1797836572, week), kKey).size();
  const Run member100 = Best(root / "m100", false, 100, week);
  const Run member1000 = Best(root / "m1000", false, 1000, week);
  const Run hub1000 = Best(root / "h1000", true, 1000, week);
  fs::remove_all(root);

  std::printf("%-44s %10s %12s %6s\n", "run", "CPU ms", "peak KB", "exit");
  std::printf("%-44s %10.1f %12ld %6d\n", "member, 100 packets from 100 boards", member100.cpuMs,
              member100.peakKb, member100.exit);
  std::printf("%-44s %10.1f %12ld %6d\n", "member, 1,000 packets from 100 boards", member1000.cpuMs,
              member1000.peakKb, member1000.exit);
  std::printf("%-44s %10.1f %12ld %6d\n", "hub, 1,000 packets, relayed to 99 members",
              hub1000.cpuMs, hub1000.peakKb, hub1000.exit);
  std::printf("\na full packet (ten scores, long names): %zu bytes\n\n", packetBytes);
  const double growth = static_cast<double>(member1000.peakKb) / member100.peakKb;
  std::printf("%-44s %10s %10s %6s\n", "goal", "measured", "goal", "met");
  std::printf("%-44s %10.1f %10.1f %6s\n", "CPU ms, member, 1,000 packets", member1000.cpuMs,
              kGoalCpuMs, member1000.cpuMs < kGoalCpuMs ? "yes" : "NO");
  std::printf("%-44s %10.2f %10.2f %6s\n", "peak memory, 1,000 against 100 packets", growth,
              kGoalGrowth, growth < kGoalGrowth ? "yes" : "NO");
  return 0;
}
