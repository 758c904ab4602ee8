// The gallery's pages and the thumbnail queue, without sockets; the renderer is a small script
// that stands in for the game.
#include "gallery.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/codec.hpp"
#include "sqlite_storage.hpp"
#include "support/harness.hpp"
#include "server/store_process.hpp"
#include "thumbnails.hpp"

namespace vexo::store {
namespace {

const std::string kLevel = "S2TXT_object_type=12\r\nx=100\r\ny=200\r\n";

class Gallery : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    storage_ = SqliteStorage::open(test::scratch_path(name + ".sqlite"), error);
    ASSERT_TRUE(storage_) << error;
  }
  std::int64_t save(const LevelKey& key, const std::string& payload) {
    std::int64_t rev = 0;
    EXPECT_EQ(storage_->append(key, payload, rev), "");
    return rev;
  }
  Page get(const std::string& target, Thumbnails* thumbnails = nullptr) {
    auto page = gallery_page(target, *storage_, thumbnails);
    EXPECT_TRUE(page) << target;
    return page.value_or(Page{});
  }
  std::unique_ptr<SqliteStorage> storage_;
};

TEST_F(Gallery, ListsEverySlotAndTheNamedLevels) {
  save(slot_key(3), store_payload(kLevel));
  save(slot_key(3), store_payload(kLevel));
  save(slot_key(255), store_payload(kLevel));
  save(LevelKey{Shelf::named, "00.txt"}, store_payload(kLevel));

  const Page index = get("/");
  EXPECT_EQ(index.status, 200);
  EXPECT_EQ(index.content_type, "text/html; charset=utf-8");
  EXPECT_NE(index.body.find("2 of 256 slots saved &middot; 1 named level"), std::string::npos);
  EXPECT_EQ(test::count_of(index.body, "class=\"slot empty\""), 254u);
  EXPECT_EQ(test::count_of(index.body, "class=\"slot saved\""), 3u);
  EXPECT_NE(index.body.find("<a href=\"/slot/3\"><img src=\"/thumb/slot/3.png?rev=2\""), std::string::npos);
  EXPECT_NE(index.body.find("<br>2 revisions</span>"), std::string::npos);
  EXPECT_NE(index.body.find("<br>1 revision</span>"), std::string::npos);
  EXPECT_NE(index.body.find("href=\"/level/00.txt\""), std::string::npos);
  EXPECT_LT(index.body.find("id=\"slot-3\""), index.body.find("id=\"slot-255\""));
  const Page style = get("/style.css");
  EXPECT_EQ(style.content_type, "text/css; charset=utf-8");
  EXPECT_NE(style.body.find("aspect-ratio:1000/720;"), std::string::npos);  // the shape of the play room

  // Paths of the game's protocol and the unknown are not the gallery's.
  EXPECT_FALSE(gallery_page("/change/dorvan/dat.php?fileno=1&check=load", *storage_, nullptr));
  EXPECT_FALSE(gallery_page("/favicon.ico", *storage_, nullptr));
  for (const char* bad : {"/slot/", "/slot/256", "/slot/007", "/slot/-1", "/slot/3/", "/slot/3.TXT", "/level/..",
                          "/level/a%2Fb", "/level/x<y", "/thumb/slot/3", "/thumb/slot/300.png", "/slotx"}) {
    const auto page = gallery_page(bad, *storage_, nullptr);
    if (std::string_view(bad) == "/slotx") {
      EXPECT_FALSE(page);
      continue;
    }
    ASSERT_TRUE(page) << bad;
    EXPECT_EQ(page->status, 404) << bad;
    EXPECT_EQ(page->body.find("<y"), std::string::npos);
  }
}

TEST_F(Gallery, ShowsALevelsRevisionsAndServesItsText) {
  const std::string compressed = store_payload(zlib_deflate(kLevel + "<script>alert(1)</script>\r\n"));
  save(slot_key(9), store_payload("S2TXT_object_type=1\r\n"));
  save(slot_key(9), compressed);
  std::int64_t made = 0;
  ASSERT_EQ(storage_->restore(slot_key(9), 1, made), "");

  Page page = get("/slot/9");
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("<title>Slot 9</title>"), std::string::npos);
  EXPECT_NE(page.body.find("3 revisions, last saved "), std::string::npos);
  EXPECT_NE(page.body.find("href=\"/slot/9.txt\">Download the level text</a>"), std::string::npos);
  EXPECT_NE(page.body.find("<tr><td>3</td>"), std::string::npos);
  EXPECT_NE(page.body.find("restored from revision 1"), std::string::npos);
  EXPECT_LT(page.body.find("<tr><td>3</td>"), page.body.find("<tr><td>1</td>"));  // newest first

  // The text is the latest revision's, decoded and inflated, and never taken for a page.
  ASSERT_EQ(storage_->restore(slot_key(9), 2, made), "");
  Page text = get("/slot/9.txt");
  EXPECT_EQ(text.status, 200);
  EXPECT_EQ(text.content_type, "text/plain; charset=utf-8");
  EXPECT_EQ(text.body, kLevel + "<script>alert(1)</script>\r\n");
  ASSERT_EQ(text.headers.size(), 1u);
  EXPECT_EQ(text.headers[0].second, "inline; filename=\"slot-009.txt\"");

  save(LevelKey{Shelf::named, "00.txt"}, store_payload(kLevel));
  EXPECT_EQ(get("/level/00.txt/text").body, kLevel);
  EXPECT_NE(get("/level/00.txt").body.find("href=\"/level/00.txt/text\""), std::string::npos);

  // Never saved: a page that says so, no text.
  EXPECT_NE(get("/slot/10").body.find("Never saved."), std::string::npos);
  EXPECT_EQ(get("/slot/10.txt").status, 404);
  EXPECT_EQ(get("/thumb/slot/10.png").status, 404);
}

TEST(GalleryEscape, WritesMarkupCharactersAsEntities) {
  EXPECT_EQ(html_escape("a<b>&\"c\"'d'"), "a&lt;b&gt;&amp;&quot;c&quot;&#39;d&#39;");
  EXPECT_EQ(html_escape("plain 00.txt"), "plain 00.txt");
}

// A stand-in for `vexo level play FILE --frames N --screenshot PNG`: notes its arguments and
// environment, fails for a level that says FAIL, waits while the gate file exists.
std::string fake_renderer(const std::string& dir) {
  const std::string path = dir + "/fake-vexo";
  std::ofstream(path) << "#!/bin/sh\n"
                         "echo \"$@ video=$SDL_VIDEODRIVER\" >> '" << dir << "/calls'\n"
                         "while [ -e '" << dir << "/gate' ]; do sleep 0.02; done\n"
                         "grep -q FAIL \"$3\" && exit 3\n"
                         "printf '\\211PNG\\r\\n\\032\\nfake' > \"$7\"\n";
  ::chmod(path.c_str(), 0755);
  return path;
}

class GalleryThumbnails : public Gallery {
 protected:
  void SetUp() override {
    Gallery::SetUp();
    dir_ = test::scratch_path(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-pics");
    std::filesystem::create_directories(dir_);
    log_path_ = dir_ + "/log";
    log_ = std::fopen(log_path_.c_str(), "w");
    ASSERT_TRUE(log_);
  }
  void TearDown() override {
    if (log_) std::fclose(log_);
  }
  std::string dir_, log_path_;
  std::FILE* log_ = nullptr;
};

TEST_F(GalleryThumbnails, DrawsSavesInTheBackgroundAndShowsPlaceholdersForFailures) {
  Thumbnails thumbnails(dir_ + "/pics", fake_renderer(dir_), log_);
  ASSERT_EQ(thumbnails.problem(), "");
  ThumbnailingStorage saving(*storage_, thumbnails);
  std::int64_t rev = 0;
  ASSERT_EQ(saving.append(slot_key(12), store_payload(kLevel), rev), "");
  ASSERT_EQ(saving.append(slot_key(13), store_payload("S2TXT_object_type=1\r\nFAIL=1\r\n"), rev), "");
  ASSERT_EQ(saving.append(slot_key(14), "not*base64", rev), "");
  thumbnails.wait_idle();

  Page good = get("/thumb/slot/12.png", &thumbnails);
  EXPECT_EQ(good.content_type, "image/png");
  EXPECT_EQ(good.body, std::string("\x89PNG\r\n\x1a\nfake"));
  for (const char* failed : {"/thumb/slot/13.png", "/thumb/slot/14.png"}) {
    Page p = get(failed, &thumbnails);
    EXPECT_EQ(p.status, 200);
    EXPECT_EQ(p.content_type, "image/svg+xml");
    EXPECT_NE(p.body.find("no picture"), std::string::npos);
  }
  std::fflush(log_);
  const std::string log = test::read_file(log_path_);
  EXPECT_NE(log.find("thumbnail of slot 13 rev 1 failed: the renderer exited with status 3"), std::string::npos) << log;
  EXPECT_NE(log.find("thumbnail of slot 14 rev 1 failed: not level text"), std::string::npos) << log;

  // The game got an argument vector naming the store's own work files, and no display.
  const std::string calls = test::read_file(dir_ + "/calls");
  EXPECT_EQ(test::count_of(calls, "\n"), 2u) << calls;  // the payload that is no level text never reaches it
  EXPECT_NE(calls.find("level play " + dir_ + "/pics/work-"), std::string::npos) << calls;
  EXPECT_NE(calls.find("/slot-012.txt --frames 40 --screenshot "), std::string::npos) << calls;
  EXPECT_NE(calls.find("/picture.png video=offscreen"), std::string::npos) << calls;

  // A newer revision's picture replaces the older one's; no work files stay behind.
  ASSERT_EQ(saving.append(slot_key(12), store_payload(kLevel), rev), "");
  thumbnails.wait_idle();
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir_ + "/pics")) files.push_back(e.path().filename());
  std::sort(files.begin(), files.end());
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(std::count_if(files.begin(), files.end(), [](const std::string& f) { return f.find("-r2.png") != std::string::npos; }), 1);
  EXPECT_EQ(std::count_if(files.begin(), files.end(), [](const std::string& f) { return f.find(".failed") != std::string::npos; }), 2);
}

TEST_F(GalleryThumbnails, SavesNeverWaitForDrawingAndDroppedOnesAreDrawnWhenShown) {
  std::ofstream(dir_ + "/gate") << "";
  Thumbnails thumbnails(dir_ + "/pics", fake_renderer(dir_), log_);
  ThumbnailingStorage saving(*storage_, thumbnails);
  // Both workers are held at the gate: every save here still returns.
  constexpr int kSaves = static_cast<int>(Thumbnails::kQueueCapacity) + Thumbnails::kWorkers + 6;
  std::int64_t rev = 0;
  for (int slot = 0; slot < kSaves; ++slot) ASSERT_EQ(saving.append(slot_key(slot), store_payload(kLevel), rev), "");
  std::fflush(log_);
  EXPECT_GE(test::count_of(test::read_file(log_path_), "thumbnail queue full"), 6u);

  EXPECT_NE(get("/thumb/slot/0.png", &thumbnails).body.find("drawing"), std::string::npos);
  std::filesystem::remove(dir_ + "/gate");
  thumbnails.wait_idle();
  const std::string last = "/thumb/slot/" + std::to_string(kSaves - 1) + ".png";
  EXPECT_NE(get(last, &thumbnails).body.find("drawing"), std::string::npos);  // dropped: asked for now
  thumbnails.wait_idle();
  EXPECT_EQ(get(last, &thumbnails).content_type, "image/png");
  EXPECT_EQ(get("/thumb/slot/0.png", &thumbnails).content_type, "image/png");
}

TEST_F(GalleryThumbnails, WithoutARendererEveryLevelGetsThePlaceholder) {
  Thumbnails none(dir_ + "/pics", "", log_);
  save(slot_key(1), store_payload(kLevel));
  none.request(slot_key(1), 1, store_payload(kLevel));
  none.wait_idle();
  const Page placeholder = get("/thumb/slot/1.png", &none);
  EXPECT_NE(placeholder.body.find("no picture"), std::string::npos);
  EXPECT_EQ(placeholder.body.rfind(R"(<svg xmlns="http://www.w3.org/2000/svg" width="250" height="180")", 0), 0u);

  Thumbnails missing_program(dir_ + "/pics2", dir_ + "/no-such-vexo", log_);
  missing_program.request(slot_key(1), 1, store_payload(kLevel));
  missing_program.wait_idle();
  EXPECT_NE(get("/thumb/slot/1.png", &missing_program).body.find("no picture"), std::string::npos);
  std::fflush(log_);
  EXPECT_NE(test::read_file(log_path_).find("failed: cannot run "), std::string::npos);

  std::ofstream(dir_ + "/a-file") << "";
  Thumbnails unusable(dir_ + "/a-file/pics", fake_renderer(dir_), log_);
  EXPECT_NE(unusable.problem(), "");
  EXPECT_NE(get("/thumb/slot/1.png", &unusable).body.find("no picture"), std::string::npos);
}

}  // namespace
}  // namespace vexo::store
