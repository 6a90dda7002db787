// The catalogue as a site: the page writer's output (fields, tree,
// members, escaping), the search script's matcher against the program's
// on one table (run with node), and the site in a real browser (headless
// Chromium): the index, a disk page, searches, hostile text, screenshots.
#include "report/html.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "platform/cp437.h"
#include "select/select.h"
#include "tests/report/catalogue.h"
#include "tests/support/harness.h"

namespace dv {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void spill(const fs::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

// A command's standard output, and whether it ran at all.
bool run_output(const std::string& command, std::string& out) {
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return false;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  return ::pclose(p) == 0;
}

bool have(const char* program) {
  std::string out;
  return run_output(std::string("command -v ") + program + " 2>/dev/null", out) && !out.empty();
}

constexpr const char* kHostile = "<script>alert(1)</script>";
constexpr const char* kProbe = "<img src=x onerror=\"document.body.dataset.ran=1\">";

// Three disks:
//  DISK1: .ID "disk one comment", README.TXT in \DOCS ("read me first"),
//         PACK.ZIP in the root with member INSIDE.TXT, OLDPACK.ZIP in
//         \DOCS\OLD (.ID "old letters")
//  TOOLS: SETUP.EXE in \BIN (category "install"), EVIL.TXT with a script
//         as comment, PROBE.TXT with an image whose error handler writes
//  PICS:  PHOTO.GIF (category 640x480x256), NOTES.DOC ("holiday photos
//         from Crete"), a name in code page 437 (0x82: e acute)
void make_site_catalogue(Context& ctx) {
  test::make_tables(ctx, 32, 8, 4);
  Catalog& cat = ctx.cat;
  const char* disks[] = {"DISK1", "TOOLS", "PICS"};
  for (int d = 0; d < 3; ++d) {
    set_disk_name(cat.disks[d], disks[d]);
    cat.disks[d].bytes_total = 1457664 + d;
    cat.disks[d].bytes_free = 1000 + d;
    cat.disks[d].date_indexed = (15 << 9) | (3 << 5) | 14;  // 1995-03-14
  }
  cat.disk_count = 3;
  cat.subdirs[1] = {"\\DOCS", 0};
  cat.subdirs[2] = {"\\DOCS\\OLD", 0};
  cat.subdirs[3] = {"\\BIN", 1};
  cat.subdir_count = 4;
  const uint16_t date = (14 << 9) | (6 << 5) | 2,
                 time = (13 << 11) | (45 << 5);  // 1994-06-02 13:45
  test::add_file(ctx, "", "ID", 0, 0, 0, 0, 0, "disk one comment");
  test::add_file(ctx, "README", "TXT", 1234, date, time, 0, 1, "read me first");
  test::add_file(ctx, "PACK", "ZIP", 5000, date, time, 0, 0);
  test::add_file(ctx, "INSIDE", "TXT", 77, date, time, 0 | test::kMemberWord, 2);
  test::add_file(ctx, "", "ID", 0, 0, 0, 0, 2, "old letters");
  test::add_file(ctx, "OLDPACK", "ZIP", 10, date, time, 0, 2);
  test::add_file(ctx, "SETUP", "EXE", 9000, date, time, 1, 3, "", "install");
  test::add_file(ctx, "EVIL", "TXT", 1, date, time, 1, 3, kHostile);
  test::add_file(ctx, "PROBE", "TXT", 2, date, time, 1, 0, kProbe);
  test::add_file(ctx, "PHOTO", "GIF", 3000, date, time, 2, 0, "", "640x480x256");
  test::add_file(ctx, "NOTES", "DOC", 50, date, time, 2, 0, "holiday photos from Crete");
  test::add_file(ctx, "CAF\x82", "TXT", 5, date, time, 2, 0);
  for (size_t i = 0; i < static_cast<size_t>(cat.file_count); ++i)
    if (!cat.files[i].is_id()) ++cat.disks[cat.files[i].disk_index()].file_count;
}

class HtmlSiteTest : public ::testing::Test {
 protected:
  void SetUp() override { make_site_catalogue(*h.ctx); }
  // The site with `chunk` entries per search chunk and `page_rows` file
  // rows at most on a page.
  fs::path write(size_t chunk = kSearchChunk, size_t page_rows = kPageRows) {
    const fs::path site = tmp.path() / "site";
    std::string notes;
    const std::string error = publish_html_site(
        h.ctx->cat, "C:\\TEST.DIR", site.string(), [&](std::string_view l) { notes += l; }, chunk,
        page_rows);
    EXPECT_EQ(error, "");
    EXPECT_EQ(notes, "");
    return site;
  }
  test::Harness h;
  test::TempDir tmp;
};

TEST_F(HtmlSiteTest, PagesHoldEveryDiskFolderAndFileWithTheirFields) {
  const fs::path site = write();
  const std::string index = slurp(site / "index.html");
  // Every disk, with its link, date, files, space, free and comment, in
  // name order.
  for (const char* row :
       {"<a href=\"disks/1.html\">DISK1</a><td>1995-03-14<td>4<td>1457664<td>1000<td>disk one "
        "comment",
        "<a href=\"disks/2.html\">TOOLS</a>", "<a href=\"disks/3.html\">PICS</a>"})
    EXPECT_NE(index.find(row), std::string::npos) << row;
  EXPECT_LT(index.find("DISK1</a>"), index.find("PICS</a>"));
  EXPECT_LT(index.find("PICS</a>"), index.find("TOOLS</a>"));

  const std::string disk1 = slurp(site / "disks/1.html");
  // README.TXT in \DOCS with size, date, time and comment; the member
  // right after its archive; \DOCS\OLD inside \DOCS, with its comment.
  for (const char* part :
       {"<tr id=f1><td>README.TXT<td>1234<td>1994-06-02<td>13:45<td>read me first<td></tr>",
        "<tr id=f2><td>PACK.ZIP<td>", "<tr class=m id=f3><td>INSIDE.TXT<td>77",
        "<details id=\"d2\" class=\"dir\"><summary><span class=\"p\">OLD</span> <span "
        "class=\"n\">1 file"
        "</span> <span class=\"c\">old letters</span>"})
    EXPECT_NE(disk1.find(part), std::string::npos) << part;
  EXPECT_LT(disk1.find("<tr id=f2>"), disk1.find("id=f3>"));
  EXPECT_LT(disk1.find("id=\"d1\""), disk1.find("id=\"d2\""));
  EXPECT_LT(disk1.find("id=\"d2\""), disk1.rfind("</details>\n</details>"));
  const std::string pics = slurp(site / "disks/3.html");
  EXPECT_NE(pics.find("<td>640x480x256</tr>"), std::string::npos);
  EXPECT_NE(pics.find("CAF\xC3\xA9.TXT"), std::string::npos);  // UTF-8
  // Catalogue text is never markup, on the pages or in the index.
  const std::string tools = slurp(site / "disks/2.html");
  EXPECT_NE(tools.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(site)) {
    if (!e.is_regular_file()) continue;
    const std::string text = slurp(e.path());
    EXPECT_EQ(text.find(kHostile), std::string::npos) << e.path();
    EXPECT_EQ(text.find("<img src=x"), std::string::npos) << e.path();
    EXPECT_EQ(text.find("http"), std::string::npos) << e.path();  // nothing from outside
  }
  EXPECT_TRUE(fs::exists(site / std::string(kSiteMarker)));
}

// Links that name nothing valid (as a damaged catalogue kept as read may
// hold): a member whose archive is gone and a file whose folder is of
// another disk are shown in their disk's root; an entry of no disk is
// left out; nothing else changes.
TEST_F(HtmlSiteTest, DamagedLinksAreShownWhereTheyCanBe) {
  Context& ctx = *h.ctx;
  test::add_file(ctx, "LOST", "TXT", 1, 0, 0, 2 | test::kMemberWord, 500);
  test::add_file(ctx, "ASTRAY", "TXT", 2, 0, 0, 2, 3);
  test::add_file(ctx, "NODISK", "TXT", 3, 0, 0, 9, 0);
  const fs::path site = write(2);
  const std::string pics = slurp(site / "disks/3.html");
  const size_t root_end = pics.find("</details>");
  for (const char* row :
       {"<tr id=f12><td>LOST.TXT<td>1<td><td>", "<tr id=f13><td>ASTRAY.TXT<td>2"}) {
    EXPECT_NE(pics.find(row), std::string::npos) << row;
    EXPECT_LT(pics.find(row), root_end) << row;
  }
  std::string all;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(site))
    if (e.is_regular_file()) all += slurp(e.path());
  EXPECT_EQ(all.find("NODISK"), std::string::npos);
  EXPECT_NE(slurp(site / "disks/1.html").find("README.TXT"), std::string::npos);
}

// A disk of more rows than a page holds keeps its tree, each folder's
// count linking to where its files are listed; the listings fill pages of
// their own in the order of the tree, a folder that does not fit whole
// starting a new page, an archive kept with its members, a folder that is
// larger than a page going on to the next under its name again.
TEST_F(HtmlSiteTest, LargeDisksListTheirFoldersOnPagesOfTheirOwn) {
  const fs::path site = write(kSearchChunk, 2);
  struct Where {
    const char* page;
    const char* row;
  };
  const Where rows[] = {
      {"disks/1-1.html", "<tr id=f2><td>PACK.ZIP<td>5000"},
      {"disks/1-1.html", "<tr class=m id=f3><td>INSIDE.TXT"},
      {"disks/1-2.html",
       "<tr id=f1><td>README.TXT<td>1234<td>1994-06-02<td>13:45<td>read me first"},
      {"disks/1-2.html", "<tr id=f5><td>OLDPACK.ZIP"},
      {"disks/2-1.html", "<tr id=f8><td>PROBE.TXT"},
      {"disks/2-2.html", "<tr id=f6><td>SETUP.EXE"},
      {"disks/2-2.html", "<tr id=f7><td>EVIL.TXT"},
      {"disks/3-1.html", "<tr id=f9><td>PHOTO.GIF"},
      {"disks/3-1.html", "<tr id=f10><td>NOTES.DOC"},
      {"disks/3-2.html", "<tr id=f11><td>CAF\xC3\xA9.TXT"},
  };
  std::map<std::string, std::string> pages;
  for (const fs::directory_entry& e : fs::directory_iterator(site / "disks"))
    pages["disks/" + e.path().filename().string()] = slurp(e.path());
  EXPECT_EQ(pages.size(), 9u);
  for (const Where& w : rows)
    for (const auto& [name, text] : pages)
      EXPECT_EQ(text.find(w.row) != std::string::npos, name == w.page) << w.row << " on " << name;

  const std::string disk1 = pages["disks/1.html"];
  EXPECT_EQ(disk1.find("<tr"), std::string::npos);
  for (const char* link : {"<a class=\"n\" href=\"1-1.html#d0\">1 file</a>",
                           "<a class=\"n\" href=\"1-2.html#d1\">1 file</a>",
                           "<a class=\"n\" href=\"1-2.html#d2\">1 file</a> <span class=\"c\">old "
                           "letters</span>"})
    EXPECT_NE(disk1.find(link), std::string::npos) << link;
  EXPECT_NE(pages["disks/1-2.html"].find("<h2 id=\"d2\" class=\"p\">\\DOCS\\OLD</h2> <span "
                                         "class=\"c\">old letters</span>"),
            std::string::npos);
  const std::string pics1 = pages["disks/3-1.html"], pics2 = pages["disks/3-2.html"];
  EXPECT_NE(pics1.find("<h2 id=\"d0\" class=\"p\">\\</h2>"), std::string::npos);
  EXPECT_NE(pics1.find("rel=\"next\" href=\"3-2.html\""), std::string::npos);
  EXPECT_NE(pics2.find("<h2 class=\"p\">\\ (continued)</h2>"), std::string::npos);
  EXPECT_NE(pics2.find("rel=\"prev\" href=\"3-1.html\""), std::string::npos);
  EXPECT_EQ(pics2.find("rel=\"next\""), std::string::npos);

  // The search index names the listing page of each file there.
  std::string index;
  for (const fs::directory_entry& e : fs::directory_iterator(site / "search"))
    index += slurp(e.path());
  EXPECT_NE(index.find("\"read me first\",\"\",2]"), std::string::npos);
  EXPECT_NE(index.find("\"disk one comment\",\"\"]"), std::string::npos);  // a .ID entry
}

// --- the matcher, twice

// The program's answer for a query of the search box (UTF-8): each term by
// the program's own tests (a file pattern as quick find tests it, a text
// as the text search does), in code page 437; one with a character the
// code page lacks matches nothing.
bool program_match(const std::string& query, const FileEntry& e) {
  std::istringstream in(query);
  bool any_pattern = false, pattern_hit = false, terms = false;
  for (std::string typed; in >> typed;) {
    terms = true;
    bool lossy = false;
    std::string t = platform::utf8_to_cp437(typed, '?', &lossy);
    for (char& c : t)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const bool wild =
        typed.find_first_of("*?") != std::string::npos;  // a '?' the conversion made is none
    const bool spec = (wild || t.find('.') != std::string::npos) && !e.is_id() &&
                      any_spec({split_filespec(t)}, e);
    const std::string p = "*" + t;
    const bool word =
        !wild &&
        ((!e.is_id() && (wild_match(p, field_text(e.name)) || wild_match(p, field_text(e.ext)))) ||
         wild_match(p, e.comment) || wild_match(p, e.category));
    if (wild) {
      any_pattern = true;
      pattern_hit = pattern_hit || (spec && !lossy);
    } else if (lossy || (!spec && !word)) {
      return false;
    }
  }
  return terms && (!any_pattern || pattern_hit);
}

struct MatchCase {
  const char* query;
  const char* name;  // NAME.EXT; ".ID" for a .ID entry
  const char* comment;
  bool match;
};

// Quick find's patterns, the text search's words, and how the box joins
// them.
constexpr MatchCase kMatchCases[] = {
    {"*.ZIP", "PACK.ZIP", "", true},
    {"*.zip", "pack.zip", "", true},
    {"*.ZIP", "PACK.ZIX", "", false},
    {"*.ZIP", "ZIP", "", false},
    {"READ??", "README", "", true},
    {"READ??", "READ", "", true},
    {"READ??", "READMEE", "", false},
    {"READ??", "README.TXT", "", false},
    {"READ??.*", "README.TXT", "", true},
    {"R*", "README.TXT", "", true},
    {"R*", "ARE.TXT", "", false},
    {"*ME", "README.TXT", "", true},
    {"*ME.TXT", "README.TXT", "", true},
    {"*ME.TX?", "README.TX", "", true},
    {"??.*", "A.B", "", true},
    {"?", "AB", "", false},
    {"ABCDEFGH*", "ABCDEFGH.X", "", true},  // a ninth character '*'
    {"ABCDEFGHI*", "ABCDEFGH.X", "", false},
    {"ABCDEFGHI*", "ABCDEFGH", "", true},
    {"*.*", "NOEXT", "", true},
    {"*", ".ID", "a folder", false},
    {"log", "CHANGE.LOG", "", true},
    {"log", "LOGO.PCX", "", true},
    {"log", "X.TXT", "the catalogue", true},
    {"log", "X.TXT", "", false},
    {"id", ".ID", "", false},
    {"tax", ".ID", "tax papers", true},
    {"readme.txt", "README.TXT", "", true},
    {"v1.2", "SETUP.EXE", "release v1.2", true},
    {"readme.txt", "README.DOC", "", false},
    {"holiday crete", "NOTES.DOC", "holiday photos from Crete", true},
    {"holiday rome", "NOTES.DOC", "holiday photos from Crete", false},
    {"*.ZIP *.DOC", "NOTES.DOC", "", true},
    {"*.ZIP crete", "NOTES.DOC", "holiday photos from Crete", false},
    {"*.DOC crete", "NOTES.DOC", "holiday photos from Crete", true},
    {"", "NOTES.DOC", "", false},
    // Text beyond ASCII: code page 437's matches itself, any other
    // character matches nothing.
    {"caf\xC3\xA9", "CAF\x82.TXT", "", true},
    {"*\xC3\xA9*", "CAF\x82.TXT", "", false},
    {"caf\xE2\x82\xAC", "CAF\x82.TXT", "", false},
    {"*.TXT caf\xE2\x82\xAC", "CAF\x82.TXT", "", false},
    {"*.TXT *\xE2\x82\xAC", "CAF\x82.TXT", "", true},
    {"r\xC3\xA9sum\xC3\xA9", "CV.DOC", "my r\x82sum\x82", true},
};

FileEntry entry_of(const MatchCase& c) {
  FileEntry e;
  const std::string_view n = c.name;
  const size_t dot = n.rfind('.');
  n.substr(0, std::min(dot, n.size())).substr(0, 8).copy(e.name, 8);
  if (dot != std::string_view::npos) n.substr(dot + 1, 3).copy(e.ext, 3);
  e.comment = c.comment;
  return e;
}

void append_json(std::string& out, std::string_view s) {
  out += '"';
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
}

TEST(HtmlMatcherTest, TheScriptMatchesAsTheProgramDoes) {
  std::string want;
  for (const MatchCase& c : kMatchCases) {
    const bool got = program_match(c.query, entry_of(c));
    EXPECT_EQ(got, c.match) << c.query << " / " << c.name << " / " << c.comment;
    want += got ? '1' : '0';
  }
  if (!have("node")) GTEST_SKIP() << "node is not installed (scripts/test installs nodejs)";
  test::TempDir tmp;
  spill(tmp.path() / "site.js", site_script());
  // Each case as a record of the search index; for a pattern that finds
  // the file, also whether the file's key starts with the pattern's
  // prefix (the chunks a search loads are chosen by it).
  std::string cases = "[";
  for (const MatchCase& c : kMatchCases) {
    const FileEntry e = entry_of(c);
    if (cases.size() > 1) cases += ',';
    cases += '[';
    append_json(cases, c.query);
    cases += ',';
    append_json(cases, platform::cp437_to_utf8(field_text(e.name)));
    cases += ',';
    append_json(cases, platform::cp437_to_utf8(field_text(e.ext)));
    cases += ',';
    append_json(cases, platform::cp437_to_utf8(c.comment));
    cases += ']';
  }
  cases += "]";
  spill(tmp.path() / "cases.json", cases);
  spill(tmp.path() / "run.js", R"(const m = require(process.argv[2]);
const cases = JSON.parse(require("fs").readFileSync(process.argv[3], "utf8"));
let found = "", keys = "";
for (const [q, name, ext, comment] of cases) {
  const terms = m.parseQuery(q);
  const hit = m.entryMatches(terms, [0, name, ext, 0, 0, 0, 0, 0, "", comment, ""]);
  found += hit ? "1" : "0";
  const key = m.fold(ext) + "\u0001" + m.fold(name);
  for (const t of terms)
    if (hit && t.word === null && m.entryMatches([t], [0, name, ext, 0, 0, 0, 0, 0, "", comment, ""]) &&
        !key.startsWith(m.specPrefix(t.spec))) keys += q + " ";
}
console.log(found + "|" + keys);
)");
  std::string out;
  ASSERT_TRUE(run_output("node " + (tmp.path() / "run.js").string() + " " +
                             (tmp.path() / "site.js").string() + " " +
                             (tmp.path() / "cases.json").string(),
                         out));
  EXPECT_EQ(out, want + "|\n");
}

// --- in a browser

class BrowserTest : public HtmlSiteTest {
 protected:
  void SetUp() override {
    if (!have("chromium")) GTEST_SKIP() << "chromium is not installed (scripts/test installs it)";
    HtmlSiteTest::SetUp();
    site = write(2);  // several chunks, so a search must choose
  }
  std::string flags() {
    std::string f =
        " --headless --disable-gpu --no-first-run --disable-background-networking "
        "--disable-component-update"
        " --disable-sync --virtual-time-budget=5000 --window-size=800,600 --user-data-dir=" +
        (tmp.path() / ("profile" + std::to_string(++profiles))).string();
    if (::geteuid() == 0) f += " --no-sandbox";
    return f;
  }
  std::string url(const std::string& page) { return "'file://" + (site / page).string() + "'"; }
  std::string dom(const std::string& page) {
    std::string out;
    EXPECT_TRUE(run_output("chromium" + flags() + " --dump-dom " + url(page) + " 2>/dev/null", out))
        << page;
    return out;
  }
  // The names the search results show, and the chunk scripts it loaded.
  std::set<std::string> results(const std::string& query, std::string* dom_out = nullptr) {
    std::string q;
    for (char c : query) {
      if (c == ' ')
        q += "%20";
      else if (c == '*')
        q += "%2A";
      else
        q += c;
    }
    const std::string d = dom("index.html?q=" + q);
    if (dom_out) *dom_out = d;
    EXPECT_NE(d.find("data-state=\"done\""), std::string::npos) << d;
    std::set<std::string> names;
    static const std::regex link("<a class=\"f\" href=\"[^\"]*\">([^<]*)</a>");
    for (auto it = std::sregex_iterator(d.begin(), d.end(), link); it != std::sregex_iterator();
         ++it)
      names.insert((*it)[1]);
    return names;
  }
  size_t screenshot_size(const std::string& target, const std::string& name) {
    const fs::path png = tmp.path() / name;
    std::string out;
    run_output("cd " + tmp.path().string() + " && chromium" + flags() +
                   " --screenshot=" + png.string() + " " + target + " >/dev/null 2>&1",
               out);
    return fs::exists(png) ? fs::file_size(png) : 0;
  }

  fs::path site;
  int profiles = 0;
};

TEST_F(BrowserTest, TheIndexListsEveryDiskAndADiskPageItsFiles) {
  const std::string index = dom("index.html");
  for (const char* disk : {">DISK1</a>", ">TOOLS</a>", ">PICS</a>"})
    EXPECT_NE(index.find(disk), std::string::npos) << disk;
  const std::string disk1 = dom("disks/1.html#f5");
  EXPECT_NE(
      disk1.find("<tr id=\"f1\"><td>README.TXT</td><td>1234</td><td>1994-06-02</td><td>13:45</td>"
                 "<td>read me first</td><td></td></tr>"),
      std::string::npos)
      << disk1;
  // The folder of the file the address names is opened by the script.
  EXPECT_NE(disk1.find("<details id=\"d2\" class=\"dir\" open=\"\">"), std::string::npos);
}

TEST_F(BrowserTest, SearchesShowExactlyTheMatchingFiles) {
  std::string d;
  EXPECT_EQ(results("*.ZIP", &d), (std::set<std::string>{"PACK.ZIP", "OLDPACK.ZIP"}));
  // Only the chunks that can hold a ZIP were loaded.
  const std::regex chunk("search/c[0-9]+\\.js");
  const auto loaded =
      std::distance(std::sregex_iterator(d.begin(), d.end(), chunk), std::sregex_iterator());
  EXPECT_GE(loaded, 1);
  EXPECT_LT(loaded, 6);
  EXPECT_EQ(results("crete"), (std::set<std::string>{"NOTES.DOC"}));
  EXPECT_EQ(results("READ??.*"), (std::set<std::string>{"README.TXT"}));
  EXPECT_EQ(results("letters"), (std::set<std::string>{"Folder \\DOCS\\OLD"}));
  EXPECT_EQ(results("*.TXT read"), (std::set<std::string>{"README.TXT"}));
  EXPECT_EQ(results("nothinglikeit"), (std::set<std::string>{}));
  EXPECT_EQ(results("caf%C3%A9"), (std::set<std::string>{"CAF\xC3\xA9.TXT"}));
}

TEST_F(BrowserTest, ResultsLinkToTheListingPageOfALargeDisk) {
  site = write(2, 2);
  std::string d;
  EXPECT_EQ(results("read", &d), (std::set<std::string>{"README.TXT"}));
  EXPECT_NE(d.find("<a class=\"f\" href=\"disks/1-2.html#f1\">"), std::string::npos) << d;
  EXPECT_NE(dom("disks/1-2.html#f1").find("<tr id=\"f1\"><td>README.TXT</td><td>1234</td>"),
            std::string::npos);
}

TEST_F(BrowserTest, HostileCommentsShowAsTextAndRunNothing) {
  std::string d;
  EXPECT_EQ(results("alert", &d), (std::set<std::string>{"EVIL.TXT"}));
  EXPECT_NE(d.find("<span class=\"c\">&lt;script&gt;alert(1)&lt;/script&gt;</span>"),
            std::string::npos)
      << d;
  EXPECT_EQ(results("onerror", &d), (std::set<std::string>{"PROBE.TXT"}));
  EXPECT_EQ(d.find("data-ran"), std::string::npos);
  EXPECT_EQ(d.find("<img"), std::string::npos);
  const std::string tools = dom("disks/2.html");
  EXPECT_NE(tools.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  EXPECT_EQ(tools.find("data-ran"), std::string::npos);
  EXPECT_EQ(tools.find("<img"), std::string::npos);
}

TEST_F(BrowserTest, ScreenshotsOfTheIndexAndASearchAreNotBlank) {
  spill(tmp.path() / "blank.html", "<!DOCTYPE html><html><body></body></html>");
  const size_t blank =
      screenshot_size("'file://" + (tmp.path() / "blank.html").string() + "'", "blank.png");
  ASSERT_GT(blank, 0u);
  EXPECT_GT(screenshot_size(url("index.html"), "index.png"), 2 * blank);
  EXPECT_GT(screenshot_size(url("index.html?q=%2A.ZIP"), "search.png"), 2 * blank);
}

}  // namespace
}  // namespace dv
