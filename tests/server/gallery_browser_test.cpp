// The gallery in a real browser: headless Chromium loads it from a store on loopback with a few
// saved slots, and the test reads the page it built and looks at its screenshot.
#include <SDL_image.h>
#include <httplib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "protocol/codec.hpp"
#include "protocol/store_protocol.hpp"
#include "request.hpp"
#include "store_process.hpp"
#include "support/harness.hpp"

namespace vexo::test {
namespace {

// Both sides need this one value: the store is started with it, and `save` signs each payload with
// it, so a save is answered with 200.
const std::string kSecret = "browser-secret";

// Takes the first of the two paths this process may execute. An empty result means neither is
// there, and the caller turns that into a skip rather than a failure.
std::string find_chromium() {
  for (const char* path : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
    if (::access(path, X_OK) == 0) return path;
  return "";
}

TEST(GalleryBrowser, ChromiumShowsTheSavedSlotsWithTheirPictures) {
  const std::string chromium = find_chromium();
  if (chromium.empty()) GTEST_SKIP() << "browser test skipped: chromium is not installed (Debian package chromium)";

  // Declared before the client, because the port the client and the browser use is known only once
  // the store has started.
  StoreProcess store;
  ASSERT_TRUE(store.start({"--db", scratch_path("browser.sqlite"), "--secret", kSecret, "--render-with", VEXO_BINARY,
                           "--thumbnails", scratch_path("browser-pictures")}))
      << store.log();
  httplib::Client c("127.0.0.1", store.port());
  // The signature is made over the encoded payload `p`, not over the level text, so both must come
  // from the same string. An ASSERT in here leaves just the lambda: the test is marked failed, but
  // the lines after the call still run.
  const auto save = [&](const std::string& path, const std::string& fileno, const std::string& text) {
    const std::string p = store_payload(text);
    auto r = c.Post((path + "?fileno=" + fileno + "&check=" + store_signature(p, kSecret)).c_str(), "&dat=" + p,
                    "application/x-www-form-urlencoded");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200);
  };
  const std::string levels = std::string(VEXO_SOURCE_ASSETS) + "/levels/";
  const std::string first = read_file(levels + "First_Click.txt"), every = read_file(levels + "Every_Placeholder.txt");
  ASSERT_NE(first, "");
  ASSERT_NE(every, "");
  const std::string slot(store::kSlotPath), named(store::kNamedPath);
  // Five saves make four cards: slots 0, 5 and 42, and the named 00.txt. Slot 5 is saved twice to
  // get a second revision, and slot 42 holds markup that is no level, so no picture of it is
  // waited for below.
  save(slot, "0", first);
  save(slot, "5", first);
  save(slot, "5", every);
  save(slot, "42", "<b>not a level</b>");
  save(named, "00.txt", first);

  // The pictures are drawn in the background; the page is taken once they are there.
  for (const char* thumb : {"/thumb/slot/0.png", "/thumb/slot/5.png", "/thumb/level/00.txt.png"}) {
    // Until a picture is drawn the store answers with something other than a PNG, so the content
    // type is what tells. 600 tries, 100 ms apart, allow about a minute for each picture.
    bool ready = false;
    for (int tries = 0; tries < 600 && !ready; ++tries) {
      auto r = c.Get(thumb);
      ASSERT_TRUE(r);
      ready = r->get_header_value("Content-Type") == "image/png";
      if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(ready) << thumb << "\n" << store.log();
  }

  const std::string profile = scratch_path("chromium-profile");
  std::filesystem::create_directories(profile);
  std::vector<std::string> base{chromium,
                                "--headless",
                                "--disable-gpu",
                                "--disable-quic",
                                "--no-first-run",
                                "--disable-background-networking",
                                "--disable-component-update",
                                "--disable-sync",
                                "--user-data-dir=" + profile,
                                "--window-size=1280,900",
                                "--hide-scrollbars"};
  // Chromium's sandbox cannot start as root.
  if (::geteuid() == 0) base.push_back("--no-sandbox");
  // Home, settings and cache all point into the scratch profile, so a run neither reads nor
  // changes those of the user who starts it.
  const std::vector<std::string> env{"HOME=" + profile, "XDG_CONFIG_HOME=" + profile, "XDG_CACHE_HOME=" + profile};
  const std::string url = "http://127.0.0.1:" + std::to_string(store.port()) + "/";

  std::vector<std::string> dump = base;
  // --dump-dom prints the page as the browser holds it after parsing. Entities have become
  // characters by then, which is why the text below has a plain "·" where the served HTML has
  // &middot;.
  dump.insert(dump.end(), {"--dump-dom", url});
  const CommandRun dom = run_program(dump, env, 120);
  ASSERT_EQ(dom.status, 0) << dom.err;
  EXPECT_NE(dom.out.find("<title>Vexo level store</title>"), std::string::npos) << dom.out.substr(0, 2000);
  EXPECT_NE(dom.out.find("3 of 256 slots saved · 1 named level"), std::string::npos) << dom.out.substr(0, 2000);
  // Three slots and one named level; slot 5's two revisions share a card. The empty ones are 256 -
  // 3 = 253.
  EXPECT_EQ(count_of(dom.out, "class=\"slot saved\""), 4u);
  EXPECT_NE(dom.out.find("Show empty slots (253)"), std::string::npos);
  EXPECT_NE(dom.out.find("<img src=\"/thumb/slot/5.png?rev=2\""), std::string::npos);
  EXPECT_NE(dom.out.find("2 revisions"), std::string::npos);
  EXPECT_NE(dom.out.find("<span class=\"number\">00.txt</span>"), std::string::npos);
  // Slot 42's text would appear as a real element here if it reached the page unescaped.
  EXPECT_EQ(dom.out.find("<b>not a level"), std::string::npos);

  const std::string shot = scratch_path("gallery.png");
  std::vector<std::string> screenshot = base;
  screenshot.insert(screenshot.end(), {"--screenshot=" + shot, url});
  const CommandRun taken = run_program(screenshot, env, 120);
  ASSERT_EQ(taken.status, 0) << taken.err;
  // Kept beside the build for a person to look at.
  std::error_code ec;
  // With `ec` given, a failed copy throws nothing and does not fail the test; the checks below
  // read the scratch file itself.
  std::filesystem::copy_file(shot, std::string(VEXO_TEST_OUTPUT) + "/gallery-screenshot.png",
                             std::filesystem::copy_options::overwrite_existing, ec);

  SDL_Surface* loaded = IMG_Load(shot.c_str());
  ASSERT_TRUE(loaded) << IMG_GetError();
  // RGBA32 puts red, green, blue and alpha in that byte order on any machine, which the indexing
  // by 4 * x below relies on.
  SDL_Surface* image = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->w, 1280);
  EXPECT_EQ(image->h, 900);
  // The page is dark; the game's pictures of the level (a light grid behind the bodies) are
  // what is light on it. Two of them are in view, each some 180 by 135 pixels.
  long light = 0;
  for (int y = 0; y < image->h; ++y) {
    // Rows are stepped by pitch, in bytes, since a surface may pad its rows beyond 4 * w.
    const auto* row = static_cast<const Uint8*>(image->pixels) + y * image->pitch;
    for (int x = 0; x < image->w; ++x)
      if (row[4 * x] > 150 && row[4 * x + 1] > 150 && row[4 * x + 2] > 150) ++light;
  }
  SDL_FreeSurface(image);
  // Two pictures of 180 by 135 are 48600 pixels. Asking for more than 30000 leaves room for dark
  // bodies drawn over the light grid, and is more than one picture's 24300 could give.
  EXPECT_GT(light, 2 * 15000) << "the level pictures did not show in the browser: " << shot;
}

}  // namespace
}  // namespace vexo::test
