#pragma once
// One fuzz input for the game's handling of a store reply, shared by the libFuzzer target and the
// test that replays the seed corpus. Include it from exactly one source file per program.
//
// Input: the reply body as it comes off the wire. Checks:
// - the text it carries is at most the cap, and "Decompression failed (after online read)" is
//   logged exactly when the body is no Base64, or Base64 of neither level text nor a zlib stream
//   that inflates within the cap;
// - the reply, handled by the solved-test entity, removes the next-level button and starts the
//   countdown again at 5, whatever it holds;
// - it makes at most kMaxLevelRecords entities;
// - the same level text sent again, now as a plain payload, makes as many entities as the
//   first reply did.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/globals.hpp"
#include "core/level_text.hpp"
#include "core/registries.hpp"
#include "protocol/codec.hpp"
#include "protocol/store_protocol.hpp"
#include "app/host.hpp"
#include "runtime/physics.hpp"
#include "play/Vexo_Solved_Test.hpp"
#include "play/button_parent.hpp"
#include "runtime/scene.hpp"
#include "storage/store_client.hpp"

namespace vexo::fuzz {

class StoreReplyFuzz {
 public:
  // Returns "" when every check holds, otherwise what failed.
  std::string run(const std::uint8_t* data, std::size_t size) {
    if (!host_ || ++runs_ % kRunsPerGame == 0) restart();
    const std::string body(reinterpret_cast<const char*>(data), size);

    std::string text;
    const StorePayloadText kind = store_payload_text(body, text, kMaxStoreLevelBytes);
    if (text.size() > kMaxStoreLevelBytes) return "the reply's text passed the cap";
    const bool should_fail = kind == StorePayloadText::not_inflated || kind == StorePayloadText::not_base64;

    const int first = reply_and_count(body);
    if (first < 0) return failure_;
    if (first > static_cast<int>(kMaxLevelRecords)) return "the reply made more entities than a level text may";
    const bool failed = host_->log.contains("Decompression failed (after online read)");
    if (failed != should_fail) return "the decompression message does not match the reply";

    if (kind != StorePayloadText::not_base64 && text.find("S2TXT_object_type") != std::string::npos) {
      const int second = reply_and_count(store_payload(text));
      if (second < 0) return failure_;
      if (second != first) return "the same level as a plain payload made another number of entities";
    }
    return "";
  }

 private:
  static constexpr int kRunsPerGame = 20000;

  // Delivers one reply; the number of entities it made, or -1 with failure_ set.
  int reply_and_count(const std::string& body) {
    Scene& scene = host_->scene();
    scene.restart_room();
    host_->frame();
    host_->log.clear();
    auto* solved = scene.first<Vexo_Solved_Test>();
    if (!solved) return fail("no solved-test entity");
    solved->my_time = 0;
    scene.create<button_nextlevel>(400, 300);
    const std::size_t before = scene.all_ids().size();
    http_->queue_reply(200, body);
    scene.services().http().post("http://store.invalid/change/dorvan/dat.php?fileno=0&check=load", "&dat=load");
    host_->frame();
    solved = scene.first<Vexo_Solved_Test>();
    if (!solved) return fail("the reply removed the solved-test entity");
    if (scene.exists<button_nextlevel>()) return fail("the next-level button is still there");
    if (solved->my_time != 5) return fail("the countdown did not start again");
    return static_cast<int>(scene.all_ids().size()) - static_cast<int>(before) + 1;  // the button went
  }

  int fail(std::string why) {
    failure_ = std::move(why);
    return -1;
  }

  void restart() {
    host_ = std::make_unique<Host>();
    host_->physics = std::make_unique<NullPhysics>();
    auto http = std::make_unique<ScriptedHttp>();
    http_ = http.get();
    host_->http = std::move(http);
    std::vector<std::string> errors;
    host_->rooms.push_back(parse_room("room L_Fuzz_Reply\nsize 800 600\nentity Vexo_Solved_Test 40 40\n", "reply.room", errors));
    Scene& scene = host_->start();
    script_S2TXT_init(globals(scene));
    script_BackGround_List_init(globals(scene));
  }

  std::unique_ptr<Host> host_;
  ScriptedHttp* http_ = nullptr;
  std::string failure_;
  long runs_ = 0;
};

}  // namespace vexo::fuzz
