// The standings page: read back with a real HTML parser (libxml2's), so the
// names of a hostile top ten must come back as text, nothing of them as
// markup; written beside the bulletins and copied beside the colour
// bulletin's copy by the end-of-play save.
#include "game/data/standings_page.h"

#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/score_saving.h"
#include "platform/file_replacements.h"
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
  list.entries[9].score = 0;  // an empty place
  return list;
}

const PageHeading kHeading{.productName = "Bourselot!",
                           .boardName = "Harbour <Lights> & Co",
                           .connectUrl = "telnet://bbs.example.org:2323",
                           .date = "12-23-2026",
                           .time = "14:05:09",
                           .utcOffsetMinutes = 60};

std::string HostilePage(const TopTenList& list) {
  ScoreDates dates;
  dates[0] = "12-21-2026";
  dates[1] = "12-22-2026";
  const Standings standings{.list = &list,
                            .dates = dates,
                            .high = {"<img src=x>", Money::FromDollars(2'000'000), "12-19-2026"},
                            .weekly = {"A&B <i>", Money::FromDollars(-5)}};
  return FormatStandingsPage(kHeading, StandingsSections(standings, kHeading.date));
}

// A heading with no board, connect line or time to tell.
PageHeading PlainHeading() {
  PageHeading heading;
  heading.productName = "Bourselot!";
  return heading;
}

std::string Attribute(const xmlNode* node, const char* name) {
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  std::string out = value ? reinterpret_cast<const char*>(value) : "";
  xmlFree(value);
  return out;
}

TEST(StandingsPage, ShowsHostileNamesAsTextAndNothingOfThemBecomesMarkup) {
  const TopTenList list = HostileList();
  const std::string page = HostilePage(list);
  const Document doc = Parse(page);
  ASSERT_NE(doc, nullptr);
  const xmlNode* root = xmlDocGetRootElement(doc.get());

  // Only the page's own elements: no script, image or frame from a name, and
  // the one link the connect line makes.
  const std::set<std::string> allowed = {"html", "head",   "meta",    "title", "style", "body",
                                         "main", "header", "section", "h1",    "h2",    "p",
                                         "a",    "time",   "table",   "thead", "tbody", "tr",
                                         "th",   "td",     "svg",     "g",     "rect",  "text"};
  for (const xmlNode* e : Elements(root)) {
    EXPECT_TRUE(allowed.count(Name(e))) << "<" << Name(e) << "> in the page";
    for (const xmlAttr* a = e->properties; a != nullptr; a = a->next) {
      const std::string attr = reinterpret_cast<const char*>(a->name);
      EXPECT_FALSE(attr.starts_with("on") || attr == "src") << attr << " on <" << Name(e) << ">";
      EXPECT_TRUE(attr != "href" || Name(e) == "a") << attr << " on <" << Name(e) << ">";
    }
  }
  const std::vector<const xmlNode*> links = Elements(root, "a");
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(Attribute(links[0], "href"), "telnet://bbs.example.org:2323");
  const std::vector<const xmlNode*> styles = Elements(root, "style");
  ASSERT_EQ(styles.size(), 1u);
  EXPECT_EQ(TextOf(styles[0]).find("url("), std::string::npos);
  EXPECT_EQ(TextOf(styles[0]).find("@import"), std::string::npos);

  // The empty tenth place is left out.
  const std::vector<const xmlNode*> bodies = Elements(root, "tbody");
  ASSERT_EQ(bodies.size(), 1u);
  const std::vector<const xmlNode*> rows = Children(bodies[0], "tr");
  ASSERT_EQ(rows.size(), 9u);
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::vector<const xmlNode*> cells = Children(rows[i], "td");
    ASSERT_EQ(cells.size(), 4u) << "row " << i + 1;
    EXPECT_EQ(TextOf(cells[0]), std::to_string(i + 1));
    EXPECT_EQ(TextOf(cells[1]), kNames[i].shown) << "row " << i + 1;
  }
  EXPECT_EQ(TextOf(Children(rows[0], "td")[2]), "$1,234,567");
  EXPECT_EQ(TextOf(Children(rows[1], "td")[3]), "2026-12-22");
  EXPECT_EQ(TextOf(Children(rows[2], "td")[3]), "-");  // a score whose date is not known

  // The chart: a bar and a title of the name for every row shown.
  const std::vector<const xmlNode*> charts = Elements(root, "svg");
  ASSERT_EQ(charts.size(), 1u);
  EXPECT_EQ(Elements(charts[0], "rect").size(), 9u);
  const std::vector<const xmlNode*> titles = Elements(charts[0], "title");
  ASSERT_EQ(titles.size(), 9u);
  EXPECT_EQ(TextOf(titles[0]), kNames[0].shown);

  const std::vector<const xmlNode*> paragraphs = Elements(root, "p");
  std::vector<std::string> texts;
  for (const xmlNode* p : paragraphs) texts.push_back(TextOf(p));
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "Call the board: telnet://bbs.example.org:2323",
                       "Last updated 2026-12-23 14:05 UTC+01:00",
                       "The week from Monday 2026-12-21 to the reset on Monday 2026-12-28",
                       "All-time high score: <Img Src=X>, $2,000,000, on 2026-12-19",
                       "Last week's best: A&B <I>, -$5",
                   }));
  EXPECT_EQ(TextOf(Elements(root, "title").at(0)),
            "Bourselot! Top Ten Scores at Harbour <Lights> & Co");
  EXPECT_EQ(Attribute(Elements(root, "time").at(0), "datetime"), "2026-12-23T14:05:09+01:00");
}

TEST(StandingsPage, IsUtf8WithTheViewportOfAPhoneAndNoControlBytes) {
  const TopTenList list = HostileList();
  const std::string page = HostilePage(list);
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n"));
  EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(page.find("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"),
            std::string::npos);
  EXPECT_NE(page.find("@media (prefers-color-scheme:dark)"), std::string::npos);
  for (char c : page) {
    const uint8_t byte = static_cast<uint8_t>(c);
    EXPECT_TRUE(byte >= 32 || byte == '\n') << "byte " << int{byte};
  }
  // What the parser reads as UTF-8 holds the CP437 letters as Unicode.
  const Document doc = Parse(page);
  const xmlNode* row = Children(Elements(xmlDocGetRootElement(doc.get()), "tbody").at(0), "tr")[5];
  EXPECT_EQ(TextOf(Children(row, "td")[1]), "M\u00fcller \u2588\u2591");
}

// A fresh week and a new game directory: no empty place shown, no "NO NAME"
// and no bare "$", the records "nobody yet"; the sections in their order and
// a section added after them; a name the list holds shown as the list has it
// in every section; a page with no board, connect line or zone to tell.
TEST(StandingsPage, EmptyPlacesAndRecordsSayNobodyYetAndNamesReadAsTheListHasThem) {
  TopTenList fresh{.bulletinName = "BOURSE.BLT", .entries = {}};
  for (TopTenEntry& e : fresh.entries) e = {0, "NO NAME"};
  const Standings empty{.list = &fresh,
                        .dates = {},
                        .high = {"NOBODY", Money(), "12-20-2026"},
                        .weekly = {"Nobody", Money()}};
  std::vector<PageSection> sections = StandingsSections(empty, "12-27-2026");  // a Sunday
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections[0].id, "week");
  EXPECT_EQ(sections[1].id, "records");
  sections.push_back({"more", "More", "<p>after the records</p>\n"});
  const std::string page = FormatStandingsPage(PlainHeading(), sections);
  EXPECT_EQ(page.find("NO NAME"), std::string::npos) << page;
  EXPECT_EQ(page.find("$<"), std::string::npos) << page;
  EXPECT_EQ(page.find("<svg"), std::string::npos);
  EXPECT_EQ(page.find("<table"), std::string::npos);
  EXPECT_EQ(page.find("<a "), std::string::npos);
  EXPECT_NE(page.find("<p>All-time high score: nobody yet</p>"), std::string::npos);
  EXPECT_NE(page.find("<p>Last week's best: nobody yet</p>"), std::string::npos);
  EXPECT_NE(page.find("Nobody yet: no play has ended this week."), std::string::npos);
  EXPECT_NE(page.find("<title>Bourselot! Top Ten Scores</title>"), std::string::npos);
  EXPECT_NE(page.find("Monday <time datetime=\"2026-12-21\">2026-12-21</time> to the reset on "
                      "Monday <time datetime=\"2026-12-28\">2026-12-28</time>"),
            std::string::npos);
  EXPECT_LT(page.find("id=\"week\""), page.find("id=\"records\""));
  EXPECT_LT(page.find("id=\"records\""),
            page.find("<section id=\"more\">\n<h2>More</h2>\n<p>after"));

  // The list names the sysop as a newcomer's name is cased; the all-time
  // best holds the name as the caller's drop file had it.
  TopTenList list = fresh;
  list.entries[0] = {500, "Sysop"};
  const Standings held{.list = &list,
                       .dates = {"12-21-2026"},
                       .high = {"SysOp", Money::FromDollars(500), "12-21-2026"},
                       .weekly = {"JOHN SMITH", Money()}};
  const std::string named =
      FormatStandingsPage(PlainHeading(), StandingsSections(held, "12-21-2026"));
  EXPECT_NE(named.find("<td class=\"name\">Sysop</td>"), std::string::npos);
  EXPECT_NE(named.find("All-time high score: Sysop, $500, on"), std::string::npos) << named;
  EXPECT_NE(named.find("Last week's best: John Smith, $0</p>"), std::string::npos) << named;
  EXPECT_EQ(named.find("SysOp"), std::string::npos);
}

// The connect line goes into the page's markup: only a URL of a known
// scheme with a plain host, port and path is taken.
TEST(StandingsPage, TakesAConnectLineOnlyAsAPlainUrlOfAKnownScheme) {
  const std::pair<const char*, bool> urls[] = {
      {"telnet://bbs.example.org:23", true},
      {"TELNET://BBS.EXAMPLE.ORG", true},
      {"ssh://bbs@bbs.example.org:2222", true},
      {"rlogin://192.0.2.7:513", true},
      {"telnet://[2001:db8::1]:23", true},
      {"https://bbs.example.org/doors/bourse/", true},
      {"http://bbs.example.org/~sysop/scores%20page", true},
      {"javascript://alert(1)", false},
      {"telnet:bbs.example.org", false},
      {"bbs.example.org:23", false},
      {"telnet://", false},
      {"telnet://bbs.example.org:0", false},
      {"telnet://bbs.example.org:65536", false},
      {"telnet://bbs.example.org:2x", false},
      {"telnet://-bbs.example.org", false},
      {"telnet://bbs example.org", false},
      {"https://bbs.example.org/\"onmouseover=\"x", false},
      {"https://bbs.example.org/<script>", false},
      {"https://bbs.example.org/?q=1", false},
      {"telnet://a\"b@bbs.example.org", false},
      {"telnet://bbs.example.org\x1b[2J", false},
  };
  for (const auto& [url, good] : urls) {
    std::string why;
    EXPECT_EQ(IsConnectUrl(url, &why), good) << url;
    EXPECT_EQ(why.empty(), good) << url << ": " << why;
  }
  EXPECT_FALSE(IsConnectUrl("telnet://" + std::string(200, 'a')));
}

TEST(StandingsPage, ReadsItsSettingsAndNamesEveryLineItLeavesOut) {
  const std::string path =
      ::testing::TempDir() + "standings-" + std::to_string(::getpid()) + ".cfg";
  platform::ReplaceFile(path,
                        "# the standings page\r\n"
                        "Board = Harbour Lights BBS \r\n"
                        "\r\n"
                        "connect = telnet://bbs.example.org:23\r\n"
                        "colour = blue\r\n"
                        "no equals sign\r\n");
  PageSettings settings = ReadPageSettings(path);
  EXPECT_EQ(settings.board, "Harbour Lights BBS");
  EXPECT_EQ(settings.connect, "telnet://bbs.example.org:23");
  EXPECT_EQ(settings.problems, (std::vector<std::string>{
                                   path + " line 6: no '=' (a setting reads key = value)",
                                   path + " line 5: no setting is called colour",
                               }));
  platform::ReplaceFile(path, "connect = javascript:alert(1)\n");
  settings = ReadPageSettings(path);
  EXPECT_EQ(settings.connect, "");
  ASSERT_EQ(settings.problems.size(), 1u);
  EXPECT_EQ(settings.problems[0],
            path + " line 1: the connect line is left out: no scheme:// at its start");
  std::remove(path.c_str());
  EXPECT_TRUE(ReadPageSettings(path).problems.empty());  // no file, no settings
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
                   .colourBulletinPath = "bulletins/BOURSEG.BLT",
                   .boardName = "Test BBS",
                   .connectUrl = "",
                   .utcOffsetMinutes = -300};
  SaveFinalScore(save);
  const std::string page = platform::ReadFile("bourse.html");
  EXPECT_EQ(platform::ReadFile("bulletins/bourse.html"), page);
  const Document doc = Parse(page);
  const xmlNode* root = xmlDocGetRootElement(doc.get());
  EXPECT_TRUE(Elements(root, "script").empty());
  const std::vector<const xmlNode*> rows = Children(Elements(root, "tbody").at(0), "tr");
  ASSERT_EQ(rows.size(), 1u);  // the nine empty places left out
  EXPECT_EQ(TextOf(Children(rows[0], "td")[1]),
            "<Script>X</Script>");  // as the list names a newcomer
  EXPECT_EQ(TextOf(Children(rows[0], "td")[2]), "$12,345");
  EXPECT_EQ(TextOf(Children(rows[0], "td")[3]), "2026-12-20");
  EXPECT_EQ(TextOf(Elements(root, "title").at(0)), "Bourselot! Top Ten Scores at Test BBS");
  // The all-time high score as just raised, with the name as the list has
  // it; last week's best as the shipped bxhweek.dat holds it: nobody.
  EXPECT_NE(page.find("&lt;Script&gt;X&lt;/Script&gt;, $12,345, on <time datetime=\"2026-12-20\">"),
            std::string::npos);
  EXPECT_NE(page.find("Last week's best: nobody yet"), std::string::npos);
  EXPECT_NE(page.find("datetime=\"2026-12-20T14:05:09-05:00\""), std::string::npos);

  // Another day's play by someone else: each score keeps the date of its own
  // play's end, kept beside the list; a sysop path without a folder gets no copy.
  fs::remove("bulletins/bourse.html");
  save.name = "Second";
  save.score = Money::FromDollars(99);
  save.today = "12-22-2026";
  save.colourBulletinPath = "BOURSEG.BLT";
  SaveFinalScore(save);
  const std::string next = platform::ReadFile("bourse.html");
  EXPECT_NE(next.find("<td class=\"name\">Second</td><td class=\"score\">$99</td><td "
                      "class=\"date\"><time datetime=\"2026-12-22\">"),
            std::string::npos)
      << next;
  EXPECT_NE(next.find("$12,345</td><td class=\"date\"><time datetime=\"2026-12-20\">"),
            std::string::npos)
      << next;
  EXPECT_EQ(platform::ReadFile(kScoreDatesFile),
            "\"<Script>X</Script>\",\"12-20-2026\"\r\n\"Second\",\"12-22-2026\"\r\n");
  EXPECT_FALSE(fs::exists("bulletins/bourse.html"));
}

}  // namespace
}  // namespace bourse::game
