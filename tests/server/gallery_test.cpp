// The gallery's pages and the thumbnail queue, without sockets; the renderer is a small script
// that stands in for the game.
#include "gallery.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <chrono>

#include "protocol/codec.hpp"
#include "protocol/store_protocol.hpp"
#include "sqlite_storage.hpp"
#include "support/harness.hpp"
#include "server/store_process.hpp"
#include "thumbnails.hpp"

namespace vexo::store {
namespace {

// Plain level text with CRLF line ends. Tests wrap it with store_payload before saving and compare
// the served text with it byte for byte, line ends included.
const std::string kLevel = "S2TXT_object_type=12\r\nx=100\r\ny=200\r\n";

// Each test gets a SQLite file named after itself and calls gallery_page directly on that storage.
// Saves made through `save` go straight to the storage, so they queue no pictures.
class Gallery : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    storage_ = SqliteStorage::open(test::scratch_path(name + ".sqlite"), error);
    // A fatal failure in SetUp keeps the test body from running, so the tests can use storage_
    // without checking it.
    ASSERT_TRUE(storage_) << error;
  }
  std::int64_t save(const LevelKey& key, const std::string& payload) {
    std::int64_t rev = 0;
    // EXPECT and not ASSERT, since ASSERT can stand only in functions that return void. On failure
    // the test goes on with whatever `rev` holds, 0 if append left it alone.
    EXPECT_EQ(storage_->append(key, payload, rev), "");
    return rev;
  }
  Page get(const std::string& target, Thumbnails* thumbnails = nullptr) {
    // An empty result means the path is not the gallery's, which is a failure for callers of this
    // helper. They then get a blank Page, so their own checks fail instead of reading an empty
    // optional. Tests that expect no page call gallery_page themselves.
    auto page = gallery_page(target, *storage_, thumbnails);
    EXPECT_TRUE(page) << target;
    return page.value_or(Page{});
  }
  std::unique_ptr<SqliteStorage> storage_;
};

std::string header(const Page& p, const std::string& name) {
  for (const auto& [n, v] : p.headers)
    if (n == name) return v;
  return "<none>";
}

TEST_F(Gallery, ListsTheSavedLevelsAPageAtATimeWithSearchAndOrder) {
  // A few milliseconds apart, so that the most recent is plain.
  for (const LevelKey& key : {slot_key(3), slot_key(3), slot_key(255), LevelKey{Shelf::named, "00.txt"}}) {
    // Slot 3 is saved twice, so four saves give three cards: two slots used, 254 empty, one named
    // level.
    save(key, store_payload(kLevel));
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }

  const Page index = get("/");
  EXPECT_EQ(index.status, 200);
  EXPECT_EQ(index.content_type, "text/html; charset=utf-8");
  EXPECT_EQ(header(index, "Cache-Control"), "public, max-age=10");
  EXPECT_NE(index.body.find("2 of 256 slots saved &middot; 1 named level"), std::string::npos);
  EXPECT_EQ(test::count_of(index.body, "class=\"slot saved\""), 3u);
  EXPECT_EQ(test::count_of(index.body, "class=\"slot empty\""), 0u);  // behind one link instead
  EXPECT_NE(index.body.find("<a href=\"/empty\">Show empty slots (254)</a>"), std::string::npos);
  EXPECT_NE(index.body.find("<a href=\"/slot/3\"><img src=\"/thumb/slot/3.png?rev=2\" alt=\"Picture of Slot 3\""),
            std::string::npos);
  EXPECT_NE(index.body.find("<br>2 revisions</span>"), std::string::npos);
  // The order of cards is read from where each link first occurs in the body: a smaller offset is
  // nearer the top.
  EXPECT_NE(index.body.find("href=\"/level/00.txt\""), std::string::npos);
  // Recently saved first, unless asked otherwise.
  EXPECT_LT(index.body.find("\"/level/00.txt\""), index.body.find("\"/slot/255\""));
  // By slot, the numbered slots come in numeric order and the named levels after them.
  const Page by_slot = get("/?sort=slot");
  EXPECT_LT(by_slot.body.find("\"/slot/3\""), by_slot.body.find("\"/slot/255\""));
  EXPECT_LT(by_slot.body.find("\"/slot/255\""), by_slot.body.find("\"/level/00.txt\""));
  EXPECT_NE(by_slot.body.find("<strong aria-current=\"true\">by slot</strong>"), std::string::npos);

  const Page empty = get("/empty");
  EXPECT_EQ(test::count_of(empty.body, "<li><a href=\"/slot/"), 254u);
  EXPECT_EQ(empty.body.find("href=\"/slot/3\""), std::string::npos);

  const Page style = get("/style.css");
  EXPECT_EQ(style.content_type, "text/css; charset=utf-8");
  EXPECT_NE(style.body.find("aspect-ratio:1000/720;"), std::string::npos);  // the shape of the play room

  // Paths of the game's protocol and the unknown are not the gallery's.
  EXPECT_FALSE(gallery_page("/change/dorvan/dat.php?fileno=1&check=load", *storage_, nullptr));
  EXPECT_FALSE(gallery_page("/favicon.ico", *storage_, nullptr));
  // Among these, 256 is one past the last slot, 007 is not the plain form of 7, slot 3 has two
  // revisions and so no rev 9, revisions count from 1 and so there is no rev 0, and slot 9 was
  // never saved.
  for (const char* bad : {"/slot/", "/slot/256", "/slot/007", "/slot/-1", "/slot/3/", "/slot/3.TXT", "/level/..",
                          "/level/a%2Fb", "/level/x<y", "/thumb/slot/3", "/thumb/slot/300.png", "/slot/3?rev=9",
                          "/slot/3.txt?rev=x", "/thumb/slot/3.png?rev=0", "/api/levels/slot/9", "/api/levels/x<y"}) {
    const auto page = gallery_page(bad, *storage_, nullptr);
    ASSERT_TRUE(page) << bad;
    EXPECT_EQ(page->status, 404) << bad;
    // The names with "<y" must not come back unescaped in the error page.
    EXPECT_EQ(page->body.find("<y"), std::string::npos);
  }
  // A prefix counts only as a whole path segment, so this is an unknown path and not a bad slot.
  EXPECT_FALSE(gallery_page("/slotx", *storage_, nullptr));
}

TEST_F(Gallery, PagesSearchesAndTheApiAgree) {
  // Together with the two names below this makes 102 levels, which at 48 to a page is 48 + 48 + 6.
  // The zero padding makes name order the same as number order.
  for (int i = 0; i < 100; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "lvl%03d", i);
    save(LevelKey{Shelf::named, name}, store_payload(kLevel));
  }
  // Sets the last two saves apart in time from the hundred before them, for the feed's order
  // further down.
  std::this_thread::sleep_for(std::chrono::milliseconds(3));
  save(LevelKey{Shelf::named, "Under_score"}, store_payload(kLevel));
  save(LevelKey{Shelf::named, "Underxscore"}, store_payload(kLevel));

  const Page first = get("/?sort=name");
  EXPECT_EQ(test::count_of(first.body, "class=\"slot saved\""), 48u);
  EXPECT_NE(first.body.find("Page 1 of 3"), std::string::npos);
  EXPECT_NE(first.body.find("<a rel=\"next\" href=\"/?sort=name&amp;page=2\">"), std::string::npos);
  // Underxscore on the last page shows that name order ignores letter case: by byte value its
  // capital U would sort before the small l of the other hundred and land on page 1.
  const Page last = get("/?sort=name&page=3");
  EXPECT_EQ(test::count_of(last.body, "class=\"slot saved\""), 6u);
  EXPECT_NE(last.body.find("\"/level/Underxscore\""), std::string::npos);
  // A number past the end gets a page that says so, while a value that is no number falls back to
  // page 1.
  EXPECT_NE(get("/?page=9").body.find("There are only 3 pages."), std::string::npos);
  EXPECT_NE(get("/?page=junk").body.find("Page 1 of 3"), std::string::npos);

  // "_" is a letter of the name here, not LIKE's any-character.
  const Page found = get("/?q=+under_+");
  EXPECT_EQ(test::count_of(found.body, "class=\"slot saved\""), 1u);
  EXPECT_NE(found.body.find("1 level with &ldquo;under_&rdquo; in the name"), std::string::npos);
  EXPECT_NE(found.body.find("value=\"under_\""), std::string::npos);
  // The query decodes to "><script>, which would close the search box's value attribute and open
  // an element if written raw. The sort value carries markup as well.
  const Page hostile = get("/?q=%22%3E%3Cscript%3E&sort=%3Cb%3E");
  EXPECT_EQ(hostile.body.find("<script>"), std::string::npos);
  EXPECT_NE(hostile.body.find("value=\"&quot;&gt;&lt;script&gt;\""), std::string::npos);
  EXPECT_NE(hostile.body.find("No level name contains that."), std::string::npos);

  const Page api = get("/api/levels?q=lvl09&sort=name");
  EXPECT_EQ(api.content_type, "application/json");
  // The search matches lvl090 to lvl099, so `total` is 10, while `named_levels` still counts the
  // whole store. The expected text stops after the first two digits of the year, as the rest of
  // the time differs from run to run.
  EXPECT_NE(api.body.find("{\"page\":1,\"pages\":1,\"per_page\":48,\"total\":10,\"q\":\"lvl09\",\"sort\":\"name\",\"proven\":false,"
                          "\"saved_slots\":0,\"named_levels\":102,\"levels\":[{\"shelf\":\"named\",\"id\":\"lvl090\","
                          "\"title\":\"lvl090\",\"revisions\":1,\"latest_revision\":1,\"saved\":\"20"),
            std::string::npos)
      << api.body;
  EXPECT_NE(api.body.find("\"page\":\"/level/lvl090\",\"api\":\"/api/levels/level/lvl090\","
                          "\"text\":\"/level/lvl090/text?rev=1\",\"picture\":\"/thumb/level/lvl090.png?rev=1\"}"),
            std::string::npos);
  EXPECT_EQ(test::count_of(api.body, "\"shelf\":"), 10u);
  // What the query brought is written as JSON escapes, never raw.
  EXPECT_NE(get("/api/levels?q=%22%5C%3C%01%C3%A9").body.find("\"q\":\"\\\"\\\\\\u003c\\u0001\\ufffd\\ufffd\""),
            std::string::npos);
  // The API is paged like the HTML: the third page holds the 6 levels left after 2 * 48.
  EXPECT_EQ(test::count_of(get("/api/levels?page=3").body, "\"shelf\":"), 6u);

  const Page atom = get("/feed.atom");
  EXPECT_EQ(atom.content_type, "application/atom+xml; charset=utf-8");
  // rfind with position 0 can match only at the very start, so this checks that nothing, not even
  // a blank, comes before the XML declaration.
  EXPECT_EQ(atom.body.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<feed xmlns=\"http://www.w3.org/2005/Atom\">", 0), 0u);
  // The feed stops at 48 entries although 102 levels are saved.
  EXPECT_EQ(test::count_of(atom.body, "<entry>"), 48u);
  // The latest save comes first.
  EXPECT_LT(atom.body.find("<title>Underxscore, revision 1</title>"), atom.body.find("<title>lvl000, revision 1</title>"));
  EXPECT_NE(atom.body.find("<link href=\"/level/Underxscore?rev=1\"/>"), std::string::npos);
}

// Builds slot 9's history step by step: revision 1 is plain, 2 is compressed, 3 restores 1 and,
// later, 4 restores 2. The numbers expected in links, ETags and JSON follow from that order, so a
// save added in between shifts them.
TEST_F(Gallery, EveryRevisionHasItsPageTextAndPicture) {
  // This text is deflated before it is encoded and holds a script element, so one revision tests
  // both the inflating and the plain text type.
  const std::string compressed = store_payload(zlib_deflate(kLevel + "<script>alert(1)</script>\r\n"));
  save(slot_key(9), store_payload("S2TXT_object_type=1\r\n"));
  save(slot_key(9), compressed);
  std::int64_t made = 0;
  // Restoring adds a new revision with the old content and leaves the history as it was, so the
  // slot now has three.
  ASSERT_EQ(storage_->restore(slot_key(9), 1, made), "");

  Page page = get("/slot/9");
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("<title>Slot 9, revision 3</title>"), std::string::npos);
  EXPECT_NE(page.body.find("3 revisions, last saved "), std::string::npos);
  EXPECT_NE(page.body.find("href=\"/slot/9.txt?rev=3\">Download the level text</a>"), std::string::npos);
  EXPECT_NE(page.body.find("<tr aria-current=\"true\"><td><a href=\"/slot/9?rev=3\">3</a>"), std::string::npos);
  EXPECT_NE(page.body.find("restored from 1"), std::string::npos);
  EXPECT_NE(page.body.find("src=\"/thumb/slot/9.png?rev=1\" alt=\"Picture of Slot 9, revision 1\""), std::string::npos);
  EXPECT_NE(page.body.find("<a href=\"/slot/9.txt?rev=2\">Download</a>"), std::string::npos);
  EXPECT_LT(page.body.find("\"/slot/9?rev=3\""), page.body.find("\"/slot/9?rev=1\""));  // newest first
  // An older revision can be asked for by number; the marked row of the history then follows the
  // request, not the latest save.
  const Page second = get("/slot/9?rev=2");
  EXPECT_NE(second.body.find("<h2>Revision 2, saved "), std::string::npos);
  EXPECT_NE(second.body.find("<img src=\"/thumb/slot/9.png?rev=2\""), std::string::npos);
  EXPECT_NE(second.body.find("<tr aria-current=\"true\"><td><a href=\"/slot/9?rev=2\">"), std::string::npos);

  // The text is the revision's, decoded and inflated, and never taken for a page. A revision
  // never changes, so it may be kept for good; the latest is kept briefly.
  ASSERT_EQ(storage_->restore(slot_key(9), 2, made), "");
  Page text = get("/slot/9.txt");
  EXPECT_EQ(text.status, 200);
  EXPECT_EQ(text.content_type, "text/plain; charset=utf-8");
  EXPECT_EQ(text.body, kLevel + "<script>alert(1)</script>\r\n");
  // The file name pads the slot to three digits and names the revision only when the address did,
  // as with slot-009-r1.txt below.
  EXPECT_EQ(header(text, "Content-Disposition"), "inline; filename=\"slot-009.txt\"");
  EXPECT_EQ(header(text, "Cache-Control"), "public, max-age=10");
  // The tag carries the revision actually served, 4, even though the address names none, so it
  // changes with the next save.
  EXPECT_EQ(header(text, "ETag"), "\"slot-9-r4-text\"");
  Page first = get("/slot/9.txt?rev=1");
  EXPECT_EQ(first.body, "S2TXT_object_type=1\r\n");
  EXPECT_EQ(header(first, "Content-Disposition"), "inline; filename=\"slot-009-r1.txt\"");
  EXPECT_EQ(header(first, "Cache-Control"), "public, max-age=31536000, immutable");
  EXPECT_EQ(header(first, "ETag"), "\"slot-9-r1-text\"");
  // The last argument is the tag the client already holds. If it equals the current one the answer
  // is 304 without a body; the r2 tag against revision 1 gets the full answer with 200.
  const auto again = gallery_page("/slot/9.txt?rev=1", *storage_, nullptr, "\"slot-9-r1-text\"");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 304);
  EXPECT_EQ(again->body, "");
  EXPECT_EQ(gallery_page("/slot/9.txt?rev=1", *storage_, nullptr, "\"slot-9-r2-text\"")->status, 200);

  const Page api = get("/api/levels/slot/9");
  EXPECT_NE(api.body.find("\"revisions\":4,\"latest_revision\":4"), std::string::npos) << api.body;
  EXPECT_NE(api.body.find("\"history\":[{\"rev\":4,"), std::string::npos);
  // Revision 3 has the 21 bytes of revision 1's text, which take 21 / 3 * 4 = 28 characters in
  // base64: `size` is that of the stored payload, not of the decoded text.
  EXPECT_NE(api.body.find(",\"size\":28,\"restored_from\":1,\"page\":\"/slot/9?rev=3\",\"text\":\"/slot/9.txt?rev=3\","
                          "\"picture\":\"/thumb/slot/9.png?rev=3\"}"),
            std::string::npos)
      << api.body;

  save(LevelKey{Shelf::named, "00.txt"}, store_payload(kLevel));
  // A named level may itself end in .txt, so its text is found under /text; /level/00.txt is the
  // level's page.
  EXPECT_EQ(get("/level/00.txt/text?rev=1").body, kLevel);
  EXPECT_NE(get("/level/00.txt").body.find("href=\"/level/00.txt/text?rev=1\""), std::string::npos);

  // Never saved: a page that says so, no text.
  EXPECT_NE(get("/slot/10").body.find("Never saved."), std::string::npos);
  EXPECT_EQ(get("/slot/10.txt").status, 404);
  EXPECT_EQ(get("/thumb/slot/10.png").status, 404);
}

TEST(GalleryEscape, WritesMarkupCharactersAsEntities) {
  // Both kinds of quote are replaced, so the result can also stand inside a quoted attribute. The
  // "&" of the input is replaced once, and the entities written for other characters are not
  // escaped again.
  EXPECT_EQ(html_escape("a<b>&\"c\"'d'"), "a&lt;b&gt;&amp;&quot;c&quot;&#39;d&#39;");
  EXPECT_EQ(html_escape("plain 00.txt"), "plain 00.txt");
}

// A stand-in for `vexo level play FILE --picture --frames N --screenshot PNG`: notes its
// arguments and environment, fails for a level that says FAIL (and once for FLAKY), waits while
// the gate file exists.
std::string fake_renderer(const std::string& dir) {
  // Counting the arguments, $3 is the level file and $8 the picture to write, so the script
  // depends on the exact order of the command line. A change of that order in the runner has to be
  // made here too.
  const std::string path = dir + "/fake-vexo";
  // The unnamed stream is closed at the end of this statement, so the script is complete on disk
  // before it is made executable and run. A FLAKY level leaves the file `flaked` on its first run
  // and exits with 4; later runs find the file and go on to write the picture.
  std::ofstream(path) << "#!/bin/sh\n"
                         "echo \"$@ video=$SDL_VIDEODRIVER\" >> '" << dir << "/calls'\n"
                         "while [ -e '" << dir << "/gate' ]; do sleep 0.02; done\n"
                         "grep -q FAIL \"$3\" && exit 3\n"
                         "grep -q FLAKY \"$3\" && [ ! -e '" << dir << "/flaked' ] && touch '" << dir << "/flaked' && exit 4\n"
                         "printf '\\211PNG\\r\\n\\032\\nfake' > \"$8\"\n";
  ::chmod(path.c_str(), 0755);
  return path;
}

// Adds a folder for the fake renderer's files and a log the test can read back. `gate` holds the
// renderer, `calls` records its starts and `flaked` its one passing failure.
class GalleryThumbnails : public Gallery {
 protected:
  void SetUp() override {
    Gallery::SetUp();
    dir_ = test::scratch_path(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-pics");
    // Files left by an earlier run under the same path would mislead the tests: old lines in
    // `calls` add to the count, and an old `flaked` lets the flaky level succeed at once.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    log_path_ = dir_ + "/log";
    log_ = std::fopen(log_path_.c_str(), "w");
    ASSERT_TRUE(log_);
  }
  void TearDown() override {
    // TearDown also runs after a SetUp that failed, when the log may not be open.
    if (log_) std::fclose(log_);
  }
  std::string log() {
    // What was written may still be in the stream's buffer, so it is flushed before the file is
    // read by its path.
    std::fflush(log_);
    return test::read_file(log_path_);
  }
  // The script writes one line for each start, before it waits at the gate or fails, so this
  // counts attempts and not finished pictures.
  std::size_t calls() { return test::count_of(test::read_file(dir_ + "/calls"), "\n"); }
  std::string dir_, log_path_;
  std::FILE* log_ = nullptr;
};

TEST_F(GalleryThumbnails, DrawsSavesInTheBackgroundIntoTheDatabaseAndShowsPlaceholdersForFailures) {
  // The order of declaration matters: Thumbnails holds a pointer to the runner, so it has to be
  // destroyed first. Both are gone before TearDown closes the log they write to.
  Runner runner(fake_renderer(dir_), dir_ + "/scratch", RunLimits{}, 2, log_);
  Thumbnails thumbnails(storage_.get(), &runner, log_);
  ASSERT_EQ(thumbnails.problem(), "");
  // Saves through this wrapper reach the same storage and also queue a picture; the fixture's own
  // `save` skips the queue.
  ThumbnailingStorage saving(*storage_, thumbnails);
  std::int64_t rev = 0;
  // Three outcomes: slot 12 draws, slot 13 is level text the renderer fails on, and slot 14 cannot
  // be decoded, as "*" is no base64 character.
  ASSERT_EQ(saving.append(slot_key(12), store_payload(kLevel), rev), "");
  ASSERT_EQ(saving.append(slot_key(13), store_payload("S2TXT_object_type=1\r\nFAIL=1\r\n"), rev), "");
  ASSERT_EQ(saving.append(slot_key(14), "not*base64", rev), "");
  thumbnails.wait_idle();
  EXPECT_EQ(thumbnails.queue_length(), 0u);

  Page good = get("/thumb/slot/12.png", &thumbnails);
  EXPECT_EQ(good.content_type, "image/png");
  EXPECT_EQ(good.body, std::string("\x89PNG\r\n\x1a\nfake"));
  Picture kept;
  // The picture is read from the storage itself, to show that the served bytes are those kept in
  // the database.
  ASSERT_EQ(storage_->picture(slot_key(12), 1, kept), "");
  EXPECT_EQ(kept.state, Picture::State::ready);
  EXPECT_EQ(kept.png, good.body);
  for (const char* failed : {"/thumb/slot/13.png", "/thumb/slot/14.png"}) {
    Page p = get(failed, &thumbnails);
    // A failed picture is still answered with 200 and an SVG, so the page's image shows a
    // placeholder instead of a broken link.
    EXPECT_EQ(p.status, 200);
    EXPECT_EQ(p.content_type, "image/svg+xml");
    EXPECT_NE(p.body.find("no picture"), std::string::npos);
  }
  EXPECT_NE(log().find("thumbnail of slot 13 rev 1 failed: the renderer exited with status 3; showing the "
                       "placeholder, trying once more in 600 s"),
            std::string::npos)
      << log();
  // A payload that is no level text never will be: no second try.
  EXPECT_NE(log().find("thumbnail of slot 14 rev 1 failed: not level text; showing the placeholder\n"),
            std::string::npos)
      << log();

  // The game got the level area's drawing mode, names in its own folder, and no display.
  const std::string calls = test::read_file(dir_ + "/calls");
  EXPECT_EQ(test::count_of(calls, "\n"), 2u) << calls;  // the payload that is no level text never reaches it
  EXPECT_NE(calls.find("level play level.txt --picture --frames 40 --screenshot picture.png video=offscreen"),
            std::string::npos)
      << calls;

  Page by_rev = get("/thumb/slot/12.png?rev=1", &thumbnails);
  EXPECT_EQ(header(by_rev, "Cache-Control"), "public, max-age=31536000, immutable");
  EXPECT_EQ(header(by_rev, "ETag"), "\"slot-12-r1-png\"");
  EXPECT_EQ(header(good, "Cache-Control"), "public, max-age=10");
  // Even with a fixed revision the placeholder must not be kept, because a later try may put a
  // real picture at the same address.
  EXPECT_EQ(header(get("/thumb/slot/13.png?rev=1", &thumbnails), "Cache-Control"), "no-cache");

  // A newer revision's picture comes beside the older one's; the work folders are gone.
  ASSERT_EQ(saving.append(slot_key(12), store_payload(kLevel), rev), "");
  thumbnails.wait_idle();
  EXPECT_EQ(get("/thumb/slot/12.png?rev=2", &thumbnails).content_type, "image/png");
  EXPECT_EQ(get("/thumb/slot/12.png?rev=1", &thumbnails).body, good.body);
  // The runner works in a folder named by process id. After the drawing just its lock file may
  // remain, so a work folder that was not removed shows up in `left`.
  const std::string own = dir_ + "/scratch/run-" + std::to_string(::getpid());
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(own)) left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"lock"});
}

TEST_F(GalleryThumbnails, AFailedPictureIsTriedOnceMoreLaterAndThenNoMore) {
  Runner runner(fake_renderer(dir_), dir_ + "/scratch", RunLimits{}, 2, log_);
  Thumbnails::Timing timing;
  // Shortens the wait before the second try so that the test can sit it out: the pauses of 350 ms
  // below are just past it. Raising this value means raising them too.
  timing.retry = std::chrono::milliseconds(300);
  Thumbnails thumbnails(storage_.get(), &runner, log_, timing);
  ThumbnailingStorage saving(*storage_, thumbnails);
  std::int64_t rev = 0;
  ASSERT_EQ(saving.append(slot_key(1), store_payload("S2TXT_object_type=1\r\nFAIL=1\r\n"), rev), "");
  ASSERT_EQ(saving.append(slot_key(2), store_payload("S2TXT_object_type=1\r\nFLAKY=1\r\n"), rev), "");
  thumbnails.wait_idle();
  // The first round: both levels reach the renderer and both fail, slot 1 with status 3 and slot 2
  // with 4.
  ASSERT_EQ(calls(), 2u);
  // Not at once: shown as failed, and asking again draws nothing.
  for (const char* path : {"/thumb/slot/1.png", "/thumb/slot/2.png"})
    EXPECT_NE(get(path, &thumbnails).body.find("no picture"), std::string::npos) << path;
  thumbnails.wait_idle();
  EXPECT_EQ(calls(), 2u);
  // Later: drawn once more when shown, which the flaky one survives.
  std::this_thread::sleep_for(std::chrono::milliseconds(350));
  // Showing a failed picture after the wait is what starts the second try, so the answer at that
  // moment is "drawing" and the result is there after wait_idle.
  for (const char* path : {"/thumb/slot/1.png", "/thumb/slot/2.png"})
    EXPECT_NE(get(path, &thumbnails).body.find("drawing"), std::string::npos) << path;
  thumbnails.wait_idle();
  EXPECT_EQ(calls(), 4u);
  EXPECT_EQ(get("/thumb/slot/2.png", &thumbnails).content_type, "image/png");
  // The second failure is logged without the promise of another try, again told by the newline
  // after "placeholder".
  EXPECT_NE(log().find("thumbnail of slot 1 rev 1 failed: the renderer exited with status 3; showing the "
                       "placeholder\n"),
            std::string::npos)
      << log();
  // Not for ever.
  std::this_thread::sleep_for(std::chrono::milliseconds(350));
  // The wait has passed once more, yet slot 1 stays a placeholder and the count stays at 4: two
  // starts for each level and no third.
  EXPECT_NE(get("/thumb/slot/1.png", &thumbnails).body.find("no picture"), std::string::npos);
  thumbnails.wait_idle();
  EXPECT_EQ(calls(), 4u);
}

TEST_F(GalleryThumbnails, SavesNeverWaitForDrawingAndDroppedOnesAreDrawnWhenShown) {
  // The gate must exist before the first save, or the workers would finish jobs and the queue
  // might not fill.
  std::ofstream(dir_ + "/gate") << "";
  Runner runner(fake_renderer(dir_), dir_ + "/scratch", RunLimits{}, 2, log_);
  Thumbnails thumbnails(storage_.get(), &runner, log_);
  ThumbnailingStorage saving(*storage_, thumbnails);
  // Both workers are held at the gate: every save here still returns.
  constexpr int kSaves = static_cast<int>(Thumbnails::kQueueCapacity) + Thumbnails::kWorkers + 6;
  std::int64_t rev = 0;
  for (int slot = 0; slot < kSaves; ++slot) ASSERT_EQ(saving.append(slot_key(slot), store_payload(kLevel), rev), "");
  EXPECT_GE(test::count_of(log(), "thumbnail queue full"), 6u);
  // The length counts the jobs held by the workers as well as those waiting, which is why it can
  // exceed the capacity.
  EXPECT_EQ(thumbnails.queue_length(), Thumbnails::kQueueCapacity + Thumbnails::kWorkers);

  EXPECT_NE(get("/thumb/slot/0.png", &thumbnails).body.find("drawing"), std::string::npos);
  std::filesystem::remove(dir_ + "/gate");
  thumbnails.wait_idle();
  // The slot saved last found the queue full. It has no picture even after the rest are drawn, and
  // asking for it queues it again.
  const std::string last = "/thumb/slot/" + std::to_string(kSaves - 1) + ".png";
  EXPECT_NE(get(last, &thumbnails).body.find("drawing"), std::string::npos);  // dropped: asked for now
  thumbnails.wait_idle();
  EXPECT_EQ(get(last, &thumbnails).content_type, "image/png");
  EXPECT_EQ(get("/thumb/slot/0.png", &thumbnails).content_type, "image/png");
}

TEST_F(GalleryThumbnails, WithoutARendererEveryLevelGetsThePlaceholderButThoseDrawnStay) {
  save(slot_key(1), store_payload(kLevel));
  save(slot_key(2), store_payload(kLevel));
  bool claimed = false;
  // Puts a finished picture for slot 2 into the database without a renderer: the revision is
  // claimed first, then the picture is kept for it.
  ASSERT_EQ(storage_->claim_picture(slot_key(2), 1, 60000, claimed), "");
  ASSERT_EQ(storage_->keep_picture(slot_key(2), 1, "\x89PNG\r\n\x1a\nkept"), "");
  // A null runner means there is nothing to draw with. Requests must still be accepted and
  // wait_idle must still return.
  Thumbnails none(storage_.get(), nullptr, log_);
  none.request(slot_key(1), 1, store_payload(kLevel));
  none.wait_idle();
  const Page placeholder = get("/thumb/slot/1.png", &none);
  EXPECT_NE(placeholder.body.find("no picture"), std::string::npos);
  EXPECT_EQ(placeholder.body.rfind(R"(<svg xmlns="http://www.w3.org/2000/svg" width="250" height="180")", 0), 0u);
  // Kept pictures come from the storage, so they are served even when nothing can be drawn.
  EXPECT_EQ(get("/thumb/slot/2.png", &none).body, "\x89PNG\r\n\x1a\nkept");

  Runner no_program(dir_ + "/no-such-vexo", dir_ + "/scratch2", RunLimits{}, 2, log_);
  Thumbnails missing_program(storage_.get(), &no_program, log_);
  // Slot 1 is asked for again on the same storage. The start error in the log shows that the
  // earlier request without a runner did not mark the revision as failed, as otherwise no start
  // would be tried.
  missing_program.request(slot_key(1), 1, store_payload(kLevel));
  missing_program.wait_idle();
  EXPECT_NE(get("/thumb/slot/1.png", &missing_program).body.find("no picture"), std::string::npos);
  EXPECT_NE(log().find("failed: the renderer could not start: No such file"), std::string::npos) << log();

  std::ofstream(dir_ + "/a-file") << "";
  // The work folder would lie beneath a regular file, so it cannot be created, whatever rights the
  // test runs with. The failure is reported through problem(), and pictures fall back to the
  // placeholder.
  Runner unusable_runner(fake_renderer(dir_), dir_ + "/a-file/pics", RunLimits{}, 2, log_);
  Thumbnails unusable(storage_.get(), &unusable_runner, log_);
  EXPECT_NE(unusable.problem(), "");
  save(slot_key(3), store_payload(kLevel));
  EXPECT_NE(get("/thumb/slot/3.png", &unusable).body.find("no picture"), std::string::npos);
}

TEST_F(GalleryThumbnails, PictureFilesOfTheFolderAreDroppedAndNothingElse) {
  // The first three names have twenty hex digits, a revision and a known ending, the third with a
  // temporary suffix after it. "0123-r1.png" looks alike but has four digits, so it must stay, as
  // must notes.txt.
  for (const char* name : {"0123456789abcdef0123-r1.png", "0123456789abcdef0123-r12.failed",
                           "0123456789abcdef0123-r2.png.tmp-77", "notes.txt", "0123-r1.png"})
    std::ofstream(dir_ + "/" + name) << "x";
  drop_picture_files(dir_);
  std::vector<std::string> left;
  // The log is the fixture's own open file and not part of what is tested.
  for (const auto& e : std::filesystem::directory_iterator(dir_))
    if (e.path().filename() != "log") left.push_back(e.path().filename());
  // A directory is listed in no particular order, so the names are sorted before they are
  // compared.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"0123-r1.png", "notes.txt"}));
}

}  // namespace
}  // namespace vexo::store
