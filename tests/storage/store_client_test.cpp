// The store buttons and the reply handling: the exact requests with scripted HTTP, then the
// client against a real vexo-store on a loopback port.
#include <gtest/gtest.h>

#include <csignal>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/level_area.hpp"
#include "core/level_text.hpp"
#include "editor/catalogue.hpp"
#include "protocol/codec.hpp"
#include "protocol/store_protocol.hpp"
#include "play/Vexo_Solved_Test.hpp"
#include "play/Vexo_Brick.hpp"
#include "play/button_parent.hpp"
#include "editor/WRAP_Test_StartStop.hpp"
#include "platform/files.hpp"
#include "storage/WRAP_button_LevelNo.hpp"
#include "storage/store_client.hpp"
#include "storage/storage_game.hpp"
#include "server/store_process.hpp"
#include "support/harness.hpp"

namespace vexo {
namespace {

using test::StorageGame;

// Each line is a type with its x and y, and each ends in a newline, so a test can append more
// entities. The palette is there because offer_brick() needs one, and its preview is itself a
// placeholder that the tests must tell apart from the level's pieces.
constexpr const char* kStoreButtons =
    "entity WRAP_button_LevelNo 400 40\n"
    "entity WRAP_Save_online 100 560\n"
    "entity WRAP_Load_online 250 560\n"
    "entity WRAP_EditorButton_choose_tile 700 60\n";

// Two records, of which one is a brick. The expected "2 pieces", the `made` count of 2 and the
// single Vexo_Brick once play starts all come from this text.
const std::string kLevel =
    "S2TXT_object_type=WRAP_Vexo_Brick\r\nx=300\r\ny=200\r\nmid=0\r\n"
    "S2TXT_object_type=WRAP_Vexo_Solid_square\r\nx=500\r\ny=300\r\nmid=0\r\n";

// The level's placeholders, the palette's preview left out.
int placeholders(StorageGame& game) {
  // The negated bool adds 1 for a piece of the level and 0 for the preview.
  int n = 0;
  game.scene().for_each<WRAP_platzhalter_obj_parent>(
      [&](WRAP_platzhalter_obj_parent& p) { n += !is_palette_preview(game.scene(), p.id()); });
  return n;
}

// Unlike placeholders(), this keeps the palette's preview. An editor without a level therefore
// gives exactly one "WRAP_Vexo_Brick", not an empty list.
std::vector<std::string> placeholder_types(StorageGame& game) {
  std::vector<std::string> out;
  game.scene().for_each<WRAP_platzhalter_obj_parent>(
      [&](WRAP_platzhalter_obj_parent& p) { out.push_back(std::string(p.type().name)); });
  return out;
}

// ---- the requests, with scripted HTTP

TEST(StoreRequests, SlotSaveAndLoadRequestsAreExactlyTheStoresProtocol) {
  StorageGame game;
  game.add_storage_room(kStoreButtons);
  game.start();
  game.step();
  // A reference to the live list: every click below that sends something makes it longer, so
  // sent[n] is the request of the n-th step of this test, counted from 0.
  const auto& sent = game.scripted_http->requests();
  const std::string base = "http://127.0.0.1:8787/change/dorvan/dat.php?fileno=";
  // Entering the room loads slot 0.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].url, base + "0&check=load");
  EXPECT_EQ(sent[0].body, "&dat=load");

  // An empty editor (the palette's preview is not part of the level) saves an empty payload
  // signed with the secret alone.
  game.offer_brick();
  auto& save = game.first<WRAP_Save_online>();
  EXPECT_EQ(save.my_button_text, "Speichere\r\nden Plan\r\nOnline");
  game.click_on(save);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].url, base + "0&check=" + md5_hex("test secret"));
  EXPECT_EQ(sent[1].body, "&dat=");
  EXPECT_EQ(save.my_obj_text, "");

  // A level: URL-safe Base64 without padding of its text, signed with MD5 of payload + secret.
  game.scene().destroy(game.first<WRAP_EditorButton_choose_tile>().my_new_o_created);
  // The preview was destroyed first, so only parsed pieces are in the scene. The saved text comes
  // from the level writer rather than from this string, which is why the decoded payload is
  // checked only for starting with the brick's record.
  parse_level_text(game.scene(), kLevel + "S2TXT_object_type=WRAP_Vexo_Hint\r\ntxt=a?b>c~\r\n",
                   LevelTextPath::standard, {});
  // The save and load buttons take their slot from this field, so setting it is enough to turn
  // fileno from 0 to 12.
  game.first<WRAP_button_LevelNo>().my_level_no = 12;
  game.step();
  game.click_on(save);
  ASSERT_EQ(sent.size(), 3u);
  // "&dat=" is five characters long; what follows is the payload as sent. The signature below is
  // computed over this encoded form, not over the decoded level text.
  const std::string payload = sent[2].body.substr(5);
  EXPECT_EQ(sent[2].body.substr(0, 5), "&dat=");
  // npos means that no character falls outside the URL-safe alphabet: a '+', '/' or '=' would be
  // found here and fail the test.
  EXPECT_EQ(payload.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
            std::string::npos);
  std::string decoded;
  ASSERT_TRUE(base64_decode(payload, decoded));
  EXPECT_EQ(decoded.find("S2TXT_object_type=WRAP_Vexo_Brick\r\n"), 0u);
  EXPECT_EQ(sent[2].url, base + "12&check=" + md5_hex(payload + "test secret"));
  EXPECT_EQ(save.my_note.text, "saving to slot 12...");

  // The load button clears the editor and asks for the slot again.
  game.click_on(game.first<WRAP_Load_online>());
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[3].url, base + "12&check=load");
  EXPECT_EQ(sent[3].body, "&dat=load");
  // No reply has been given yet, so the level's pieces went with the click itself, not with the
  // arrival of the slot.
  EXPECT_EQ(placeholder_types(game), std::vector<std::string>{"WRAP_Vexo_Brick"});
  // The level held a brick too, so the type alone cannot tell which one is left. The id proves
  // that it is the palette's current preview.
  EXPECT_EQ(game.first<WRAP_platzhalter_obj_parent>().id(), game.first<WRAP_EditorButton_choose_tile>().my_new_o_created);
}

// The order matters: play the level until it is solved, return to Edit, save, and only then answer
// with a revision. The solution is a second request that the save's reply sets off, so each stage
// counts the requests that followed the save.
TEST(StoreRequests, ASolvedPlayTestFollowsTheSaveOfItsLevelOnceTheReplyNamesTheRevision) {
  StorageGame game;
  game.add_storage_room(std::string(kStoreButtons) + "entity WRAP_Test_StartStop 700 500\n");
  game.start();
  game.step();
  std::string level;
  ASSERT_TRUE(read_file(std::string(VEXO_SOURCE_ASSETS) + "/levels/First_Click.txt", level));
  parse_level_text(game.scene(), level, LevelTextPath::standard, {});
  game.step();
  auto& play = game.first<WRAP_Test_StartStop>();
  const auto& solved = game.first<Vexo_Solved_Test>();
  game.click_on(play);
  game.step(100);
  game.click(350, 276);  // the white brick, once physics runs
  // Solved means my_time has come down to 0. The loop gives up after 900 frames, and the assertion
  // after it tells a level that was never solved from one that was.
  for (int i = 0; i < 900 && solved.my_time != 0; ++i) game.step();
  ASSERT_EQ(solved.my_time, 0);
  game.click_on(play);  // Edit
  const auto& sent = game.scripted_http->requests();
  auto& save = game.first<WRAP_Save_online>();
  // Clicks save, answers that request with status 200 and the given headers, and returns how many
  // further requests the answer caused. With 1 request before, 2 after the click and 3 after the
  // reply, the result is 3 - 1 - 1 = 1.
  const auto save_answered = [&](std::vector<std::pair<std::string, std::string>> headers) {
    // Taken before the click, because `sent` grows while the button is handled.
    const std::size_t before = sent.size();
    game.click_on(save);
    EXPECT_EQ(sent.size(), before + 1);
    game.scripted_http->respond(sent.back().request, 200, "", std::move(headers));
    // The reply is handled while frames are stepped, so a following solution can only show up in
    // `sent` after this.
    game.step(2);
    return sent.size() - before - 1;  // requests that followed the save
  };

  // A store that names no revision gets no solution.
  EXPECT_EQ(save_answered({}), 0u);
  EXPECT_EQ(save.my_note.text, "saved to slot 0");
  // One that does gets it for that revision, signed over every field.
  ASSERT_EQ(save_answered({{"x-vexo-revision", "17"}}), 1u);
  const std::string& url = sent.back().url;
  EXPECT_EQ(url.find("http://127.0.0.1:8787/change/dorvan/solution.php?fileno=0&rev=17&check="), 0u) << url;
  std::vector<std::pair<std::string, std::string>> body;
  // The fields are compared by position as well as by value: frames first, then the level's hash,
  // then the encoded input script.
  ASSERT_TRUE(form_decode(sent.back().body, body));
  ASSERT_EQ(body.size(), 3u);
  EXPECT_EQ(body[0].first, "frames");
  // The hash is taken over the level's payload, so it ties the solution to this exact text.
  // Computing it from the scene works because going back to Edit has restored the placeholders.
  EXPECT_EQ(body[1], (std::pair<std::string, std::string>{"level", md5_hex(store_payload(script_placeholders_2_text(game.scene())))}));
  std::string script;
  ASSERT_TRUE(base64_decode(body[2].second, script));
  // rfind from position 0 is a prefix test. The script has to begin with its seed and contain the
  // click at 350, 276 made above, which shows that it is the recording of this play-test.
  EXPECT_EQ(script.rfind("seed 1\n", 0), 0u) << script;
  EXPECT_NE(script.find(" press 0 left 350 276\n"), std::string::npos) << script;
  // The 6 skips "check=" itself, leaving the signature up to the end of the URL. It is recomputed
  // from slot, revision, frame count, level hash and encoded script, so a change to one of them in
  // the request would show.
  EXPECT_EQ(url.substr(url.find("check=") + 6),
            store::solution_signature("0", 17, std::stoll(body[0].second), body[1].second, body[2].second,
                                      "test secret"));
  EXPECT_EQ(save.my_note.text, "saved to slot 0, sending its solution...");
  // A refused solution does not undo the save: the note still says that the level was saved and
  // adds the status.
  game.scripted_http->respond(sent.back().request, 409);
  game.step(2);
  EXPECT_EQ(save.my_note.text, "saved to slot 0; the store refused its solution (HTTP 409)");

  // Changed since the play-test, the level goes alone.
  for (auto* p : game.all<WRAP_platzhalter_obj_parent>())
    if (!is_palette_preview(game.scene(), p->id())) {
      // One missing piece is enough to make the level differ from the one that was played. The
      // preview is passed over because it is not part of the saved text, so destroying it would
      // change nothing.
      game.scene().destroy(*p);
      break;
    }
  game.step();
  // This reply names a revision, unlike the first one, and still no solution may follow.
  EXPECT_EQ(save_answered({{"X-Vexo-Revision", "18"}}), 0u);
  EXPECT_EQ(save.my_note.text, "saved to slot 0");
}

// Slots run from 0 to 255 and wrap at both ends. A click right of the button's centre counts up;
// one to the left counts down, and so does one exactly on the centre, as 7 with dx 0 giving 6
// shows.
TEST(StoreRequests, TheSlotButtonWrapsAndClearsBeforeEachLoad) {
  struct Case {
    int from;
    double dx;
    int to;
  };
  for (const Case c : {Case{255, 10, 0}, Case{0, -10, 255}, Case{7, 10, 8}, Case{7, 0, 6}}) {
    SCOPED_TRACE(c.from);
    StorageGame game;
    game.add_storage_room(kStoreButtons);
    game.start();
    game.step();
    auto& slot = game.first<WRAP_button_LevelNo>();
    slot.my_level_no = c.from;
    // Something for the click to clear. It has the preview's type, so if it stayed, the list below
    // would hold two names instead of one.
    game.make<WRAP_Vexo_Brick>(300, 300);
    game.click_on(slot, c.dx);
    EXPECT_EQ(slot.my_level_no, c.to);
    EXPECT_EQ(placeholder_types(game), std::vector<std::string>{"WRAP_Vexo_Brick"});  // the preview only
    EXPECT_EQ(game.scripted_http->requests().back().url,
              "http://127.0.0.1:8787/change/dorvan/dat.php?fileno=" + std::to_string(c.to) + "&check=load");
    // The slot button makes the placeholders editable and shows its number.
    EXPECT_TRUE(game.first<WRAP_platzhalter_obj_parent>().my_flag_editable);
    // Looks through the text calls of the last drawn frame for the number as a whole string, so
    // the check covers what the player sees and not just the field.
    bool drawn = false;
    for (const DrawCall& d : game.drawn().frames().back().calls)
      drawn = drawn || (d.kind == DrawKind::text && d.text == std::to_string(c.to));
    EXPECT_TRUE(drawn);
  }
}

TEST(StoreReplies, TheLoadButtonsSayWhatEachLoadBrought) {
  struct Case {
    const char* name;
    long status;
    std::string body;
    const char* note;
  };
  // The status is judged before the body: 0 stands for no answer at all, and other failures are
  // named by their number. With 200, an empty body is an empty slot, while a body that decodes but
  // has no records is reported as no level.
  const Case cases[] = {
      {"a level", 200, store_payload(kLevel), "loaded 2 pieces from slot 3"},
      {"an empty slot", 200, "", "slot 3 is empty"},
      {"something else", 200, store_payload("hello"), "slot 3 holds no level"},
      {"no store", 0, "", "store not reachable, slot 3 not loaded"},
      {"a refusal", 500, "", "store refused the load (HTTP 500), slot 3 not loaded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StorageGame game;
    game.add_storage_room(kStoreButtons);
    game.start();
    game.step();
    auto& slot = game.first<WRAP_button_LevelNo>();
    auto& load = game.first<WRAP_Load_online>();
    // Both buttons end up asking for slot 3, one directly and one by counting down from 4, so a
    // single expected note serves for both.
    slot.my_level_no = 3;
    // The load button, then the slot button (from slot 4 down to 3): each says it is loading,
    // then what came, whatever the other's reply.
    game.click_on(load);
    EXPECT_EQ(load.my_load.note.text, "loading slot 3...");
    slot.my_level_no = 4;
    game.click_on(slot, -10);
    EXPECT_EQ(slot.my_load.note.text, "loading slot 3...");
    // The room start's load of slot 0 is still unanswered at the front of this list. Only the last
    // two requests belong to the clicks: with three in the list, the loop answers 1 and 2. The
    // size check also keeps the unsigned subtraction from wrapping.
    const auto& requests = game.scripted_http->requests();
    ASSERT_GE(requests.size(), 2u);
    for (std::size_t i = requests.size() - 2; i < requests.size(); ++i)
      ASSERT_TRUE(game.scripted_http->respond(requests[i].request, c.status, c.body));
    game.step(2);
    // Each button counts the pieces of its own reply. Two level replies arrive here, and both
    // notes still say 2 pieces.
    EXPECT_EQ(load.my_load.note.text, c.note);
    EXPECT_EQ(slot.my_load.note.text, c.note);
  }
}

TEST(StoreReplies, EveryReplyIsDecodedInflatedIfNeededAndParsed) {
  struct Case {
    const char* name;
    std::string body;
    int made;
    bool decompression_failed;
  };
  std::string padded = base64_encode(kLevel, true, true);
  // A plain level must not log a failed decompression, although it was never compressed. An empty
  // body and text without records do log it, and make no pieces.
  const Case cases[] = {
      {"plain", store_payload(kLevel), 2, false},
      {"padded", padded, 2, false},
      {"zlib", store_payload(zlib_deflate(kLevel)), 2, false},
      {"empty slot", "", 0, true},
      {"not base64", "<html>oops</html>", 0, true},
      {"base64 of junk", store_payload("no level here"), 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StorageGame game;
    // Without a palette there is no preview, and without a slot button the request is sent by
    // hand.
    game.add_storage_room("entity Vexo_Solved_Test 40 40\n");
    game.start();
    game.step();
    // The state after a solved level: the next-level button is up and the time has run out. Each
    // reply, even a useless one, has to remove the button and set the time back to 5.
    game.scene().create<button_nextlevel>(400, 300);
    game.first<Vexo_Solved_Test>().my_time = 0;
    // Queued ahead of the request, so the single step after sending it is enough to deliver the
    // reply.
    game.scripted_http->queue_reply(200, c.body);
    send_store_request(game.scene(), load_slot_request(store_settings(), 3));
    game.step();
    EXPECT_EQ(placeholders(game), c.made);
    EXPECT_EQ(game.host.log.contains("Decompression failed (after online read)"), c.decompression_failed);
    if (c.made) {
      EXPECT_TRUE(game.host.log.contains(kLevel));
    }
    EXPECT_FALSE(game.scene().exists<button_nextlevel>());
    EXPECT_EQ(game.first<Vexo_Solved_Test>().my_time, 5);
    // A level grows this 800 x 600 play room to the level area; a reply without one leaves it.
    EXPECT_EQ(game.scene().room_width(), c.made ? kLevelArea.width : 800);
    EXPECT_EQ(game.scene().room_height(), c.made ? kLevelArea.height : 600);
    // No Play/Edit button: play starts, the placeholders become their bodies a frame later.
    game.step();
    EXPECT_EQ(game.scene().count<Vexo_Brick>(), c.made ? 1 : 0);
  }
}

// ---- against a real store

class RealStore : public ::testing::Test {
 protected:
  static constexpr const char* kSecret = "round trip secret";
  // Each test gets its own store process. The port is read from the running store, so the URL can
  // only be built after start(), and a failed start ends the test before its body runs.
  void SetUp() override {
    ASSERT_TRUE(store.start({"--listen", "127.0.0.1", "--db", test::scratch_path("store.sqlite"), "--secret", kSecret}))
        << store.first_line();
    url = "http://127.0.0.1:" + std::to_string(store.port());
  }
  // An editor room pointed at the store.
  std::unique_ptr<StorageGame> editor(const std::string& url, const std::string& secret = kSecret) {
    auto game = std::make_unique<StorageGame>(/*real_http=*/true);
    // The settings live outside the game object. They have to be in place before start(), because
    // entering the room already sends a load.
    set_store_settings({url, secret});
    game->add_storage_room(std::string(kStoreButtons) + "entity WRAP_Test_StartStop 20 580\n");
    game->start();
    EXPECT_TRUE(game->step_until_replied());  // the slot-0 load of the room start
    game->offer_brick();
    return game;
  }
  test::StoreProcess store;
  std::string url;
};

TEST_F(RealStore, ASavedLevelLoadsBackPlainOrCompressed) {
  auto game = editor(url);
  parse_level_text(game->scene(), kLevel, LevelTextPath::standard, {});
  game->offer_brick();
  game->step();
  std::string records;
  // Read after offer_brick(), which replaces the preview; an id taken earlier would no longer
  // match, and the new preview would be counted as part of the level.
  const EntityId preview = game->first<WRAP_EditorButton_choose_tile>().my_new_o_created;
  game->scene().for_each<WRAP_platzhalter_obj_parent>([&](WRAP_platzhalter_obj_parent& p) {
    if (p.id() != preview) records += test::record_of(p);
  });
  auto& slot = game->first<WRAP_button_LevelNo>();
  // Any slot but 0 will do: slot 0 is loaded at each room start and stays empty here, so a level
  // seen later can only come from the click on the load button.
  slot.my_level_no = 12;
  auto& save = game->first<WRAP_Save_online>();
  game->click_on(save);
  ASSERT_TRUE(game->step_until_replied());
  EXPECT_EQ(save.my_note.text, "saved to slot 12");

  // Slot 13 holds the same level compressed, as an older client may have stored it.
  send_store_request(game->scene(), save_slot_request(store_settings(), 13, zlib_deflate(records)));
  ASSERT_TRUE(game->step_until_replied());

  // Each slot is loaded into an editor of its own, so no piece from the writing editor or from the
  // other slot can make the comparison succeed.
  for (int n : {12, 13}) {
    SCOPED_TRACE(n);
    auto fresh = editor(url);
    fresh->first<WRAP_button_LevelNo>().my_level_no = n;
    fresh->host.log.clear();  // the room start's load of the empty slot 0 failed to inflate
    fresh->click_on(fresh->first<WRAP_Load_online>());
    ASSERT_TRUE(fresh->step_until_replied());
    // What came back is the level without the preview; the fresh preview stands beside it.
    std::string loaded;
    const EntityId fresh_preview = fresh->first<WRAP_EditorButton_choose_tile>().my_new_o_created;
    fresh->scene().for_each<WRAP_platzhalter_obj_parent>([&](WRAP_platzhalter_obj_parent& p) {
      if (p.id() != fresh_preview) loaded += test::record_of(p);
    });
    // The records are joined in scene order, so this compares the order of the pieces as well as
    // their contents.
    EXPECT_EQ(loaded, records);
    EXPECT_FALSE(fresh->host.log.contains("Decompression failed (after online read)"));
  }
}

TEST_F(RealStore, TwoSlotClicksBeforeTheFirstReplyLoadBothSlots) {
  auto writer = editor(url);
  // One piece of a different type per slot, so the types in the editor tell which replies arrived.
  const std::string brick = "S2TXT_object_type=WRAP_Vexo_Brick\r\nx=300\r\ny=200\r\nmid=0\r\n";
  const std::string ring = "S2TXT_object_type=WRAP_Vexo_MetalRing\r\nx=350\r\ny=250\r\nmid=0\r\n";
  send_store_request(writer->scene(), save_slot_request(store_settings(), 1, brick));
  send_store_request(writer->scene(), save_slot_request(store_settings(), 2, ring));
  ASSERT_TRUE(writer->step_until_replied());

  auto game = editor(url);
  auto& slot = game->first<WRAP_button_LevelNo>();
  // Right of the button's centre, so both releases count up: slot 0 to 1, then 1 to 2.
  game->move(slot.x + 20, slot.y);
  game->step();
  // Two releases between the same two frames: no reply can come between them.
  slot.on_left_release();
  slot.on_left_release();
  EXPECT_EQ(slot.my_level_no, 2);
  ASSERT_TRUE(game->step_until_replied());
  // Clearing happens at the click and not at the reply, so the second reply does not remove what
  // the first one brought, and both slots' pieces stay.
  std::vector<std::string> types = placeholder_types(*game);
  EXPECT_EQ(std::count(types.begin(), types.end(), "WRAP_Vexo_MetalRing"), 1);
  EXPECT_EQ(std::count(types.begin(), types.end(), "WRAP_Vexo_Brick"), 2);  // slot 1's and the preview
}

TEST_F(RealStore, AnEmptyEditorSavesAnEmptyLevel) {
  auto game = editor(url);
  auto& save = game->first<WRAP_Save_online>();
  game->offer_brick();
  game->click_on(save);
  ASSERT_TRUE(game->step_until_replied());
  EXPECT_EQ(save.my_note.text, "saved to slot 0");  // the store took the secret-only signature
  game->click_on(game->first<WRAP_Load_online>());
  ASSERT_TRUE(game->step_until_replied());
  EXPECT_EQ(placeholder_types(*game), std::vector<std::string>{"WRAP_Vexo_Brick"});  // the preview alone
}

TEST_F(RealStore, AFailedSaveSaysSoAndChangesNothing) {
  struct Case {
    const char* name;
    bool stopped;
    std::string secret;
    std::string note;
  };
  // "store down" has to come last: it stops the fixture's store, and nothing starts it again. The
  // wrong secret does not disturb the room start, because a load carries "check=load" in place of
  // a signature.
  const Case cases[] = {
      {"wrong secret", false, "not the secret", "store refused the level (HTTP 403), level not saved"},
      {"store down", true, kSecret, "store not reachable, level not saved"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto game = editor(url, c.secret);
    parse_level_text(game->scene(), kLevel, LevelTextPath::standard, {});
    game->step();
    // Stopped only after the editor has had its first reply, so the save is the first request that
    // finds no store.
    if (c.stopped) store.stop(SIGTERM);
    const std::vector<std::string> before = placeholder_types(*game);
    auto& save = game->first<WRAP_Save_online>();
    game->click_on(save);
    ASSERT_TRUE(game->step_until_replied());
    EXPECT_EQ(save.my_note.text, c.note);
    EXPECT_EQ(placeholder_types(*game), before);
    // The note stays a few seconds, then goes.
    game->step(ButtonNote::kSeconds * 60 + 1);
    EXPECT_EQ(save.my_note.text, "");
  }
}

TEST_F(RealStore, ASaveOverTheStoresLimitSaysSo) {
  ASSERT_EQ(store.stop(SIGTERM), 0);
  ASSERT_TRUE(store.start({"--listen", "127.0.0.1", "--db", test::scratch_path("limited.sqlite"), "--secret", kSecret,
                           "--saves-per-minute", "1"}));
  // Built from the new port, because `url` still names the store that was stopped above.
  auto game = editor("http://127.0.0.1:" + std::to_string(store.port()));
  parse_level_text(game->scene(), kLevel, LevelTextPath::standard, {});
  game->step();
  auto& save = game->first<WRAP_Save_online>();
  // The order is the test: the first save uses up the one allowed per minute, and the second, sent
  // right after it, gets the 429.
  for (const char* note : {"saved to slot 0", "store refused the level (HTTP 429), level not saved"}) {
    game->click_on(save);
    ASSERT_TRUE(game->step_until_replied());
    EXPECT_EQ(save.my_note.text, note);
  }
}

}  // namespace
}  // namespace vexo
