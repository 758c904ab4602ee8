/*
 * Turns one store request into a Decision and then into a Reply, with no I/O apart from the
 * storage and solution calls. The first serve overload runs decide, which reads only the request
 * and the rules; the second carries the result out. Every refusal goes through refuse, so a
 * Decision whose action is load, save or solution has passed all of its checks. Solutions branch
 * off twice: into decide_solution for their fields and signature, and into take_solution for the
 * checks that need the stored revision. No state is kept here between requests.
 */
#include "request.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

#include "protocol/codec.hpp"
#include "solutions.hpp"

namespace vexo::store {

LevelKey slot_key(int slot) { return LevelKey{Shelf::slot, std::to_string(slot)}; }

// Percent-escaping turns one byte into three, so the default cap of 1048576 gives 1048576 * 3 +
// 4096 = 3149824. A cap too large for that sum yields SIZE_MAX instead of wrapping round to a
// small limit.
std::size_t max_body_for(std::size_t max_payload) {
  constexpr std::size_t kFieldsRoom = 4096;
  return max_payload > (SIZE_MAX - kFieldsRoom) / 3 ? SIZE_MAX : max_payload * 3 + kFieldsRoom;
}

// Three digits at most keep the value under 1000, so it cannot overflow. Leading zeros pass: "007"
// gives 7, and slot_key then writes "7", so both spellings reach the same level. `slot` is written
// only on success.
bool parse_slot(std::string_view text, int& slot) {
  if (text.empty() || text.size() > 3) return false;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value >= kSlots) return false;
  slot = value;
  return true;
}

bool valid_level_name(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  // Spelled-out ASCII ranges keep the answer independent of the locale.
  const auto alnum = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!alnum(name[0])) return false;
  return std::all_of(name.begin(), name.end(), [&](char c) { return alnum(c) || c == '.' || c == '_' || c == '-'; });
}

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// The one value of `key`: false when it is missing or given twice.
bool single(const Fields& fields, std::string_view key, std::string& value) {
  // `value` is overwritten by every match, so after a false return it may hold the last duplicate;
  // use it only when this returns true.
  int seen = 0;
  for (const auto& [k, v] : fields) {
    if (k != key) continue;
    value = v;
    ++seen;
  }
  return seen == 1;
}

bool is_form_content_type(std::string_view type) {
  if (type.empty()) return true;  // the header is optional; a body that does not decode is refused anyway
  // Parameters are cut off first, then the blanks before the semicolon:
  // "Application/X-WWW-Form-Urlencoded ; charset=utf-8" matches. Without a semicolon find gives
  // npos and the whole type stays.
  type = type.substr(0, type.find(';'));
  while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.remove_suffix(1);
  constexpr std::string_view kForm = "application/x-www-form-urlencoded";
  return type.size() == kForm.size() && std::equal(type.begin(), type.end(), kForm.begin(), [](char a, char b) {
           return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
         });
}

// Key and key_valid survive, so the log can still name the level of a refused request.
Decision refuse(Decision d, int status) {
  d.action = Action::refuse;
  d.status = status;
  d.payload.clear();
  return d;
}

// A whole number from `min` to `max`, in decimal digits.
bool parse_whole(std::string_view text, std::int64_t min, std::int64_t max, std::int64_t& out) {
  // Eighteen digits reach at most 999999999999999999, which fits in 64 bits, so the loop cannot
  // overflow. The callers' upper bound, INT64_MAX / 10, also has eighteen digits.
  if (text.empty() || text.size() > 18) return false;
  std::int64_t v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < min || v > max) return false;
  out = v;
  return true;
}

// Lower case only, because take_solution compares the digest as text.
bool is_md5_hex(std::string_view text) {
  return text.size() == 32 &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

Decision refuse_solution(Decision d, int status, std::string why) {
  d = refuse(std::move(d), status);
  d.why = std::move(why);
  return d;
}

Decision decide_solution(Decision d, const Fields& query, const Fields& body, const std::string& fileno,
                         const std::string& check, const RequestRules& rules) {
  std::string rev, frames;
  // The revision travels in the query, the other solution fields in the body.
  if (!single(query, kSolutionRevField, rev) || !parse_whole(rev, 1, INT64_MAX / 10, d.rev))
    return refuse_solution(std::move(d), 400, "no revision");
  if (!single(body, kSolutionFramesField, frames) || !parse_whole(frames, 1, INT64_MAX / 10, d.frames))
    return refuse_solution(std::move(d), 400, "no frame count");
  // 3600 frames make a minute, as the message reckons it.
  if (d.frames > kMaxSolutionFrames)
    return refuse_solution(std::move(d), 400,
                           "the solution lasts longer than " + std::to_string(kMaxSolutionFrames / 3600) + " minutes");
  if (!single(body, kSolutionLevelField, d.level_digest) || !is_md5_hex(d.level_digest))
    return refuse_solution(std::move(d), 400, "no digest of the level");
  if (!single(body, kPayloadField, d.payload) || d.payload.empty())
    return refuse_solution(std::move(d), 400, "no solution");
  if (d.payload.size() > rules.max_payload) return refuse_solution(std::move(d), 413, "the solution is too large");
  // The signature covers the level as the request spelled it, not the key: a request for "007"
  // must be signed over "007", though its key says "7".
  const std::string expected = solution_signature(fileno, d.rev, d.frames, d.level_digest, d.payload, rules.secret);
  if (!constant_time_equal(check, expected)) return refuse_solution(std::move(d), 403, "bad signature");
  d.action = Action::solution;
  d.status = 202;
  return d;
}

}  // namespace

Decision decide(const RequestView& request, const RequestRules& rules) {
  Decision d;
  if (request.method != "POST") return refuse(std::move(d), 405);
  const std::size_t q = request.target.find('?');
  const std::string_view path = request.target.substr(0, q);
  const std::string_view query = q == std::string_view::npos ? std::string_view{} : request.target.substr(q + 1);
  const bool solution = path == kSolutionPath;
  if (path != kSlotPath && path != kNamedPath && !solution) return refuse(std::move(d), 404);
  // Checked before decoding, so an oversized body costs no decoding work. The exact payload cap
  // can only be applied once the field is decoded.
  if (request.body.size() > max_body_for(rules.max_payload)) return refuse(std::move(d), 413);

  Fields query_fields, body_fields;
  if (!is_form_content_type(request.content_type) || !form_decode(query, query_fields) ||
      !form_decode(request.body, body_fields)) {
    return refuse(std::move(d), 400);
  }
  std::string fileno, check;
  if (!single(query_fields, kLevelField, fileno) || !single(query_fields, kCheckField, check))
    return refuse(std::move(d), 400);
  if (path == kSlotPath || solution) {
    int slot = 0;
    if (!parse_slot(fileno, slot)) return refuse(std::move(d), 400);
    d.key = slot_key(slot);
  } else {
    if (!valid_level_name(fileno)) return refuse(std::move(d), 400);
    d.key = LevelKey{Shelf::named, fileno};
  }
  d.key_valid = true;

  if (solution) return decide_solution(std::move(d), query_fields, body_fields, fileno, check, rules);
  // A load ends here, before the payload and signature checks, so it needs neither.
  if (check == kLoadCheck) {
    d.action = Action::load;
    d.status = 200;
    return d;
  }
  // The field must be present once but may be empty, unlike a solution's.
  if (!single(body_fields, kPayloadField, d.payload)) return refuse(std::move(d), 400);
  if (d.payload.size() > rules.max_payload) return refuse(std::move(d), 413);
  if (!constant_time_equal(check, store_signature(d.payload, rules.secret))) return refuse(std::move(d), 403);
  d.action = Action::save;
  d.status = 200;
  return d;
}

int failure_status(std::string_view error) { return is_unavailable(error) ? 503 : 500; }

namespace {

void take_solution(Decision d, LevelStorage& storage, SolutionChecks* solutions, Reply& reply) {
  const auto refused = [&](int status, const std::string& why) {
    reply.status = status;
    reply.error = "solution refused: " + why;
  };
  if (!solutions) return refused(503, "this store checks no solutions");
  std::optional<std::string> payload;
  // A non-empty string means the storage failed; an empty one with no payload means the revision
  // does not exist, which is a 404.
  if (std::string e = storage.revision(d.key, d.rev, payload); !e.empty()) {
    reply.status = failure_status(e);
    reply.error = std::move(e);
    return;
  }
  if (!payload) return refused(404, "no revision " + std::to_string(d.rev));
  // Ties the solution to the stored bytes, since the request's own digest only says which level
  // the sender had.
  if (md5_hex(*payload) != d.level_digest)
    return refused(409, "made for another level than revision " + std::to_string(d.rev));
  std::string script;
  // Decoded only now because the signature was made over the script as sent.
  std::string padded = base64_url_to_standard(d.payload);
  if (!base64_decode(padded, script)) return refused(400, "the solution is not Base64");
  reply.error = solutions->submit(d.key, d.rev, d.frames, std::move(script), reply.status);
  // An error that comes back with a status still below 400, such as the initial 202, would look
  // like success, so it becomes 503 or 500.
  if (!reply.error.empty() && reply.status < 400) reply.status = failure_status(reply.error);
}

}  // namespace

Reply serve(const RequestView& request, const RequestRules& rules, LevelStorage& storage, SolutionChecks* solutions) {
  return serve(decide(request, rules), storage, solutions);
}

// A refusal matches none of the branches and returns with the status set at the top.
Reply serve(Decision d, LevelStorage& storage, SolutionChecks* solutions) {
  Reply reply;
  reply.status = d.status;
  if (d.key_valid) reply.level = d.key.id;
  if (!d.why.empty()) reply.error = "solution refused: " + d.why;
  if (d.action == Action::solution) {
    take_solution(std::move(d), storage, solutions, reply);
    return reply;
  }
  if (d.action == Action::load) {
    std::optional<std::string> payload;
    reply.error = storage.latest(d.key, payload);
    if (reply.error.empty()) {
      // A level with no stored payload is no error: the reply stays 200 with an empty body.
      if (payload) reply.body = std::move(*payload);
    } else {
      reply.status = failure_status(reply.error);
    }
  } else if (d.action == Action::save) {
    reply.error = storage.append(d.key, d.payload, reply.revision);
    if (!reply.error.empty()) reply.status = failure_status(reply.error);
  }
  return reply;
}

}  // namespace vexo::store
