// players.dat read and written as a stream: the records are those the whole
// file parses into, and a record copied unchanged comes out as FormatPlayers
// writes it, whether its line is copied as it stands or written afresh.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/data/data_files.h"
#include "platform/file_replacements.h"
#include "platform/input_file.h"

namespace bourse::game {
namespace {

namespace fs = std::filesystem;

TEST(PlayerFileStream, CopiesComeOutAsTheFileIsFormatted) {
  // Lines as the game writes them, and the near misses a sysop's editor
  // makes, which must be written afresh in the game's form.
  const std::vector<std::string> lines = {
      "\"Jo Trader\",\"12-20-2026\",1250,2",
      "\"\",\"\",0,0",
      "\"Smith, Jo\",\"12-19-2026\",999999999,9999999",
      "\"Jo\",\"12-20-2026\",01250,2",
      "\"Jo\",\"12-20-2026\",1250,02",
      "\"Jo\",\"12-20-2026\",1234567890,2",
      "\"Jo\",\"12-20-2026\",1250,12345678",
      "\"Jo\",\"12-20-2026\",-5,1",
      "\"Jo\",\"12-20-2026\",12.5,2",
      "\"Jo\",\"12-20-2026\",1250,2,",
      "\"Jo\",\"12-20-2026\",1250,2 ",
      " \"Jo\",\"12-20-2026\",1250,2",
      "\"Jo\",\"12-20-2026\" ,1250,2",
      "\"Jo\" x,\"12-20-2026\",1250,2",
      "Jo,12-20-2026,1250,2",
      "\"Jo\",\"12-20-2026\",1e3,2",
      "",
  };
  std::string content;
  for (const std::string& l : lines) content += l + "\r\n";

  std::string tmpl = (fs::temp_directory_path() / "bourse-stream-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const std::string in = tmpl + "/in.dat", out = tmpl + "/out.dat";
  platform::ReplaceFile(in, content);
  std::vector<PlayerRecord> read;
  {
    PlayerFileReader reader(in);
    platform::FileReplacements set;
    PlayerFileWriter writer(set, out);
    while (const PlayerRecord* p = reader.Next()) {
      read.push_back(*p);
      writer.Copy(reader);
    }
    set.Commit();
  }
  const std::vector<PlayerRecord> parsed = ParsePlayers(content);
  EXPECT_EQ(read, parsed);
  EXPECT_EQ(platform::ReadFile(out), FormatPlayers(parsed));
  fs::remove_all(tmpl);
}

}  // namespace
}  // namespace bourse::game
