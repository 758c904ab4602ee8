// The player's settings: the file's text, reading and writing it, and where the choices go.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files.hpp"
#include "platform/log.hpp"
#include "platform/settings.hpp"
#include "support/harness.hpp"
#include "support/recording_audio.hpp"

namespace vexo {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A folder of its own for each test, empty at the start.
fs::path fresh_dir(const std::string& name) {
  const fs::path d = test::scratch_path(name);
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

TEST(SettingsText, ReadsWhatItWritesAndRefusesBrokenText) {
  const SettingsValues v{.volume = 30, .muted = true, .fullscreen = true};
  SettingsValues back;
  std::string error;
  ASSERT_TRUE(parse_settings(settings_text(v), back, error)) << error;
  EXPECT_EQ(back, v);

  struct Case {
    const char* text;
    bool ok;
    SettingsValues want;
  };
  const Case cases[] = {
      {"", true, {}},
      {"# nothing but a comment\r\n\r\n", true, {}},
      {" volume = 0 \r\nmuted=0\r\n", true, {.volume = 0}},
      {"fullscreen=1\nsomething_newer=7\n", true, {.fullscreen = true}},  // unknown keys are skipped
      {"volume=101\n", false, {}},
      {"volume=-1\n", false, {}},
      {"volume=8O\n", false, {}},
      {"muted=yes\n", false, {}},
      {"fullscreen=2\n", false, {}},
      {"volume 50\n", false, {}},
      {"\x89PNG\r\n\x1a\n", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SettingsValues out{.volume = 55};
    EXPECT_EQ(parse_settings(c.text, out, error), c.ok) << error;
    EXPECT_EQ(out, c.ok ? c.want : SettingsValues{.volume = 55});  // a refused text changes nothing
  }
  EXPECT_FALSE(parse_settings(std::string(Settings::kMaxFileBytes + 1, '#'), back, error));
}

TEST(SettingsFile, LivesUnderTheConfigFolderOfTheUser) {
  const char* old_xdg = std::getenv("XDG_CONFIG_HOME");
  const std::string keep = old_xdg ? old_xdg : "";
  ::setenv("XDG_CONFIG_HOME", "/tmp/somewhere", 1);
  EXPECT_EQ(user_settings_path(), "/tmp/somewhere/vexo/settings.txt");
  ::setenv("XDG_CONFIG_HOME", "relative/not/allowed", 1);
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') {
    EXPECT_EQ(user_settings_path(), std::string(home) + "/.config/vexo/settings.txt");
  }
  if (old_xdg)
    ::setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
}

TEST(SettingsFile, AChangeIsWrittenWholeAndReadBackNextTime) {
  const fs::path dir = fresh_dir("settings_rw");
  const fs::path file = dir / "vexo" / "settings.txt";  // the folder does not exist yet
  Log log;
  {
    Settings s;
    s.use_file(file.string(), log);
    EXPECT_EQ(s.values(), SettingsValues{});
    EXPECT_FALSE(fs::exists(file)) << "reading alone writes nothing";
    s.set_volume(40);
    s.toggle_muted();
    s.set_fullscreen(true);
    EXPECT_EQ(slurp(file), settings_text({.volume = 40, .muted = true, .fullscreen = true}));
    // Written beside and renamed over: nothing else is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), {}), 1);
  }
  Settings again;
  again.use_file(file.string(), log);
  EXPECT_EQ(again.values(), (SettingsValues{.volume = 40, .muted = true, .fullscreen = true}));
  EXPECT_TRUE(log.lines().empty());
}

TEST(SettingsFile, ABrokenFileMeansDefaultsAndALogLine) {
  const fs::path file = fresh_dir("settings_broken") / "settings.txt";
  std::ofstream(file) << "volume=loud\nfullscreen=1\n";
  Log log;
  Settings s;
  s.use_file(file.string(), log);
  EXPECT_EQ(s.values(), SettingsValues{});
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("settings file " + file.string() + " ignored (line 1:"), std::string::npos)
      << log.lines()[0];
  EXPECT_EQ(slurp(file), "volume=loud\nfullscreen=1\n") << "left as it was until something changes";
  s.set_volume(20);
  EXPECT_EQ(slurp(file), settings_text({.volume = 20}));
}

TEST(SettingsFile, AFailedWriteIsLoggedOnceAndTheChoiceStillHolds) {
  const fs::path dir = fresh_dir("settings_blocked");
  const fs::path file = dir / "settings.txt";
  fs::create_directories(file);  // a folder where the file should be
  Log log;
  Settings s;
  s.use_file(file.string(), log);
  log.clear();
  s.set_volume(10);
  s.set_volume(20);
  EXPECT_EQ(s.volume(), 20);
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines().front().find("settings not saved"), std::string::npos);
}

TEST(Settings, VolumeAndMuteReachTheSound) {
  RecordingAudio audio;
  Settings s;  // in memory: no file is touched
  s.set_audio(&audio);
  EXPECT_DOUBLE_EQ(audio.volume(), 0.8);
  s.set_volume(30);
  EXPECT_DOUBLE_EQ(audio.volume(), 0.3);
  s.toggle_muted();
  EXPECT_DOUBLE_EQ(audio.volume(), 0);
  EXPECT_EQ(s.volume(), 30);  // muting keeps the level for later
  s.toggle_muted();
  EXPECT_DOUBLE_EQ(audio.volume(), 0.3);
  s.set_muted(true);
  s.step_volume(1);  // up from silence: one step, and the sound is on again
  EXPECT_FALSE(s.muted());
  EXPECT_DOUBLE_EQ(audio.volume(), 0.1);
  s.set_volume(250);
  EXPECT_EQ(s.volume(), 100);
  EXPECT_TRUE(s.path().empty());
}

TEST(Settings, FullscreenGoesToTheWindowHook) {
  Settings s;
  std::vector<bool> seen;
  s.set_fullscreen_hook([&](bool on) { seen.push_back(on); });
  s.toggle_fullscreen();
  s.toggle_fullscreen();
  EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));  // the hook hears the start value too
}

}  // namespace
}  // namespace vexo
