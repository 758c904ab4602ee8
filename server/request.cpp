#include "request.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "protocol/codec.hpp"

namespace vexo::store {

LevelKey slot_key(int slot) { return LevelKey{Shelf::slot, std::to_string(slot)}; }

std::size_t max_body_for(std::size_t max_payload) {
  constexpr std::size_t kFieldsRoom = 4096;
  return max_payload > (SIZE_MAX - kFieldsRoom) / 3 ? SIZE_MAX : max_payload * 3 + kFieldsRoom;
}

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
  const auto alnum = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!alnum(name[0])) return false;
  return std::all_of(name.begin(), name.end(), [&](char c) { return alnum(c) || c == '.' || c == '_' || c == '-'; });
}

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// The one value of `key`: false when it is missing or given twice.
bool single(const Fields& fields, std::string_view key, std::string& value) {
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
  type = type.substr(0, type.find(';'));
  while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.remove_suffix(1);
  constexpr std::string_view kForm = "application/x-www-form-urlencoded";
  return type.size() == kForm.size() && std::equal(type.begin(), type.end(), kForm.begin(), [](char a, char b) {
           return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
         });
}

Decision refuse(Decision d, int status) {
  d.action = Action::refuse;
  d.status = status;
  d.payload.clear();
  return d;
}

}  // namespace

Decision decide(const RequestView& request, const RequestRules& rules) {
  Decision d;
  if (request.method != "POST") return refuse(std::move(d), 405);
  const std::size_t q = request.target.find('?');
  const std::string_view path = request.target.substr(0, q);
  const std::string_view query = q == std::string_view::npos ? std::string_view{} : request.target.substr(q + 1);
  if (path != kSlotPath && path != kNamedPath) return refuse(std::move(d), 404);
  if (request.body.size() > max_body_for(rules.max_payload)) return refuse(std::move(d), 413);

  Fields query_fields, body_fields;
  if (!is_form_content_type(request.content_type) || !form_decode(query, query_fields) ||
      !form_decode(request.body, body_fields)) {
    return refuse(std::move(d), 400);
  }
  std::string fileno, check;
  if (!single(query_fields, kLevelField, fileno) || !single(query_fields, kCheckField, check))
    return refuse(std::move(d), 400);
  if (path == kSlotPath) {
    int slot = 0;
    if (!parse_slot(fileno, slot)) return refuse(std::move(d), 400);
    d.key = slot_key(slot);
  } else {
    if (!valid_level_name(fileno)) return refuse(std::move(d), 400);
    d.key = LevelKey{Shelf::named, fileno};
  }
  d.key_valid = true;

  if (check == kLoadCheck) {
    d.action = Action::load;
    d.status = 200;
    return d;
  }
  if (!single(body_fields, kPayloadField, d.payload)) return refuse(std::move(d), 400);
  if (d.payload.size() > rules.max_payload) return refuse(std::move(d), 413);
  if (!constant_time_equal(check, store_signature(d.payload, rules.secret))) return refuse(std::move(d), 403);
  d.action = Action::save;
  d.status = 200;
  return d;
}

int failure_status(std::string_view error) { return is_unavailable(error) ? 503 : 500; }

Reply serve(const RequestView& request, const RequestRules& rules, LevelStorage& storage) {
  const Decision d = decide(request, rules);
  Reply reply;
  reply.status = d.status;
  if (d.key_valid) reply.level = d.key.id;
  if (d.action == Action::load) {
    std::optional<std::string> payload;
    reply.error = storage.latest(d.key, payload);
    if (reply.error.empty()) {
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
