// The player's settings: the file's text, reading and writing it, and where the choices go.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>

#include "platform/files.hpp"
#include "platform/log.hpp"
#include "platform/settings.hpp"
#include "support/harness.hpp"
#include "support/recording_audio.hpp"

namespace vexo {
namespace {

namespace fs = std::filesystem;

// Reads raw bytes, so line ends are compared exactly. A file that cannot be opened gives an empty
// string, so matching a non-empty text also proves that the file is there.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A folder of its own for each test, empty at the start.
fs::path fresh_dir(const std::string& name) {
  const fs::path d = test::scratch_path(name);
  // Leftovers would change results: an old .bad copy is never replaced, and mkfifo fails on a path
  // that is already taken, as it would be in the second pass of the blocked-write test.
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

TEST(SettingsText, ReadsWhatItWritesAndSkipsOnlyDamagedLines) {
  // Volume, mute and fullscreen all differ from their defaults (80, off, off), so losing one of
  // them on the way through the text would show.
  const SettingsValues v{.volume = 30, .muted = true, .fullscreen = true, .rest_when_idle = true};
  SettingsValues back;
  std::string error;
  ASSERT_TRUE(parse_settings(settings_text(v), back, error)) << error;
  EXPECT_EQ(back, v);

  struct Case {
    const char* text;
    const char* skipped;  // "" for a sound text
    SettingsValues want;
  };
  // Line numbers start at 1 and count good lines too. A value must be a number to its last
  // character: "8O" ends in a letter. The PNG bytes hold two line ends, hence two reports.
  const Case cases[] = {
      {"", "", {}},
      {"# nothing but a comment\r\n\r\n", "", {}},
      {" volume = 0 \r\nmuted=0\r\n", "", {.volume = 0}},
      {"fullscreen=1\nsomething_newer=7\n", "", {.fullscreen = true}},  // unknown keys are skipped
      {"rest_when_idle=1\n", "", {.rest_when_idle = true}},
      {"volume=101\nmuted=1\n", "line 1 (volume is not a whole number from 0 to 100)", {.muted = true}},
      {"volume=-1\n", "line 1 (volume is not a whole number from 0 to 100)", {}},
      {"fullscreen=1\nvolume=8O\n", "line 2 (volume is not a whole number from 0 to 100)", {.fullscreen = true}},
      {"volume=30\nmuted=yes\nfullscreen=2\n", "line 2 (a flag is 0 or 1), line 3 (a flag is 0 or 1)", {.volume = 30}},
      {"volume 50\nvolume=50\n", "line 1 (not key=value)", {.volume = 50}},
      {"volume=20\nfullscr", "line 2 (not key=value)", {.volume = 20}},  // cut off
      {"\x89PNG\r\n\x1a\n", "line 1 (not key=value), line 2 (not key=value)", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts at 55, which is not the default, to prove that parsing resets what the text does not
    // set: "volume=-1" must end at 80, not stay at 55.
    SettingsValues out{.volume = 55};
    EXPECT_EQ(parse_settings(c.text, out, error), c.skipped[0] == 0);
    // The cases share one error string, so each damaged text must replace the previous message,
    // not add to it.
    EXPECT_EQ(error, c.skipped);
    EXPECT_EQ(out, c.want);
  }
  // Beyond the cap only the lines within it count.
  EXPECT_FALSE(parse_settings("volume=10\n" + std::string(Settings::kMaxFileBytes, '#'), back, error));
  // The first line takes 10 bytes, so the text runs 10 bytes over the cap. The cut falls inside a
  // comment line, which gives no report of its own.
  EXPECT_EQ(back.volume, 10);
  EXPECT_EQ(error, "everything after the first 65536 bytes");
}

TEST(SettingsFile, LivesUnderTheConfigFolderOfTheUser) {
  const char* old_xdg = std::getenv("XDG_CONFIG_HOME");
  // Copied because setenv may invalidate the pointer from getenv. After that the pointer only
  // tells an unset variable from an empty one.
  const std::string keep = old_xdg ? old_xdg : "";
  ::setenv("XDG_CONFIG_HOME", "/tmp/somewhere", 1);
  EXPECT_EQ(user_settings_path(), "/tmp/somewhere/vexo/settings.txt");
  ::setenv("XDG_CONFIG_HOME", "relative/not/allowed", 1);
  const char* home = std::getenv("HOME");
  // A relative XDG_CONFIG_HOME is passed over in favour of .config under HOME. The expected path
  // is built from HOME, so this is checked only when HOME is absolute.
  if (home && home[0] == '/') {
    EXPECT_EQ(user_settings_path(), std::string(home) + "/.config/vexo/settings.txt");
  }
  // The environment belongs to the whole process, so later tests would see the changed value.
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
    // The object is still alive here, so the setters themselves must have written the file, not
    // the destructor.
    EXPECT_EQ(slurp(file), settings_text({.volume = 40, .muted = true, .fullscreen = true}));
    // Written beside and renamed over: nothing else is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), {}), 1);
  }
  Settings again;
  again.use_file(file.string(), log);
  EXPECT_EQ(again.values(), (SettingsValues{.volume = 40, .muted = true, .fullscreen = true}));
  // The log covers both objects: neither a missing file nor a sound one is worth a message.
  EXPECT_TRUE(log.lines().empty());
}

TEST(SettingsFile, ADamagedFileKeepsItsGoodLinesAndACopyBeside) {
  const fs::path file = fresh_dir("settings_broken") / "settings.txt";
  const fs::path bad = file.string() + ".bad";
  const std::string damaged = "volume=loud\nfullscreen=1\n";
  // The temporary stream closes at the end of this statement, so the text is on disk before
  // use_file reads it.
  std::ofstream(file) << damaged;
  Log log;
  Settings s;
  s.use_file(file.string(), log);
  EXPECT_EQ(s.values(), SettingsValues{.fullscreen = true});
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0], "settings file " + file.string() +
                                " is damaged: skipped line 1 (volume is not a whole number from 0 to 100); the damaged "
                                "file is kept as " + bad.string());
  EXPECT_EQ(slurp(file), damaged) << "left as it was until something changes";
  EXPECT_EQ(slurp(bad), damaged);
  s.set_volume(20);
  // The first change rewrites the whole file from the values in memory, so the damaged line now
  // survives only in the .bad copy.
  EXPECT_EQ(slurp(file), settings_text({.volume = 20, .fullscreen = true}));
  // Damaged again later: the first damaged copy is the one kept.
  std::ofstream(file) << "muted=maybe\n";
  log.clear();
  Settings again;
  again.use_file(file.string(), log);
  EXPECT_EQ(slurp(bad), damaged);
  // No "kept as" part this time, because no new copy was made.
  EXPECT_EQ(log.lines(), std::deque<std::string>{"settings file " + file.string() +
                                                 " is damaged: skipped line 1 (a flag is 0 or 1)"});
}

TEST(SettingsFile, AFailedWriteIsLoggedOnceAndTheChoiceStillHolds) {
  // A folder or a FIFO where the file should be: neither is read (a FIFO would block) nor written.
  for (const bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "fifo" : "folder");
    const fs::path dir = fresh_dir("settings_blocked");
    const fs::path file = dir / "settings.txt";
    if (fifo)
      ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    else
      fs::create_directories(file);
    Log log;
    Settings s;
    s.use_file(file.string(), log);
    // Loading passes over something that is not a regular file without a word; the first attempt
    // to save reports it.
    EXPECT_TRUE(log.lines().empty());
    s.set_volume(10);
    // This write fails as well but must not add a second log line.
    s.set_volume(20);
    EXPECT_EQ(s.volume(), 20);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines().front(), "settings not saved: cannot write " + file.string() + ": not a regular file");
    EXPECT_FALSE(fs::exists(file.string() + ".bad"));
  }
}

TEST(Settings, VolumeAndMuteReachTheSound) {
  RecordingAudio audio;
  Settings s;  // in memory: no file is touched
  s.set_audio(&audio);
  // Connecting the audio passes on the current level at once: the default 80 becomes 0.8.
  EXPECT_DOUBLE_EQ(audio.volume(), 0.8);
  s.set_volume(30);
  EXPECT_DOUBLE_EQ(audio.volume(), 0.3);
  s.toggle_muted();
  EXPECT_DOUBLE_EQ(audio.volume(), 0);
  EXPECT_EQ(s.volume(), 30);  // muting keeps the level for later
  s.toggle_muted();
  EXPECT_DOUBLE_EQ(audio.volume(), 0.3);
  s.set_muted(true);
  // The step counts from silence, not from the stored 30, so the level becomes 10 and the audio
  // hears 0.1.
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
  // Each toggle reaches the hook during the call, so two of them add true and then false to the
  // start value.
  s.toggle_fullscreen();
  s.toggle_fullscreen();
  EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));  // the hook hears the start value too
}

}  // namespace
}  // namespace vexo
