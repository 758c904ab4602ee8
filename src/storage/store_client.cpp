/*
 * Builds the store's requests from the settings in force, sends them through the scene's HTTP
 * client and turns replies into level text. A request is a plain pair of URL and body, so building
 * one sends nothing. Replies reach script_store_reply through a handler registered during
 * start-up, and the request number tells those of the online browser from those that carry a
 * level.
 */
#include "storage/store_client.hpp"

#include <cstdlib>
#include <optional>

#include "editor/o_editor_history.hpp"
#include "editor/play_start.hpp"
#include "core/globals.hpp"
#include "protocol/codec.hpp"
#include "platform/http.hpp"
#include "platform/log.hpp"
#include "platform/services.hpp"
#include "play/Vexo_Solved_Test.hpp"
#include "runtime/scene.hpp"
#include "storage/button_text.hpp"

namespace vexo {
namespace {

// Built on the first call, so it does not depend on the start-up order of other source files. It
// stays empty until the settings are first read or set.
std::optional<StoreSettings>& current_settings() {
  static std::optional<StoreSettings> settings;
  return settings;
}

// Every solved-test entity hands its store replies here.
[[maybe_unused]] const bool kRepliesHandled = (set_store_reply_handler(&script_store_reply), true);

// Paths such as "/api/levels" are appended as they stand, so a slash left at the end of the base
// would come out double.
std::string without_trailing_slashes(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

}  // namespace

// The lookup is a parameter, so a caller can supply values without touching the process
// environment. It may return null for a name that is not set.
StoreSettings store_settings_from_env(const std::function<const char*(const char*)>& getenv) {
  StoreSettings s{VEXO_STORE_URL_DEFAULT, VEXO_STORE_SECRET_DEFAULT};
  if (const char* url = getenv("VEXO_STORE_URL"); url && *url) s.base_url = url;
  if (const char* secret = getenv("VEXO_STORE_SECRET"); secret && *secret) s.secret = secret;
  s.base_url = without_trailing_slashes(std::move(s.base_url));
  return s;
}

// The reference stays good after set_store_settings, which assigns into the same object: a holder
// then sees the new values.
const StoreSettings& store_settings() {
  auto& s = current_settings();
  if (!s) s = store_settings_from_env([](const char* name) { return std::getenv(name); });
  return *s;
}

void set_store_settings(StoreSettings settings) {
  settings.base_url = without_trailing_slashes(std::move(settings.base_url));
  current_settings() = std::move(settings);
}

// A load carries the fixed check in both target and body, where a save has a signature and its
// payload.
StoreRequest load_slot_request(const StoreSettings& s, int slot) {
  return {s.base_url + store::request_target(store::kSlotPath, std::to_string(slot), store::kLoadCheck),
          store::request_body(store::kLoadCheck)};
}

StoreRequest save_slot_request(const StoreSettings& s, int slot, std::string_view level_text) {
  // The signature is taken over the very string that goes into the body, so both must come from
  // this one payload.
  const std::string payload = store_payload(level_text);
  return {s.base_url + store::request_target(store::kSlotPath, std::to_string(slot), store_signature(payload, s.secret)),
          store::request_body(payload)};
}

StoreRequest load_level_request(const StoreSettings& s, std::string_view level_name) {
  // The name comes from a room or a level text: encoded, so it can only ever be the one value.
  return {s.base_url + store::request_target(store::kNamedPath, url_encode(level_name), store::kLoadCheck),
          store::request_body(store::kLoadCheck)};
}

StoreRequest solution_request(const StoreSettings& s, int slot, std::int64_t rev, std::string_view level_text,
                              std::int64_t frames, std::string_view script) {
  // The level is named by the MD5 of its payload form, the same form a save uploads, so a
  // different level text gives a different hash.
  const std::string fileno = std::to_string(slot), level = md5_hex(store_payload(level_text));
  const std::string payload = store_payload(script);
  // Slot, revision, frames, level hash and script all go into the check. The values appended below
  // must be these same ones, or the check no longer fits the request.
  const std::string check = store::solution_signature(fileno, rev, frames, level, payload, s.secret);
  StoreRequest r;
  r.url.append(s.base_url).append(store::kSolutionPath).append("?").append(store::kLevelField).append("=");
  r.url.append(fileno).append("&").append(store::kSolutionRevField).append("=").append(std::to_string(rev));
  r.url.append("&").append(store::kCheckField).append("=").append(check);
  r.body.append("&").append(store::kSolutionFramesField).append("=").append(std::to_string(frames));
  r.body.append("&").append(store::kSolutionLevelField).append("=").append(level);
  r.body.append(store::request_body(payload));
  return r;
}

int send_store_request(Scene& scene, const StoreRequest& request) {
  return scene.services().http().post(request.url, request.body);
}

std::string store_reply_text(Scene& scene, std::string_view body) {
  std::string text;
  const StorePayloadText kind = store_payload_text(body, text, kMaxStoreLevelBytes);
  if (kind == StorePayloadText::not_inflated || kind == StorePayloadText::not_base64)
    scene.services().log().line("Decompression failed (after online read)");
  return text;
}

std::string store_load_note(const HttpReply& reply, int slot) {
  const std::string name = "slot " + std::to_string(slot);
  if (!reply.ok) {
    // Status 0 is taken as no HTTP answer at all, any other failure as a refusal by the store.
    if (reply.status == 0) return "store not reachable, " + name + " not loaded";
    return "store refused the load (HTTP " + std::to_string(reply.status) + "), " + name + " not loaded";
  }
  std::string text;
  // The kind is not needed here: what counts is how many records the text holds. With none, the
  // size of the body tells an empty slot from one holding something else.
  store_payload_text(reply.body, text, kMaxStoreLevelBytes);
  const int records = count_level_records(text);
  if (records) return "loaded " + pieces(records) + " from " + name;
  return reply.body.empty() ? name + " is empty" : name + " holds no level";
}

void script_store_reply(Vexo_Solved_Test& solved, const HttpReply& reply) {
  Scene& s = solved.scene();
  // The online browser's pictures and lists, answered after it was left, are no level.
  if (globals(s).online_requests.erase(reply.request)) return;
  std::string text = store_reply_text(s, reply.body);
  s.services().log().line(text);
  // A level from the store is saved there: its autosave is nothing to offer back.
  if (auto* keeper = s.first<o_editor_history>()) keeper->store_replied(reply.request, reply.ok && !text.empty());
  // Comes last because it moves the text away, which the log and the history above still read.
  solved_test_parse_level_text(solved, std::move(text));
}

}  // namespace vexo
