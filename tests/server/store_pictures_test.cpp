// The store's pictures as a host meets them: the game drawing an uploaded level in its sandbox,
// a store killed while it draws, levels built to exhaust the sandbox's limits.
#include <httplib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "protocol/codec.hpp"
#include "protocol/store_protocol.hpp"
#include "request.hpp"
#include "store_process.hpp"
#include "support/harness.hpp"

namespace vexo::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kSecret = "test-secret-4711";
constexpr const char* kForm = "application/x-www-form-urlencoded";

// Saves the text, deflated when it is large, as a client may send it.
int save(int port, int slot, const std::string& text) {
  httplib::Client c("127.0.0.1", port);
  const std::string payload =
      text.size() < 100000 ? vexo::store_payload(text) : base64_encode(zlib_deflate(text), true, false);
  auto r = c.Post((std::string(store::kSlotPath) + "?fileno=" + std::to_string(slot) +
                   "&check=" + vexo::store_signature(payload, kSecret))
                      .c_str(),
                  "&dat=" + payload, kForm);
  return r ? r->status : -1;
}

// The content type of a picture, polled until it is no longer "drawing…" or `within` passes.
std::string picture_type(int port, const std::string& path, std::chrono::seconds within, std::string* body = nullptr) {
  httplib::Client c("127.0.0.1", port);
  const auto give_up = Clock::now() + within;
  for (;;) {
    auto r = c.Get(path);
    if (!r) return "no answer";
    const bool drawing = r->body.find("drawing") != std::string::npos;
    if (!drawing || Clock::now() > give_up) {
      if (body) *body = r->body;
      return drawing ? "drawing" : r->get_header_value("Content-Type");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// Whether a process is gone (or a zombie nobody reaped yet, which runs no more).
bool gone(int pid) {
  if (::kill(pid, 0) != 0) return errno == ESRCH;
  std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  return close != std::string::npos && stat.size() > close + 2 && stat[close + 2] == 'Z';
}

std::string level_of_bricks(int count, int scale) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += "S2TXT_object_type=WRAP_Vexo_Solid_square\r\nx=" + std::to_string(i % 1000) + "\r\ny=" +
            std::to_string(i * 13 % 720) + "\r\nia=0\r\nal=1\r\nib=16777215\r\nxs=" + std::to_string(scale) +
            "\r\nys=" + std::to_string(scale) + "\r\nmid=" + std::to_string(i + 1) + "\r\n";
  return text;
}

TEST(StorePictures, AStoreKilledWhileDrawingTakesItsGameAlongAndAnotherTakesItsClaimOver) {
  const std::string dir = scratch_path("pictures-killed");
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string db = dir + "/store.sqlite", folder = dir + "/thumbnails";
  // A game that hangs while drawing, noting its process number where the test can see it.
  const std::string hanging = dir + "/hanging-vexo", drawing = dir + "/drawing-vexo";
  std::ofstream(hanging) << "#!/bin/sh\necho $$ > '" << dir << "/pid'\nexec sleep 60\n";
  std::ofstream(drawing) << "#!/bin/sh\nprintf '\\211PNG\\r\\n\\032\\ntaken over' > \"$8\"\n";
  ::chmod(hanging.c_str(), 0755);
  ::chmod(drawing.c_str(), 0755);
  // One CPU second: a drawing lasts at most 2 s, its claim 12 s.
  const std::vector<std::string> common{"--db", db, "--secret", kSecret, "--thumbnails", folder, "--render-cpu", "1"};

  StoreProcess first;
  std::vector<std::string> args = common;
  args.insert(args.end(), {"--render-with", hanging});
  ASSERT_TRUE(first.start(args)) << first.log();
  ASSERT_EQ(save(first.port(), 1, "S2TXT_object_type=12\r\nx=1\r\ny=2\r\n"), 200);
  for (int tries = 0; tries < 100 && read_file(dir + "/pid").empty(); ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const std::string pid_text = read_file(dir + "/pid");
  ASSERT_NE(pid_text, "");
  const int game = std::stoi(pid_text);
  std::string run_folder;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().rfind("run-", 0) == 0) run_folder = e.path();
  ASSERT_NE(run_folder, "");

  const auto killed_at = Clock::now();
  first.stop(SIGKILL);
  bool game_gone = false;
  while (!game_gone && Clock::now() - killed_at < std::chrono::seconds(1)) {
    game_gone = gone(game);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(game_gone) << "the game outlived its store";

  // The next store sweeps the dead store's folder, sees the claim standing, and takes it over
  // once its lease ran out.
  StoreProcess second;
  args = common;
  args.insert(args.end(), {"--render-with", drawing});
  ASSERT_TRUE(second.start(args)) << second.log();
  EXPECT_FALSE(fs::exists(run_folder));
  EXPECT_EQ(picture_type(second.port(), "/thumb/slot/1.png", std::chrono::seconds(0)), "drawing");
  std::string body;
  EXPECT_EQ(picture_type(second.port(), "/thumb/slot/1.png", std::chrono::seconds(20), &body), "image/png");
  EXPECT_EQ(body, "\x89PNG\r\n\x1a\ntaken over");
  EXPECT_GE(Clock::now() - killed_at, std::chrono::seconds(9));  // not before the claim ran out
  EXPECT_EQ(second.stop(SIGTERM, 10), 0);
}

TEST(StorePictures, ALevelBuiltToEatTimeOrMemoryGetsThePlaceholderAndALogLine) {
  struct Case {
    const char* name;
    std::string level;
    std::vector<std::string> limits;
    std::vector<std::string> logged;  // any of these: on a busy machine the wall clock can run out first
    bool normal_drawn;  // the limits leave room for a normal level
  };
  std::vector<Case> cases{
      // Three thousand small bricks in a heap: the game works on them for over 40 s.
      // No memory limit here: the heap's memory grows with the frames it gets, so under load it could
      // reach a memory limit before the CPU limit.
      {"time", level_of_bricks(3000, 5), {"--render-cpu", "4", "--render-memory", "0"},
       {"the renderer used up its 4 s of CPU time", "the renderer took longer than 8 s"}, true},
  };
#if !defined(__SANITIZE_ADDRESS__)
  // Ten thousand hints of 1,400 characters: a save of a few kilobytes, sixteen megabytes of text
  // the game reads whole before it cuts the texts. (First_Click needs 80 to 100 MiB: too close
  // to draw it within the same limit on a busy machine.)
  std::string hints;
  for (int i = 0; i < 10000; ++i)
    hints += "S2TXT_object_type=WRAP_Vexo_Hint\r\nx=100\r\ny=100\r\nmid=" + std::to_string(i + 1) + "\r\ntxt=" +
             std::string(1400, 'w') + "\r\nf_size=20\r\n";
  cases.push_back({"memory", hints, {"--render-cpu", "20", "--render-memory", "120"},
                   {"the renderer ran out of its 120 MiB of memory"}, false});
#endif
  const std::string normal = read_file(std::string(VEXO_SOURCE_ASSETS) + "/levels/First_Click.txt");
  for (const Case& c : cases) {
    StoreProcess store;
    std::vector<std::string> args{"--db", scratch_path(std::string("pictures-limit-") + c.name + ".sqlite"),
                                  "--secret", kSecret, "--render-with", VEXO_BINARY};
    fs::remove(args[1]);
    args.insert(args.end(), c.limits.begin(), c.limits.end());
    ASSERT_TRUE(store.start(args)) << store.log();
    ASSERT_EQ(save(store.port(), 1, c.level), 200);
    if (c.normal_drawn) {
      ASSERT_EQ(save(store.port(), 2, normal), 200);  // drawn within the same limits
    }
    std::string body;
    EXPECT_EQ(picture_type(store.port(), "/thumb/slot/1.png", std::chrono::seconds(60), &body), "image/svg+xml")
        << c.name;
    EXPECT_NE(body.find("no picture"), std::string::npos) << c.name;
    if (c.normal_drawn) {
      EXPECT_EQ(picture_type(store.port(), "/thumb/slot/2.png", std::chrono::seconds(60)), "image/png") << c.name;
    }
    const std::string log = store.log();
    const bool logged = std::any_of(c.logged.begin(), c.logged.end(), [&](const std::string& reason) {
      return log.find("thumbnail of slot 1 rev 1 failed: " + reason) != std::string::npos;
    });
    EXPECT_TRUE(logged) << c.name << "\n" << log;
    EXPECT_EQ(store.stop(SIGTERM, 10), 0);
  }
}

}  // namespace
}  // namespace vexo::test
