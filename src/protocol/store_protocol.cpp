/*
 * Turns levels and solutions into the store's requests and reads stored payloads back as text. A
 * save is encoded by store_payload first, because store_signature hashes the encoded payload
 * followed by the secret, not the level text. Texts are joined as given, so escaping is up to the
 * caller.
 */
#include "protocol/store_protocol.hpp"

#include <utility>

#include "protocol/codec.hpp"

namespace vexo::store {

std::string request_target(std::string_view path, std::string_view level, std::string_view check) {
  std::string target;
  // The 16 covers the separators and field names: "?fileno=" is 8 characters and "&check=" 7.
  target.reserve(path.size() + level.size() + check.size() + 16);
  target.append(path).append("?").append(kLevelField).append("=").append(level);
  target.append("&").append(kCheckField).append("=").append(check);
  return target;
}

std::string request_body(std::string_view payload) {
  std::string body;
  body.reserve(payload.size() + 5);
  body.append("&").append(kPayloadField).append("=").append(payload);
  return body;
}

std::string solution_signature(std::string_view slot, std::int64_t rev, std::int64_t frames,
                               std::string_view level_digest, std::string_view payload, std::string_view secret) {
  // The "&" keeps neighbouring numbers apart: revision 1 with 23 frames must not sign like
  // revision 12 with 3.
  std::string signed_text(slot);
  signed_text.append("&").append(std::to_string(rev)).append("&").append(std::to_string(frames)).append("&");
  signed_text.append(level_digest).append("&").append(payload);
  return store_signature(signed_text, secret);
}

}  // namespace vexo::store

namespace vexo {

std::string store_payload(std::string_view level_text) { return base64_encode(level_text, true, false); }

std::string store_signature(std::string_view payload, std::string_view secret) {
  std::string signed_text;
  signed_text.reserve(payload.size() + secret.size());
  signed_text.append(payload).append(secret);
  return md5_hex(signed_text);
}

StorePayloadText store_payload_text(std::string_view payload, std::string& text, std::size_t max_text) {
  std::string decoded;
  if (!base64_decode(payload, decoded)) {
    text.clear();
    return StorePayloadText::not_base64;
  }
  // The marker may stand anywhere in the decoded bytes, and it is looked for first so that plain
  // text never reaches the inflater.
  if (decoded.find("S2TXT_object_type") != std::string::npos) {
    text = std::move(decoded);
    return StorePayloadText::level_text;
  }
  // A failed inflate clears `text`, so the decoded bytes are moved in only afterwards.
  if (zlib_inflate(decoded, text, max_text)) return StorePayloadText::inflated;
  text = std::move(decoded);
  return StorePayloadText::not_inflated;
}

}  // namespace vexo
