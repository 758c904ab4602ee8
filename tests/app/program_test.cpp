// The vexo program run headless as a player or a script would run it.
#include <gtest/gtest.h>
#include <SDL.h>
#include <SDL_image.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/data_dir.hpp"
#include "platform/sdl_renderer.hpp"
#include "base/version.hpp"
#include "runtime/input_script.hpp"
#include "runtime/room_def.hpp"
#include "runtime/scene.hpp"
#include "support/harness.hpp"
#include "support/program_run.hpp"

namespace vexo {
namespace {

// Ends the game in its tenth frame.
class app_game_ender : public Entity {
  VEXO_ENTITY(app_game_ender, Entity)
 public:
  void on_step() override {
    // Frames count from 0, so frame 9 is the tenth; the scene's count then stands at 10 when the
    // game has ended.
    if (scene().frame() == 9) scene().end_game();
  }
};
// Registering the type under its name lets a room's text place it with an entity line.
VEXO_DEFINE_TYPE(app_game_ender, 995001, "app_game_ender", "")

using test::ProgramRun;
using test::run;
using test::temp_file;

TEST(Program, HeadlessRunDumpsTheRoomItEndsIn) {
  ProgramRun r = run("--headless --frames 60 --dump");
  EXPECT_EQ(r.status, 0) << r.out;
  // rfind from position 0 matches at the very start or not at all, so the dump must open with this
  // line.
  EXPECT_EQ(r.out.rfind("room L__REM_Vexo_Titel 800 600\n", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("o_Title_text id="), std::string::npos);
  EXPECT_NE(r.out.find("my_text=\"-click to continue-\""), std::string::npos);

  ProgramRun same = run("--headless --frames 60 --dump");
  EXPECT_EQ(same.out, r.out);  // deterministic
}

TEST(Program, InputScriptsAreCheckedBeforeAnyFrameRuns) {
  // Touches the pointer, key and text events along with a comment line.
  const std::string good = temp_file("good.txt",
                                     "# a comment\n0 move 0 10 20\n3 press 0 left 10 20\n4 release 0 left 10 20\n"
                                     "5 key press escape\n6 key release escape\n7 text hello world\n");
  ProgramRun ok = run("--headless --frames 10 --input " + good);
  EXPECT_EQ(ok.status, 0) << ok.out;

  // The first line is valid and could have played in frame 0; the second must still stop the whole
  // run.
  const std::string bad = temp_file("bad.txt", "0 move 0 10 20\n1 press 0 sideways 10 20\n");
  ProgramRun r = run("--headless --frames 10 --dump --input " + bad);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("line 2"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("room "), std::string::npos);  // no frame ran

  // The shell turns '' into an empty argument, and an empty value must be refused just like a
  // missing one.
  for (const char* args : {"--frames", "--frames -1", "--bogus", "--room NoSuchRoom --headless --frames 1",
                           "--room '' --headless --frames 1", "--input '' --headless --frames 1",
                           "--screenshot '' --frames 1"}) {
    ProgramRun u = run(args);
    EXPECT_EQ(u.status, 2) << args << ": " << u.out;
  }
  ProgramRun help = run("--help");
  EXPECT_EQ(help.status, 0);
  for (const char* opt : {"--headless", "--room", "--frames", "--seed", "--input", "--dump", "--screenshot", "--verbose",
                          "vexo level", "VEXO_STORE_URL", "VEXO_STORE_SECRET", "VEXO_ASSETS", "L_EDIT_load_save"})
    EXPECT_NE(help.out.find(opt), std::string::npos) << opt;
}

TEST(Program, AHeadlessReplayEndsASecondAfterItsLastEvent) {
  const std::string script = temp_file("short.txt", "0 move 0 10 20\n30 move 0 30 40\n");
  // The last event is at frame 30 and no --frames is given, so the program has to stop by itself.
  // Should it run on, timeout ends it with a nonzero status and the test fails instead of hanging.
  ProgramRun r = run("--headless --input " + script, "timeout 60");
  EXPECT_EQ(r.status, 0) << r.out;
}

TEST(Program, AScriptsSeedLinePlaysUnlessTheCommandLineGivesOne) {
  // The aliens fire at random times: the dump tells the seeds apart.
  const std::string with_seed = temp_file("seeded.txt", "seed 5\n0 move 0 10 20\n");
  const std::string without = temp_file("unseeded.txt", "0 move 0 10 20\n");
  // Runs the same room for the same 1200 frames, so two dumps can differ through the seed alone.
  auto dump = [](const std::string& args) {
    ProgramRun r = run("--headless --room L_SpaceInvaders --frames 1200 --dump " + args);
    EXPECT_EQ(r.status, 0) << r.out;
    return r.out;
  };
  const std::string seeded = dump("--input " + with_seed);
  EXPECT_EQ(seeded, dump("--seed 5 --input " + without));
  // Gives the equalities their meaning: if the seed did not show in the dump, they would hold for
  // any seed.
  EXPECT_NE(seeded, dump("--input " + without));
  // The command line's 1 beats the script's 5. The result equals the run without a seed, so this
  // also pins the default seed to 1.
  EXPECT_EQ(dump("--seed 1 --input " + with_seed), dump("--input " + without));
}

TEST(Program, OversizedInputScriptsAreRefusedWithTheLimit) {
  namespace fs = std::filesystem;
  // 20 MiB and 100 MiB, both above the 16 MiB (16777216 bytes) that the message names.
  for (const std::uintmax_t size : {std::uintmax_t{20} << 20, std::uintmax_t{100} << 20}) {
    const std::string path = test::scratch_path("huge_" + std::to_string(size) + ".txt");
    // The file starts as a valid script; resizing then extends it with zero bytes.
    std::ofstream(path) << "0 move 0 1 1\n";
    fs::resize_file(path, size);  // sparse: nothing is written
    ProgramRun r = run("--headless --frames 1 --input " + path);
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find(path + ": input script too large (at most 16777216 bytes)"), std::string::npos) << r.out;
    fs::remove(path);
  }
}

TEST(Program, FrameCountsAboveThirtyTwoBitsRunUntilTheGameEnds) {
  // 2^32 + 3 frames: cut to 32 bits it would be 3.
  test::TestGame g;
  g.add_room("entity app_game_ender 0 0\n");
  g.start();
  // Three frames would stop short of the tenth, in which the game ends, so ended() tells the full
  // count from a cut one. The shift is done in 64 bits because shifting a 32-bit int by 32 is
  // undefined.
  g.host.frames((std::int64_t{1} << 32) + 3);
  EXPECT_TRUE(g.scene().ended());
  EXPECT_EQ(g.scene().frame(), 10);

  // One more than the largest count allowed.
  ProgramRun over = run("--headless --frames 1000000000001");
  EXPECT_EQ(over.status, 2);
  EXPECT_NE(over.out.find("from 0 to 1000000000000"), std::string::npos) << over.out;
}

TEST(Program, MissingGameDataIsAnInputError) {
  namespace fs = std::filesystem;
  // Which parts of an assets folder to make and what the error must name; a null problem marks a
  // folder that has to work.
  struct Case {
    const char* name;
    bool manifest;
    const char* order;  // null: no order file
    const char* problem;
  };
  // The file one.room is written for each case, so "only_missing_rooms" fails because its order
  // lists a different room.
  const Case cases[] = {
      {"nothing", false, nullptr, "manifest.txt"},
      {"no_order", true, nullptr, "order.txt: cannot read"},
      {"empty_order", true, "# no rooms yet\n", "order.txt: lists no room"},
      {"no_manifest", false, "one\n", "manifest.txt"},
      {"only_missing_rooms", true, "gone\n", "gone.room: cannot read"},
      {"complete", true, "one\n", nullptr},
  };
  for (const Case& c : cases) {
    const fs::path dir = test::scratch_path(std::string("assets_") + c.name);
    fs::create_directories(dir / "sprites");
    fs::create_directories(dir / "rooms");
    if (c.manifest) fs::copy_file(assets_dir() + "/sprites/manifest.txt", dir / "sprites/manifest.txt",
                                  fs::copy_options::overwrite_existing);
    if (c.order) std::ofstream(dir / "rooms/order.txt") << c.order;
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the program starts.
    std::ofstream(dir / "rooms/one.room") << "room one\n";
    ProgramRun r = run("--headless --frames 2", "VEXO_ASSETS=" + dir.string());
    if (!c.problem) {
      // The control case: this small folder is enough to run, so the other cases fail for the part
      // they lack.
      EXPECT_EQ(r.status, 0) << c.name << ": " << r.out;
      continue;
    }
    EXPECT_EQ(r.status, 2) << c.name << ": " << r.out;
    EXPECT_NE(r.out.find(c.problem), std::string::npos) << c.name << ": " << r.out;
    EXPECT_NE(r.out.find("no game data in " + dir.string()), std::string::npos) << c.name << ": " << r.out;
  }
}

// An assets folder of the game's art and the given rooms, in order.
std::string assets_with_rooms(const std::string& name, const std::vector<std::pair<std::string, std::string>>& rooms) {
  namespace fs = std::filesystem;
  const fs::path dir = test::scratch_path("assets_" + name);
  fs::create_directories(dir / "sprites");
  fs::create_directories(dir / "rooms");
  fs::copy_file(assets_dir() + "/sprites/manifest.txt", dir / "sprites/manifest.txt",
                fs::copy_options::overwrite_existing);
  // Stays open through the loop and is flushed by its destructor on return, before a caller can
  // start the program on the folder.
  std::ofstream order(dir / "rooms/order.txt");
  for (const auto& [room, text] : rooms) {
    order << room << "\n";
    std::ofstream(dir / "rooms" / (room + ".room")) << text;
  }
  return dir.string();
}

// The program finds its data from its own place, never from the working directory: the assets
// folder beside it (a build tree), else the installed share/vexo one level up from bin/ (an
// unpacked package), and VEXO_ASSETS before both. Sprites come from the folder the rooms came from.
TEST(Program, FindsItsDataFromItsOwnPlaceInAnyWorkingDirectory) {
  namespace fs = std::filesystem;
  const fs::path root = test::scratch_path("install_root");
  fs::create_directories(root / "usr/bin");
  const fs::path program = root / "usr/bin/vexo";
  // The copy sits in a folder of its own, away from the assets folder beside the built program,
  // which would otherwise be found first.
  fs::copy_file(VEXO_BINARY, program, fs::copy_options::overwrite_existing);
  // Puts a fresh assets folder with one room at dir. The rename needs dir's parent to exist and
  // cannot replace a folder that has content, hence the two steps before it. The room's name later
  // tells which folder was read.
  const auto data = [&](const fs::path& dir, const std::string& room) {
    fs::create_directories(dir.parent_path());
    fs::remove_all(dir);
    fs::rename(assets_with_rooms(room, {{room, "room " + room + "\n"}}), dir);
  };
  // Drops a VEXO_ASSETS inherited from the test's environment; it comes before both folders and
  // would hide them.
  const std::string clean = "env -u VEXO_ASSETS";
  const std::string args = "--headless --frames 2 --dump";

  data(root / "usr/share/vexo", "installed_room");
  // Started in "/", so a path taken relative to the working directory would not lead to these
  // folders.
  ProgramRun installed = test::run_at(program.string(), args, clean, "/");
  EXPECT_EQ(installed.status, 0) << installed.out;
  EXPECT_EQ(installed.out.rfind("room installed_room ", 0), 0u) << installed.out;

  // The installed folder stays where it is, so this run shows that the one beside the program
  // wins.
  data(root / "usr/bin/assets", "beside_room");
  ProgramRun beside = test::run_at(program.string(), args, clean, "/");
  EXPECT_EQ(beside.out.rfind("room beside_room ", 0), 0u) << beside.out;

  const std::string chosen = assets_with_rooms("chosen_room", {{"chosen_room", "room chosen_room\n"}});
  // Both folders still exist, and the variable has to win over them.
  ProgramRun env = test::run_at(program.string(), args, "VEXO_ASSETS=" + chosen, "/");
  EXPECT_EQ(env.out.rfind("room chosen_room ", 0), 0u) << env.out;

  // The built program itself reads the build tree's complete assets folder.
  ProgramRun built = test::run_at(VEXO_BINARY, args, clean, "/");
  EXPECT_EQ(built.status, 0) << built.out;
  EXPECT_EQ(built.out.rfind("room L__REM_Vexo_Titel ", 0), 0u) << built.out;

  ::setenv("VEXO_ASSETS", chosen.c_str(), 1);
  // Asked within the test process itself, which is why the variable is set and unset here and not
  // passed to a run.
  EXPECT_EQ(default_image_dir(), chosen + "/sprites");
  ::unsetenv("VEXO_ASSETS");
  // Compared as paths, element by element, so a doubled separator makes no difference.
  EXPECT_EQ(fs::path(default_image_dir()), fs::path(VEXO_BINARY).parent_path() / "assets/sprites");
}

TEST(Program, OptionValuesJoinedOrApartAndClearUsageErrors) {
  ProgramRun apart = run("--headless --frames 30 --seed 4 --dump");
  ProgramRun joined = run("--headless --frames=30 --seed=4 --dump");
  EXPECT_EQ(joined.status, 0) << joined.out;
  // The seed and frame count reach the run alike in both spellings, or the dumps would differ.
  EXPECT_EQ(joined.out, apart.out);
  // Arguments and the exact first line they must produce. "--ro" begins both --room and
  // --room-file, so the message names the two instead of choosing one.
  const std::pair<const char*, const char*> bad[] = {
      {"--frames", "--frames needs a value"},
      {"--frames=", "--frames needs a value"},
      {"--room=", "--room needs a value"},
      {"--frames=x", "--frames needs a whole number from 0 to 1000000000000, got \"x\""},
      {"--headless=1", "--headless takes no value"},
      {"--ro L_Sandbox", "--ro is short for more than one option: --room or --room-file"},
      {"--bogus=3", "unknown option \"--bogus=3\""},
      {"-x", "unknown option \"-x\""},
      {"stray", "unknown option \"stray\""},
  };
  for (const auto& [args, message] : bad) {
    ProgramRun r = run(args);
    EXPECT_EQ(r.status, 2) << args;
    // The message has to open the output and fill its line, so nothing may be printed ahead of it.
    EXPECT_EQ(r.out.rfind(std::string("vexo: ") + message + "\n", 0), 0u) << args << ": " << r.out;
  }
}

TEST(Program, VersionIsTheReleaseNumberWithTheRevision) {
  ProgramRun v = run("--version");
  EXPECT_EQ(v.status, 0);
  // Only the beginning is compared, because the revision after the number changes from build to
  // build.
  EXPECT_EQ(v.out.rfind(std::string("vexo ") + version_number(), 0), 0u) << v.out;
  EXPECT_EQ(v.out.back(), '\n');
  EXPECT_EQ(v.out.find('\n'), v.out.size() - 1) << v.out;  // one line
}

TEST(Program, RoomProblemsAreShownAndTheLogWithVerbose) {
  // The bricks give keys values of the wrong kind: words, nothing, a number out of place. 1e999 is
  // above the largest double, and nan, though a floating-point value, is refused as well.
  const std::string dir = assets_with_rooms(
      "problems", {{"bad",
                    "code no_such_code\n"
                    "background image=no_such_image\n"
                    "entity Vexo_Brick 100 100 image_xscale=abc\n"
                    "entity Vexo_Brick 100 100 image_blend=red\n"
                    "entity Vexo_Brick 100 100 my_density=\n"
                    "entity Vexo_Brick 100 100 visible=7\n"
                    "entity Vexo_Brick 100 100 image_angle=1e999\n"
                    "entity Vexo_Brick 100 100 after x=nan\n"
                    "entity o_mover_o 100 100 my_path=nowhere\n"
                    "entity nosuchtype 1 2\n"}});
  ProgramRun r = run("--headless --frames 2", "VEXO_ASSETS=" + dir);
  EXPECT_EQ(r.status, 0) << r.out;  // the rest of the room still plays
  const std::string file = dir + "/rooms/bad.room";
  // Bad values and the unknown type carry their line, counted from 1, so the first brick is on 3.
  // The missing room code, image and path are reported without one. The line break added to each
  // text makes it match up to the end of its line.
  for (const std::string& want :
       {file + ": room code no_such_code does not exist", file + ": background image no_such_image does not exist",
        file + ":3: bad value for image_xscale: abc", file + ":4: bad value for image_blend: red",
        file + ":5: bad value for my_density: ", file + ":6: bad value for visible: 7",
        file + ":7: bad value for image_angle: 1e999", file + ":8: bad value for x: nan",
        std::string("o_mover_o: no path nowhere"), file + ":10: unknown entity type nosuchtype"})
    EXPECT_NE(r.out.find(want + "\n"), std::string::npos) << want << "\n" << r.out;

  // The log's other lines only with --verbose.
  const std::string grab = temp_file("grab.txt", "100 move 0 700 552\n110 press 0 left 700 552\n");
  // 112 frames are frames 0 to 111, so the press at frame 110 is played just before the run ends.
  const std::string args = "--headless --room L_Grab_Ball --frames 112 --input " + grab;
  // The same run twice: the line must be absent by default and present with the option, which
  // shows that the event itself took place.
  EXPECT_EQ(run(args).out.find("mouse left down"), std::string::npos);
  EXPECT_NE(run(args + " --verbose").out.find("mouse left down\n"), std::string::npos);
}

TEST(Program, RoomOptionStartsInThatRoomAfterTheStartUpRoom) {
  ProgramRun r = run("--headless --room L__REM_Vexo_Titel --frames 2 --dump");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.rfind("room L__REM_Vexo_Titel", 0), 0u) << r.out;
}

TEST(Program, ARoomFileIsPlayedWithoutInstallingIt) {
  // A new level: played right after the title, its log lines on stderr with --verbose.
  const std::string fresh = temp_file("L_Tried_Here.room",
                                      "room L_Tried_Here\nentity Vexo_Solved_Test 40 40\n"
                                      "entity o_mover_o 100 100 my_path=nowhere\n");
  ProgramRun r = run("--headless --room-file " + fresh + " --frames 3 --dump --verbose");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("o_mover_o: no path nowhere"), std::string::npos) << r.out;
  // Searched for anywhere in the output, since log lines may come before the dump here. The file
  // gives no size, so 800 by 600 is the default.
  EXPECT_NE(r.out.find("room L_Tried_Here 800 600\n"), std::string::npos) << r.out;
  // The level name comes from the room's name: L_Tried_Here loses its L_ and its underscore
  // becomes a space.
  EXPECT_NE(r.out.find("level_name=\"Tried Here\""), std::string::npos) << r.out;

  // A file of a room the game has stands in for it.
  const std::string edited = temp_file("edited.room", "room L_First_Click\nsize 640 480\nentity Vexo_Solved_Test 40 40\n");
  // The size line in the file is what shows in the dump that the file was played under the game's
  // room name.
  r = run("--headless --room-file " + edited + " --frames 3 --dump");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.rfind("room L_First_Click 640 480\n", 0), 0u) << r.out;

  r = run("--headless --room-file " + test::scratch_path("no_such.room") + " --frames 3");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("cannot read room file"), std::string::npos) << r.out;
  // The two options both choose the room to play, so giving them together is refused even though
  // each is valid alone.
  r = run("--headless --room L_First_Click --room-file " + edited + " --frames 3");
  EXPECT_EQ(r.status, 2);
}

// A picture of the title room: the right size and not one colour all over.
void expect_title_shot(const std::string& path) {
  SDL_Surface* png = IMG_Load(path.c_str());
  // An ASSERT returns from this helper alone, before the null surface is used; the calling test is
  // marked as failed but runs on.
  ASSERT_NE(png, nullptr) << IMG_GetError();
  // One fixed 32-bit format lets a pixel be read as a single Uint32, whatever format the PNG was
  // loaded in.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(png);
  EXPECT_EQ(s->w, 800);
  EXPECT_EQ(s->h, 600);
  const auto at = [s](int x, int y) {
    // Rows lie pitch bytes apart, which may be more than four times the width, so the row offset
    // is added in bytes before the cast. The mask drops the alpha byte, leaving colour alone to be
    // compared.
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] & 0xFFFFFF;
  };
  int differing = 0;
  // Takes every second pixel in both directions, 400 by 300 samples, and counts those that differ
  // from the top left corner. More than 50 of the 120000 must.
  for (int y = 0; y < s->h; y += 2)
    for (int x = 0; x < s->w; x += 2) differing += at(x, y) != at(0, 0);
  EXPECT_GT(differing, 50);
  SDL_FreeSurface(s);
}

TEST(Program, ScreenshotWritesTheLastFrameAsPng) {
  const std::string path = test::scratch_path("program_shot.png");
  // A picture left by an earlier run would otherwise pass for this one.
  std::remove(path.c_str());
  // SDL's offscreen and dummy drivers stand in for a display and a sound device, so the test runs
  // on a machine with neither.
  ProgramRun r = run("--frames 40 --screenshot " + path, "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
  EXPECT_EQ(r.status, 0) << r.out;
  expect_title_shot(path);

  // The two options exclude each other, and the run ends as a usage error.
  ProgramRun refused = run("--headless --frames 2 --screenshot " + path);
  EXPECT_EQ(refused.status, 2) << refused.out;
}

// Where nothing moves and nobody has touched the game for ten seconds, its animations rest and
// the window leaves its frames undrawn (the level select's heading stops swaying); a pointer
// moving lets them run on at once.
TEST(Program, AnUntouchedWindowComesToRestAndWakesAtTheFirstInput) {
  // The variable turns the resting on; the last run of the test leaves it out.
  const std::string env = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy VEXO_REST_WHEN_IDLE=1";
  // Reads N out of "vexo: N of 660 frames repeated". It finds the fixed tail, then looks back for
  // the nearest "vexo: ", whose six characters are skipped. Without such a line the answer is -1.
  auto repeated = [](const ProgramRun& r) {
    const std::size_t at = r.out.find(" of 660 frames repeated");
    const std::size_t from = r.out.rfind("vexo: ", at);
    return at == std::string::npos || from == std::string::npos ? -1 : std::stoi(r.out.substr(from + 6, at - from - 6));
  };
  const std::string args = "--room L__REM_Levels --frames 660 --verbose --input ";
  ProgramRun still = run(args + temp_file("rest_still.input", ""), env);
  ProgramRun woken = run(args + temp_file("rest_woken.input", "630 move 0 400 300\n"), env);
  ASSERT_EQ(still.status, 0) << still.out;
  ASSERT_EQ(woken.status, 0) << woken.out;
  // Ten seconds are 600 frames, so about 60 of the 660 can repeat; 50 leaves some slack for when
  // the rest sets in.
  EXPECT_GE(repeated(still), 50) << still.out;  // frames 600 to 660
  EXPECT_GE(repeated(woken), 20) << woken.out;
  // The move at frame 630 cuts the rest to about 30 frames. An upper bound of 35 fails if the
  // window went on resting after it.
  EXPECT_LE(repeated(woken), 35) << woken.out;  // none after the move
  // Unless the player chose it, the heading keeps swaying: no frame repeats.
  ProgramRun moving = run(args + temp_file("rest_off.input", ""), "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
  ASSERT_EQ(moving.status, 0) << moving.out;
  // Accepts 0 and also -1, the answer when no such line was printed.
  EXPECT_LE(repeated(moving), 0) << moving.out;
}

std::string slurp(const std::string& path) {
  // Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Program, AFailedScreenshotIsReportedAndKeepsThePreviousOne) {
  const std::string offscreen = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy";
  // On Linux /dev/full can be opened but fails writes as if the disk were full. That is a failure
  // of the run, status 1, where a refused command line gives 2.
  ProgramRun full = run("--frames 5 --screenshot /dev/full", offscreen);
  EXPECT_EQ(full.status, 1) << full.out;
  EXPECT_NE(full.out.find("screenshot: cannot write /dev/full"), std::string::npos) << full.out;

  namespace fs = std::filesystem;
  const fs::path dir = test::scratch_path("shots");
  fs::create_directories(dir);
  const std::string path = (dir / "shot.png").string();
  ASSERT_EQ(run("--frames 40 --screenshot " + path, offscreen).status, 0);
  const std::string before = slurp(path);
  // Shows that a picture of this room is well above the 2 KiB limit used below, so the limit is
  // met in the middle of the next write.
  ASSERT_GT(before.size(), 4096u);
  // A file size limit of 2 KiB stops the next picture part way through.
  ProgramRun cut = run("--frames 5 --screenshot " + path, "trap '' XFSZ; ulimit -f 4; " + offscreen);
  // The limit is 4 blocks of 512 bytes. With XFSZ ignored, a write beyond it fails with an error;
  // by default the signal would end the process before it could report anything.
  EXPECT_EQ(cut.status, 1) << cut.out;
  EXPECT_NE(cut.out.find("cannot write " + path), std::string::npos) << cut.out;
  // EXPECT_EQ would print both pictures' bytes on a failure, so the comparison is made first and
  // only its result is checked.
  EXPECT_TRUE(slurp(path) == before) << "the previous picture was overwritten";
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1);  // no temporary file left
}

TEST(Program, WithoutADisplayItSaysSoAndStopsButStillTakesScreenshots) {
  // Takes away the variables that lead SDL to a display or name a video driver. Sound stays on the
  // dummy driver so that it adds no messages of its own.
  const std::string no_display = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy";
  // Not a headless run that nobody can see or end: a message and exit status 2.
  const std::string level = std::string(VEXO_SOURCE_ASSETS) + "/levels/First_Click.txt";
  // The empty string is the plain start of the game. The timeout in the command turns a run that
  // waits without end into a failed status.
  for (const std::string& args : std::vector<std::string>{"", "--frames 60 --dump", "level play " + level}) {
    ProgramRun r = run(args, no_display + " timeout 60");
    EXPECT_EQ(r.status, 2) << args << ": " << r.out;
    EXPECT_NE(r.out.find("no display is available"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("DISPLAY is not set"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("--headless runs the game without a window"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("room "), std::string::npos) << r.out;
  }

  const std::string path = test::scratch_path("hidden_shot.png");
  std::remove(path.c_str());
  // The same environment as above, yet asking for a screenshot makes the run work without a
  // display.
  ProgramRun shot = run("--frames 40 --screenshot " + path, no_display);
  EXPECT_EQ(shot.status, 0) << shot.out;
  expect_title_shot(path);
}

// The sound drivers' own complaints stay out of the terminal: one line says there is no sound.
TEST(Program, WithoutSoundItSaysSoOnce) {
  const std::string path = test::scratch_path("silent_shot.png");
  // Naming a device that does not exist makes opening the sound fail whatever hardware the machine
  // has.
  ProgramRun r = run("--frames 5 --screenshot " + path,
                     "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=alsa AUDIODEV=vexo_no_such_device");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.rfind("vexo: no sound (", 0), 0u) << r.out;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
}

// Headless runs keep a clipboard in memory: copy the workbench field's text, empty the field
// ("change 2 Text" with nothing selected), paste it back.
TEST(Program, HeadlessRunsCopyAndPasteThroughTheirOwnClipboard) {
  // Three clicks, one each to copy, empty and paste, finished by frames 23, 33 and 43. The dumps
  // below are taken at 25, 35 and 50, after each step in turn.
  const std::string script = temp_file("copy_paste.input",
                                       "20 move 0 110 430\n21 press 0 left 110 430\n23 release 0 left 110 430\n"
                                       "30 move 0 110 120\n31 press 0 left 110 120\n33 release 0 left 110 120\n"
                                       "40 move 0 110 360\n41 press 0 left 110 360\n43 release 0 left 110 360\n");
  // Plays the script from its start in a new process and stops after the given number of frames,
  // so no clipboard carries over from one call to the next.
  const auto field_text = [&](int frames) {
    ProgramRun r = run("--headless --room L__REM_Workbench --input " + script + " --frames " +
                       std::to_string(frames) + " --dump");
    EXPECT_EQ(r.status, 0) << r.out;
    const std::size_t line = r.out.find("\nTE_Text_input_field ");
    // Starts at the field's own line, so that the my_text of an entity listed earlier is not
    // taken. If the field is missing, line is npos and a search from there finds nothing either.
    const std::size_t at = r.out.find(" my_text=\"", line);
    if (line == std::string::npos || at == std::string::npos) return std::string("(no field)");
    // 10 is the length of " my_text=" with its opening quote; the text runs from there to the next
    // quote.
    return r.out.substr(at + 10, r.out.find('"', at + 10) - at - 10);
  };
  const std::string before = field_text(25);
  // Makes sure there is text to copy; otherwise the last comparison could pass with two empty
  // strings.
  EXPECT_EQ(before.rfind("S2TXT_object_type=EDIT_test", 0), 0u) << before;
  EXPECT_EQ(field_text(35), "");
  EXPECT_EQ(field_text(50), before);
}

// Scripted and headless runs never read or write the player's settings: the M key, a broken
// file, nothing changes there.
TEST(Program, ScriptedRunsLeaveThePlayersSettingsAlone) {
  namespace fs = std::filesystem;
  const fs::path config = test::scratch_path("config");
  fs::create_directories(config / "vexo");
  const fs::path file = config / "vexo" / "settings.txt";
  // A value that is no number, so reading the file would have something to complain about, and
  // saving the muted sound would replace it.
  std::ofstream(file) << "volume=broken\n";
  const std::string mute = temp_file("mute.txt", "5 key press m\n6 key release m\n");
  const std::string env = "XDG_CONFIG_HOME=" + config.string() + " SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy";
  // One run without a window and one with a hidden window, as both kinds have to leave the file
  // alone.
  for (const std::string& args : {"--headless --frames 10 --input " + mute,
                                  "--frames 10 --input " + mute + " --screenshot " + test::scratch_path("s.png")}) {
    SCOPED_TRACE(args);
    ProgramRun r = run(args, env);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("settings"), std::string::npos) << r.out;
    // Byte for byte the same, so it was neither rewritten nor repaired.
    EXPECT_EQ(slurp(file.string()), "volume=broken\n");
  }
}

TEST(InputScript, RefusesMalformedLinesWithTheirNumber) {
  struct Case {
    const char* text;
    const char* error;  // "" when fine
  };
  const Case cases[] = {
      {"0 move 0 1 2\n", ""},
      {"  \n# only comments\n", ""},
      {"12 press 11 middle 5 5 # trailing comment\n", ""},
      {"3 text a # b\n", ""},
      {"x move 0 1 2\n", "line 1"},
      {"0 move 12 1 2\n", "line 1"},
      {"0 move 0 1\n", "line 1"},
      {"\n\n-1 move 0 1 2\n", "line 3"},
      {"0 key press nosuchkey\n", "line 1"},
      {"0 key hold a\n", "line 1"},
      {"0 jump\n", "line 1"},
      {"0 text\n", "line 1"},
      {"1.5 move 0 1 2\n", "line 1"},
      {"seed 7\n0 move 0 1 2\n", ""},
      {"# made with\nseed 9007199254740992 # the largest\n", ""},
      {"seed\n", "line 1"},
      {"seed -1\n", "line 1"},
      {"seed 1.5\n", "line 1"},
      {"seed 7 8\n", "line 1"},
      {"0 move 0 1 2\nseed 1\nseed 1\n", "line 3"},
  };
  for (const Case& c : cases) {
    InputScript s;
    std::string error;
    const bool ok = s.parse(c.text, error);
    // An empty expected error means that the script must parse: its first character is then the
    // terminating zero.
    EXPECT_EQ(ok, *c.error == 0) << c.text << " -> " << error;
    if (!ok) {
      EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
  }
  InputScript s;
  std::string error;
  // Frame 5 comes before frame 2 on purpose, and the two events of frame 5 must keep their order
  // when sorted.
  ASSERT_TRUE(s.parse("5 press 0 left 1 2\n2 move 0 3 4\n5 text a # b\n", error));
  ASSERT_EQ(s.events().size(), 3u);
  EXPECT_EQ(s.events()[0].frame, 2);       // sorted by frame
  EXPECT_EQ(s.events()[2].text, "a # b");  // text keeps its line
  EXPECT_FALSE(s.seed());
  // Parsing again on the same object replaces what it held: one event remains, not four, and the
  // seed is now set.
  ASSERT_TRUE(s.parse("seed 42\n0 move 0 1 2\n", error));
  EXPECT_EQ(s.seed(), 42u);
  EXPECT_EQ(s.events().size(), 1u);
  ASSERT_TRUE(s.parse("5 press 0 left 1 2\n2 move 0 3 4\n5 text a # b\n", error));
  Input in;
  // Plays the events of frame 2 alone, so the pointer is at the move's 3 and the press of frame 5
  // is still to come.
  s.feed(in, 2);
  EXPECT_EQ(in.x(0), 3);
  in.begin_frame();
  s.feed(in, 5);
  EXPECT_TRUE(in.pressed(0, Button::left));
  // Typing "a # b" ends with b, which shows that the # and what follows it reached the input.
  EXPECT_EQ(in.last_char(), "b");
}

TEST(InputScript, ARefusedScriptPlaysNothing) {
  // Events read before the bad line were kept, unsorted, and fed out of order.
  InputScript s;
  std::string error;
  // A good script goes in first, so the refusal also has to remove events that were there before.
  ASSERT_TRUE(s.parse("0 move 0 1 1\n", error));
  EXPECT_FALSE(s.parse("5 move 0 7 7\n1 move 0 3 3\n2 jump\n", error));
  EXPECT_TRUE(s.events().empty());
  EXPECT_EQ(s.length(), 0);
  Input in;
  // Covers frames 0, 1 and 5, where the moves of both scripts would play; the pointer must stay at
  // 0.
  for (int f = 0; f < 6; ++f) s.feed(in, f);
  EXPECT_EQ(in.x(0), 0);
}

TEST(RoomFile, MorePlacementsThanThePhysicsTakesRefuseTheRoom) {
  auto bricks = [](std::size_t n) {
    std::string text = "room many\npath p 0 0 10 10\n";
    for (std::size_t i = 0; i < n; ++i) text += "entity o_drawtext 400 300\n";
    return text;
  };
  std::vector<std::string> errors;
  // Exactly the limit is still accepted, without a message.
  const RoomDef full = parse_room(bricks(kMaxBodies), "many.room", errors);
  EXPECT_TRUE(errors.empty());
  EXPECT_FALSE(full.refused);
  EXPECT_EQ(full.entities.size(), static_cast<std::size_t>(kMaxBodies));

  // Over the limit, up to the 161,308 lines a room file of 4 MB can hold.
  for (const std::size_t n : {std::size_t(kMaxBodies) + 1, std::size_t(161308)}) {
    // Emptied for each size, so that the count of one below speaks for this parse alone.
    errors.clear();
    const RoomDef over = parse_room(bricks(n), "many.room", errors);
    EXPECT_TRUE(over.refused);
    EXPECT_TRUE(over.entities.empty());
    EXPECT_TRUE(over.paths.empty());
    ASSERT_EQ(errors.size(), 1u);
    // Placement kMaxBodies + 1 is the first too many, and the two opening lines put it on line
    // kMaxBodies + 3. One message is expected however many placements follow.
    EXPECT_EQ(errors[0], "many.room:" + std::to_string(kMaxBodies + 3) + ": more than " + std::to_string(kMaxBodies) +
                             " entities, the most bodies a room's physics takes; the room is refused");
  }

  // The program leaves the room out and says why.
  const std::string dir = assets_with_rooms("many", {{"few", "entity o_drawtext 1 1\n"}, {"many", bricks(161308)}});
  // The room "few" keeps the folder usable as game data, so the status 2 comes from asking for the
  // room that was left out.
  ProgramRun r = run("--headless --frames 2 --room many", "VEXO_ASSETS=" + dir);
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_NE(r.out.find("the room is refused"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("no room named many"), std::string::npos) << r.out;
}

TEST(RoomFile, ProblemsNameFileAndLineAndTheRestStillLoads) {
  std::vector<std::string> errors;
  RoomDef r = parse_room(
      "room here\nsize 320 240\ngravity 0 5\nbackground colour=255 htiled=1 image=bg\n"
      "entity o_drawtext 1 2 my_text=\"say \\\"hi\\\"\" after my_color=7\n"
      "entity nosuchtype 1 2\n"
      "size big 3\n"
      "entity o_drawtext 3 4 my_nothing=1\n"
      "entity o_drawtext 3 4 my_text=\"open\n"
      "wobble\n"
      "entity o_drawtext 5 6\n",
      "rooms/here.room", errors);
  EXPECT_EQ(r.name, "here");
  // The later "size big 3" must not disturb the width already read.
  EXPECT_EQ(r.width, 320);
  EXPECT_EQ(r.gravity_y, 5);
  EXPECT_EQ(r.background.colour, 255);
  EXPECT_TRUE(r.background.htiled);
  ASSERT_EQ(r.entities.size(), 2u);
  // An escaped quote inside a quoted value becomes a plain one and does not end the value.
  EXPECT_EQ(r.entities[0].before[0].second, "say \"hi\"");
  // What follows the word "after" is kept in a list of its own, apart from the keys ahead of it.
  EXPECT_EQ(r.entities[0].after[0], (std::pair<std::string, std::string>{"my_color", "7"}));
  EXPECT_EQ(r.entities[1].x, 5);
  const std::vector<std::string> want_prefix = {"rooms/here.room:6: ", "rooms/here.room:7: ", "rooms/here.room:8: ",
                                                "rooms/here.room:9: ", "rooms/here.room:10: "};
  ASSERT_EQ(errors.size(), want_prefix.size());
  // The file, the line and their order are fixed here, while the wording after them is left open.
  for (size_t i = 0; i < errors.size(); ++i) EXPECT_EQ(errors[i].rfind(want_prefix[i], 0), 0u) << errors[i];
}

}  // namespace
}  // namespace vexo
