#pragma once
// The online level store as the game sees it: where it is, the three requests (the wire is
// protocol/store_protocol.hpp), and what the solved-test entity does with a reply.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "protocol/store_protocol.hpp"

namespace vexo {

class Scene;
class Vexo_Solved_Test;
struct HttpReply;

struct StoreSettings {
  std::string base_url;  // scheme and host (and port), no trailing '/'
  std::string secret;    // signs uploads; the store holds the same
};

// The build's defaults, overridden by VEXO_STORE_URL and VEXO_STORE_SECRET when they are set and
// not empty.
StoreSettings store_settings_from_env(const std::function<const char*(const char*)>& getenv);
// The settings in force: read from the environment on first use, replaced by set_store_settings.
const StoreSettings& store_settings();
void set_store_settings(StoreSettings settings);

struct StoreRequest {
  std::string url;
  std::string body;
};

StoreRequest load_slot_request(const StoreSettings& s, int slot);
// The level text goes up as URL-safe Base64 without padding, signed with MD5 of the payload and
// the secret.
StoreRequest save_slot_request(const StoreSettings& s, int slot, std::string_view level_text);
StoreRequest load_level_request(const StoreSettings& s, std::string_view level_name);
// The solution of revision `rev` of the slot, whose level text is `level_text`: the input
// script of a play-test that solved it in `frames` frames.
StoreRequest solution_request(const StoreSettings& s, int slot, std::int64_t rev, std::string_view level_text,
                              std::int64_t frames, std::string_view script);

// Sends a request with the scene's HTTP client; returns the request number.
int send_store_request(Scene& scene, const StoreRequest& request);

// The level text a store reply carries: URL-safe Base64 (padding optional) of level text or of a
// zlib stream of it. Logs "Decompression failed (after online read)" when it is neither.
inline constexpr std::size_t kMaxStoreLevelBytes = std::size_t{16} << 20;
std::string store_reply_text(Scene& scene, std::string_view body);

// What a reply to a load of the slot tells the user: how many pieces came, that the slot is
// empty, or why nothing came.
std::string store_load_note(const HttpReply& reply, int slot);

// Every reply, whichever request it answers: its level text is logged and parsed into the scene,
// the next-level button goes, the countdown starts again and, without a Play/Edit button, play
// starts.
void script_store_reply(Vexo_Solved_Test& solved, const HttpReply& reply);

}  // namespace vexo
