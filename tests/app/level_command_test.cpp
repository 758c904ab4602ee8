// `vexo level play` and `vexo level check` run as a level designer or CI runs them.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "base/level_area.hpp"
#include "editor/level_file.hpp"
#include "app/host.hpp"
#include "support/pile_levels.hpp"
#include "support/program_run.hpp"

namespace vexo {
namespace {

using test::ProgramRun;
using test::run;
using test::temp_file;

const std::string kLevels = assets_dir() + "/levels/";

TEST(LevelCommand, PlaysAShippedLevelThatItsReplaySolves) {
  const std::string level = kLevels + "First_Click.txt";
  // No --frames here: the replay's own length decides when the run ends.
  ProgramRun solved = run("level play " + level + " --headless --input " + kLevels + "First_Click.input --dump");
  EXPECT_EQ(solved.status, 0) << solved.out;
  EXPECT_EQ(solved.out.rfind("room L_Level_File 1000 720\n", 0), 0u) << solved.out.substr(0, 200);
  EXPECT_NE(solved.out.find(" my_time=0 "), std::string::npos);
  // The button stands for "solved": it must be in this dump and absent from the idle one below.
  EXPECT_NE(solved.out.find("\nbutton_nextlevel id="), std::string::npos);
  EXPECT_NE(solved.out.find("\nVexo_Hint id="), std::string::npos);  // its hint, as a live label

  // Idle for as long, it is not solved; the same run twice is the same.
  ProgramRun idle = run("level play " + level + " --headless --frames 760 --dump");
  EXPECT_EQ(idle.status, 0) << idle.out;
  EXPECT_EQ(idle.out.find("\nbutton_nextlevel id="), std::string::npos);
  // Two separate processes must print the same bytes, so nothing in the dump may vary from run to
  // run.
  EXPECT_EQ(run("level play " + level + " --headless --frames 760 --dump").out, idle.out);
}

// The visible= of each entity of a dump, by type: "1", "0", or "mixed".
std::map<std::string, std::string> visibility(const std::string& dump) {
  std::map<std::string, std::string> by_type;
  std::istringstream lines(dump);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t id = line.find(" id="), at = line.find(" visible=");
    // Lines that describe no entity, such as the opening room line, lack one of the two keys and
    // are passed over.
    if (id == std::string::npos || at == std::string::npos) continue;
    // 9 is the length of " visible=", so v is the single character after it.
    const std::string type = line.substr(0, id), v = line.substr(at + 9, 1);
    auto [it, fresh] = by_type.emplace(type, v);
    // The first entity of a type sets the entry. A later one that disagrees turns it into "mixed",
    // which no single character equals, so it stays that way.
    if (!fresh && it->second != v) it->second = "mixed";
  }
  return by_type;
}

TEST(LevelCommand, APictureShowsTheLevelAreaAloneAndPlayShowsTheWholeRoom) {
  const std::string level = kLevels + "First_Click.txt";
  ProgramRun play = run("level play " + level + " --headless --frames 40 --dump");
  ProgramRun picture = run("level play " + level + " --headless --frames 40 --dump --picture");
  ASSERT_EQ(play.status, 0) << play.out;
  ASSERT_EQ(picture.status, 0) << picture.out;
  const auto shown = visibility(play.out), pictured = visibility(picture.out);
  // The room's own and the pointers: drawn in play, not in the picture.
  for (const char* room : {"Vexo_Solved_Test", "button_Level_Restart", "o_button_Home", "o_level_file"}) {
    // at() throws for a type the dump does not hold, so an entity that is missing fails the test
    // instead of slipping through.
    EXPECT_EQ(shown.at(room), "1") << room;
    EXPECT_EQ(pictured.at(room), "0") << room;
  }
  EXPECT_EQ(pictured.at("TW_mouseinput_pixel"), "0");
  // The level's pieces and its hint in both.
  for (const char* piece : {"Vexo_Solid_square", "Vexo_Brick", "Vexo_Solid_Influence", "Vexo_Hint"}) {
    EXPECT_EQ(shown.at(piece), "1") << piece;
    EXPECT_EQ(pictured.at(piece), "1") << piece;
  }
  // Hiding the room's own entities leaves the room's size as it was.
  EXPECT_EQ(picture.out.substr(0, picture.out.find('\n')), "room L_Level_File 1000 720");

  // Outside level play the option is a usage error, with exit status 2, not something silently
  // ignored.
  ProgramRun game = run("--picture --headless --frames 1");
  EXPECT_EQ(game.status, 2);
  EXPECT_NE(game.out.find("--picture goes with vexo level play"), std::string::npos) << game.out;
}

TEST(LevelCommand, PlayRefusesWhatIsNotALevelFile) {
  // A file's bytes and a piece of the message that must refuse it.
  struct Case {
    const char* name;
    std::string bytes;
    const char* says;
  };
  // The explicit length 40 keeps the zero bytes in the first case: 33 characters, CR LF, three
  // zeros, CR LF. Built from the literal alone, the string would stop after 35. In the second, E9
  // opens a multi-byte UTF-8 sequence that the CR after it cannot continue.
  const Case cases[] = {
      {"binary.txt", std::string("S2TXT_object_type=WRAP_Vexo_Brick\r\n\0\0\0\r\n", 40), "binary data"},
      {"latin1.txt", "S2TXT_object_type=WRAP_Vexo_Hint\r\ntxt=caf\xE9\r\n", "not UTF-8"},
      {"cut.txt", "S2TXT_object_type=WRAP_Vexo_Brick\r\nx=10", "cut short"},
      {"unix.txt", "S2TXT_object_type=WRAP_Vexo_Brick\nx=10\n", "LF line ends"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = temp_file(c.name, c.bytes);
    ProgramRun r = run("level play " + path + " --headless --frames 5 --dump");
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find(path + ":"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("room "), std::string::npos);  // no frame ran
  }
  // One byte over the limit, so the boundary itself is tested.
  ProgramRun big = run("level play " + temp_file("big.txt", std::string(kMaxLevelFileBytes + 1, '#')) + " --headless");
  EXPECT_EQ(big.status, 2);
  EXPECT_NE(big.out.find("at most 16 MiB"), std::string::npos) << big.out;

  // No file x is made for these: the wrong options have to be reported as usage whether or not the
  // file could be read.
  for (const char* args : {"level", "level dance", "level play", "level play a.txt b.txt", "level play x --room L_Sandbox",
                           "level play x --frames -2", "level check"}) {
    ProgramRun u = run(args);
    EXPECT_EQ(u.status, 2) << args << ": " << u.out;
    EXPECT_NE(u.out.find("usage: vexo level"), std::string::npos) << args;
  }
  ProgramRun help = run("level --help");
  EXPECT_EQ(help.status, 0);
  // The area is spelled from kLevelArea, so help text that no longer matches the constant fails
  // here.
  for (const std::string& word :
       {std::string("play FILE"), std::string("check FILE"), std::string("FILE:LINE: error|warning: message"),
        std::string("examples"), "level\n              area (" + kLevelArea.text() + ","})
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  // Every example runs as shown (the one that opens a window in a hidden one, for a few frames).
  int examples = 0;
  // An example is a line that begins with two spaces and "vexo level "; searching on from at + 1
  // steps past the one just run.
  for (std::size_t at = help.out.find("\n  vexo level "); at != std::string::npos;
       at = help.out.find("\n  vexo level ", at + 1)) {
    // 8 skips the line break, the two spaces and "vexo ", which leaves "level ..." up to the end
    // of the line as the arguments.
    const std::string line = help.out.substr(at + 8, help.out.find('\n', at + 1) - at - 8);
    // A play example without --headless has no end of its own, so it gets five frames; a check
    // example opens no window and runs as it stands.
    const bool window = line.find("--headless") == std::string::npos && line.find(" play ") != std::string::npos;
    ProgramRun r = run(line + (window ? " --frames 5" : ""), "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
    EXPECT_EQ(r.status, 0) << line << "\n" << r.out;
    ++examples;
  }
  // If the help's layout changed, the search would match nothing and the loop would pass without
  // running an example.
  EXPECT_GT(examples, 0) << help.out;
}

TEST(LevelCommand, CheckPrintsFindingsTheWayCompilersDoAndExitsByErrors) {
  // The first file has a valid type and earns a warning alone; the second misspells its type,
  // which is an error.
  const std::string warned = temp_file("warned.txt", "S2TXT_object_type=WRAP_Vexo_Brick\r\nx=64\r\ny=64\r\nib=16777215\r\n");
  const std::string broken = temp_file("broken.txt", "S2TXT_object_type=WRAP_Vexo_Brik\r\nx=1\r\n");
  ProgramRun clean = run("level check " + kLevels + "First_Click.txt " + kLevels + "Every_Placeholder.txt");
  EXPECT_EQ(clean.status, 0) << clean.out;
  ProgramRun w = run("level check " + warned);
  // Warnings by themselves leave the exit status at 0.
  EXPECT_EQ(w.status, 0);
  EXPECT_EQ(w.out, warned + ":1: warning: no coloured brick: the level counts as solved five seconds after it starts\n");
  ProgramRun b = run("level check " + warned + " /no/such/file.txt " + broken);
  EXPECT_EQ(b.status, 1);
  // The whole output is compared, which fixes the order too: files as given on the command line,
  // and the unreadable one does not stop the next. The broken file gets both findings, since
  // skipping its one record leaves it without a coloured brick.
  EXPECT_EQ(b.out, warned + ":1: warning: no coloured brick: the level counts as solved five seconds after it starts\n"
                   "/no/such/file.txt:1: error: cannot read the file: no such file\n" +
                       broken + ":1: error: unknown type \"WRAP_Vexo_Brik\": the game skips this record and its key "
                                "lines\n" +
                       broken + ":1: warning: no coloured brick: the level counts as solved five seconds after it starts\n");
}

// Hostile piles at one point (support/pile_levels.hpp) play their 300 frames headless: past two
// bodies at the spot the rest wait, and the log and the check say so. A pile that stalled the
// physics again would run into this test's ctest TIMEOUT.
TEST(LevelCommand, PilesAtOnePointPlayTheirFramesAndAreReported) {
  // A pile's file, the arguments that play it and the log line expected from the run.
  struct File {
    std::string path, play, says;
  };
  const std::string rings = temp_file("ring_pile.txt", test::ring_pile_level());
  const std::string bubbles = temp_file("bubble_pile.txt", test::bubble_pile_level());
  const std::string room = temp_file("brick_pile.room", test::brick_pile_room());
  const File files[] = {
      {rings, "level play " + rings, "physics: 294 bodies made inside a pile at 500, 360 wait to enter"},
      {bubbles, "level play " + bubbles, "physics: 294 bodies made inside a pile at 500, 360 wait to enter"},
      {room, "--room-file " + room, "physics: 214 bodies made inside a pile at 400, 300 wait to enter"},
  };
  for (const File& f : files) {
    SCOPED_TRACE(f.play);
    ProgramRun r = run(f.play + " --headless --frames 300 --verbose --dump");
    // The dump lists hundreds of bodies, so a failure prints the first 2000 characters.
    EXPECT_EQ(r.status, 0) << r.out.substr(0, 2000);
    EXPECT_NE(r.out.find(f.says), std::string::npos) << r.out.substr(0, 2000);
  }
  // The brick pile is left out because it is a room file, not a level file.
  for (const std::string& level : {rings, bubbles}) {
    ProgramRun check = run("level check " + level);
    EXPECT_EQ(check.status, 0);
    EXPECT_NE(check.out.find(level + ":55: warning: a pile of bodies: "), std::string::npos) << check.out;
  }
}

}  // namespace
}  // namespace vexo
