// The standings page: read back with a real HTML parser (libxml2's), so the
// names of a hostile top ten must come back as text, nothing of them as
// markup; written beside the bulletins and copied beside the colour
// bulletin's copy by the end-of-play save.
#include "game/standings_page.h"

#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/score_saving.h"
#include "platform/input_file.h"

namespace bourse::game {
namespace {

namespace fs = std::filesystem;

struct DocFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using Document = std::unique_ptr<xmlDoc, DocFree>;

Document Parse(const std::string& page) {
  return Document(htmlReadMemory(page.data(), static_cast<int>(page.size()), "bourse.html", "UTF-8",
                                 HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING));
}

std::string Name(const xmlNode* node) {
  return reinterpret_cast<const char*>(node->name);
}

std::string TextOf(const xmlNode* node) {
  xmlChar* text = xmlNodeGetContent(node);
  std::string out = text ? reinterpret_cast<const char*>(text) : "";
  xmlFree(text);
  return out;
}

std::vector<const xmlNode*> Elements(const xmlNode* node, const std::string& name = "") {
  std::vector<const xmlNode*> found;
  for (const xmlNode* n = node; n != nullptr; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    if (name.empty() || Name(n) == name) found.push_back(n);
    for (const xmlNode* inner : Elements(n->children, name)) found.push_back(inner);
  }
  return found;
}

std::vector<const xmlNode*> Children(const xmlNode* node, const std::string& name) {
  std::vector<const xmlNode*> found;
  for (const xmlNode* n = node->children; n != nullptr; n = n->next) {
    if (n->type == XML_ELEMENT_NODE && Name(n) == name) found.push_back(n);
  }
  return found;
}

// Names as the list file holds them (CP437 bytes, double quotes already
// apostrophes) and the text a browser must show for them.
struct HostileName {
  std::string stored;
  std::string shown;
};
const HostileName kNames[] = {
    {"<script>alert(1)</script>", "<script>alert(1)</script>"},
    {"</td></tr></table><img src=x onerror=alert(1)>",
     "</td></tr></table><img src=x onerror=alert(1)>"},
    {"Tom & Jerry", "Tom & Jerry"},
    {"O'Brien <b>", "O'Brien <b>"},
    {"\x1b[31mRed\x07\x7f", "[31mRed"},
    {"M\x81ller \xdb\xb0", "Müller █░"},
    {"<!-- never closed", "<!-- never closed"},
    {"&lt;already&gt;", "&lt;already&gt;"},
    {"<style>body{display:none}", "<style>body{display:none}"},
    {"NO NAME", "NO NAME"},
};

TopTenList HostileList() {
  TopTenList list;
  list.bulletinName = "BOURSE.BLT";
  for (size_t i = 0; i < list.entries.size(); ++i) {
    list.entries[i] = {static_cast<int32_t>(1'234'567 - 1000 * i), kNames[i].stored};
  }
  list.entries[9].score = 0;
  return list;
}

Standings HostileStandings(const TopTenList& list) {
  return {.productName = "Bourselot!",
          .list = &list,
          .high = {"<img src=x>", Money::FromDollars(2'000'000), "12-19-2026"},
          .weekly = {"A&B <i>", Money::FromDollars(-5)},
          .date = "12-20-2026",
          .time = "14:05:09"};
}

TEST(StandingsPage, ShowsHostileNamesAsTextAndNothingOfThemBecomesMarkup) {
  const TopTenList list = HostileList();
  const std::string page = FormatStandingsPage(HostileStandings(list));
  const Document doc = Parse(page);
  ASSERT_NE(doc, nullptr);
  const xmlNode* root = xmlDocGetRootElement(doc.get());

  // Only the page's own elements: no script, image, link or frame from a name.
  const std::set<std::string> allowed = {"html",  "head",  "meta", "title", "style", "body",
                                         "main",  "h1",    "h2",   "p",     "time",  "table",
                                         "thead", "tbody", "tr",   "th",    "td"};
  for (const xmlNode* e : Elements(root)) {
    EXPECT_TRUE(allowed.count(Name(e))) << "<" << Name(e) << "> in the page";
    for (const xmlAttr* a = e->properties; a != nullptr; a = a->next) {
      const std::string attr = reinterpret_cast<const char*>(a->name);
      EXPECT_FALSE(attr.starts_with("on") || attr == "src" || attr == "href")
          << attr << " on <" << Name(e) << ">";
    }
  }
  const std::vector<const xmlNode*> styles = Elements(root, "style");
  ASSERT_EQ(styles.size(), 1u);
  EXPECT_EQ(TextOf(styles[0]).find("url("), std::string::npos);
  EXPECT_EQ(TextOf(styles[0]).find("@import"), std::string::npos);

  const std::vector<const xmlNode*> bodies = Elements(root, "tbody");
  ASSERT_EQ(bodies.size(), 1u);
  const std::vector<const xmlNode*> rows = Children(bodies[0], "tr");
  ASSERT_EQ(rows.size(), 10u);
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::vector<const xmlNode*> cells = Children(rows[i], "td");
    ASSERT_EQ(cells.size(), 3u) << "row " << i + 1;
    EXPECT_EQ(TextOf(cells[0]), std::to_string(i + 1));
    EXPECT_EQ(TextOf(cells[1]), kNames[i].shown) << "row " << i + 1;
  }
  EXPECT_EQ(TextOf(Children(rows[0], "td")[2]), "$1,234,567");
  EXPECT_EQ(TextOf(Children(rows[9], "td")[2]), "$");

  const std::vector<const xmlNode*> paragraphs = Elements(root, "p");
  std::vector<std::string> texts;
  for (const xmlNode* p : paragraphs) texts.push_back(TextOf(p));
  EXPECT_EQ(texts,
            (std::vector<std::string>{"Last updated on 12-20-2026 at 14:05",
                                      "<img src=x>, $2,000,000, on 12-19-2026", "A&B <i>, -$5"}));
  EXPECT_EQ(TextOf(Elements(root, "title").at(0)), "Bourselot! Top Ten Scores");
  const xmlNode* time = Elements(root, "time").at(0);
  xmlChar* when = xmlGetProp(time, reinterpret_cast<const xmlChar*>("datetime"));
  EXPECT_STREQ(reinterpret_cast<const char*>(when), "2026-12-20T14:05:09");
  xmlFree(when);
}

TEST(StandingsPage, IsUtf8WithTheViewportOfAPhoneAndNoControlBytes) {
  const TopTenList list = HostileList();
  const std::string page = FormatStandingsPage(HostileStandings(list));
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n"));
  EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(page.find("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"),
            std::string::npos);
  for (char c : page) {
    const uint8_t byte = static_cast<uint8_t>(c);
    EXPECT_TRUE(byte >= 32 || byte == '\n') << "byte " << int{byte};
  }
  // What the parser reads as UTF-8 holds the CP437 letters as Unicode.
  const Document doc = Parse(page);
  const xmlNode* row = Children(Elements(xmlDocGetRootElement(doc.get()), "tbody").at(0), "tr")[5];
  EXPECT_EQ(TextOf(Children(row, "td")[1]), "M\u00fcller \u2588\u2591");
}

TEST(StandingsPage, GoesBesideThePlainBulletinAndItsCopyBesideTheColourBulletinsCopy) {
  const std::pair<const char*, const char*> copies[] = {
      {"bulletins/BOURSEG.BLT", "bulletins/bourse.html"},
      {"C:\\BBS\\BLT\\BOURSEG.BLT", "C:\\BBS\\BLT\\bourse.html"},
      {"/srv/www/bbs/scores.ans", "/srv/www/bbs/bourse.html"},
      {"BOURSEG.BLT", ""},
      {"", ""},
  };
  for (const auto& [colour, page] : copies) EXPECT_EQ(StandingsPageCopy(colour), page) << colour;
  EXPECT_EQ(FolderOf("C:\\BLT\\TOPTENS.BLT"), "C:\\BLT\\");
  EXPECT_EQ(FolderOf("BOURSE.BLT"), "");
}

// The end-of-play save in a game directory of its own.
class StandingsSave : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("bourse-page-" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "bulletins");
    for (const char* f : {"players.dat", "bxhighs.dat", "bxhweek.dat"}) {
      fs::copy_file(fs::path(BOURSE_SOURCE_DIR) / "data" / f, dir_ / f);
    }
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  fs::path dir_, old_;
};

TEST_F(StandingsSave, EveryEndOfPlayWritesThePageAndCopiesIt) {
  ScoreToSave save{.name = "<script>x</script>",
                   .score = Money::FromDollars(12'345),
                   .today = "12-20-2026",
                   .time = "14:05:09",
                   .baseName = "BOURSE",
                   .productName = "Bourselot!",
                   .monoBulletinPath = "bulletins/BOURSE.BLT",
                   .colourBulletinPath = "bulletins/BOURSEG.BLT"};
  SaveFinalScore(save);
  const std::string page = platform::ReadFile("bourse.html");
  EXPECT_EQ(platform::ReadFile("bulletins/bourse.html"), page);
  const Document doc = Parse(page);
  const xmlNode* root = xmlDocGetRootElement(doc.get());
  EXPECT_TRUE(Elements(root, "script").empty());
  const xmlNode* first = Children(Elements(root, "tbody").at(0), "tr").at(0);
  EXPECT_EQ(TextOf(Children(first, "td")[1]),
            "<Script>X</Script>");  // as the list names a newcomer
  EXPECT_EQ(TextOf(Children(first, "td")[2]), "$12,345");
  // The all-time high score as just raised, last week's best as bxhweek.dat holds it.
  EXPECT_NE(page.find("&lt;script&gt;x&lt;/script&gt;, $12,345, on 12-20-2026"), std::string::npos);
  EXPECT_NE(page.find("<p>NOBODY, $</p>"), std::string::npos);

  // The next play rewrites it whole; a sysop path without a folder gets no copy.
  fs::remove("bulletins/bourse.html");
  save.name = "Second";
  save.score = Money::FromDollars(99);
  save.colourBulletinPath = "BOURSEG.BLT";
  SaveFinalScore(save);
  EXPECT_NE(platform::ReadFile("bourse.html").find("<td>Second</td>"), std::string::npos);
  EXPECT_FALSE(fs::exists("bulletins/bourse.html"));
}

}  // namespace
}  // namespace bourse::game
