#pragma once
// One fuzz input for the level store's request handling, shared by the libFuzzer target and the
// test that replays the seed corpus.
//
// Input: a flag byte, then the query string, a LF, and the form body.
//   bits 0-1  path: the slot store, the named store, another path, or the query line taken as
//             the whole target
//   bits 2-3  content type: form, none, JSON, or form in capitals with a charset
//   bit 4     signs the request: "&check=" and the right signature for the body's first "dat"
//             are added to the query, so saves get past the signature check
//   bit 5     GET instead of POST
// Check: the decision equals that of a model written the slow way from the rules (a field at a
// time, a character at a time); a save's payload is within the cap and its signature right.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/codec.hpp"
#include "protocol/store_protocol.hpp"
#include "request.hpp"

namespace vexo::fuzz {

class StoreRequestFuzz {
 public:
  std::string run(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return "";
    const unsigned flags = data[0];
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t lf = rest.find('\n');
    std::string query(rest.substr(0, lf));
    const std::string body(lf == std::string_view::npos ? std::string_view{} : rest.substr(lf + 1));

    if (flags & 16) {
      std::string dat;
      if (first_value(body, "dat", dat)) query += "&check=" + md5_hex(dat + kRules.secret);
    }
    static constexpr std::string_view kPaths[] = {store::kSlotPath, store::kNamedPath, "/change/dorvan/other.php"};
    const std::string target = (flags & 3) == 3 ? query : std::string(kPaths[flags & 3]) + "?" + query;
    static constexpr std::string_view kTypes[] = {"application/x-www-form-urlencoded", "", "application/json",
                                                  "APPLICATION/X-WWW-FORM-URLENCODED; charset=utf-8"};
    const store::RequestView request{(flags & 32) ? "GET" : "POST", target, kTypes[(flags >> 2) & 3], body};

    const store::Decision got = store::decide(request, kRules);
    const Model want = model(request);
    if (got.action != want.action) return "action differs from the model";
    if (got.action == store::Action::refuse && got.status != want.status) return "refusal status differs from the model";
    if (got.action != store::Action::refuse && got.status != 200) return "accepted with a status other than 200";
    if (got.action != store::Action::refuse && !(got.key == want.key)) return "level differs from the model";
    if (got.payload != want.payload) return "payload differs from the model";
    if (got.action == store::Action::save && got.payload.size() > kRules.max_payload) return "saved over the cap";
    return "";
  }

 private:
  static inline const store::RequestRules kRules{"fuzz-secret", 64};

  struct Model {
    store::Action action = store::Action::refuse;
    int status = 0;
    store::LevelKey key;
    std::string payload;
  };

  // x-www-form-urlencoded, one character at a time; nullopt for a broken escape.
  static std::optional<std::vector<std::pair<std::string, std::string>>> fields(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> out;
    std::string key, value;
    bool in_value = false;
    const auto flush = [&] {
      if (!key.empty() || in_value) out.emplace_back(key, value);
      key.clear();
      value.clear();
      in_value = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
      std::string& into = in_value ? value : key;
      const char c = text[i];
      if (c == '&') {
        flush();
      } else if (c == '=' && !in_value) {
        in_value = true;
      } else if (c == '+') {
        into.push_back(' ');
      } else if (c == '%') {
        if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
          return std::nullopt;
        into.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
        i += 2;
      } else {
        into.push_back(c);
      }
    }
    flush();
    return out;
  }

  static bool first_value(std::string_view text, std::string_view key, std::string& value) {
    const auto f = fields(text);
    if (!f) return false;
    for (const auto& [k, v] : *f)
      if (k == key) {
        value = v;
        return true;
      }
    return false;
  }

  // The one value of `key`, or nullopt when it is missing or repeated.
  static std::optional<std::string> only(const std::vector<std::pair<std::string, std::string>>& f,
                                         std::string_view key) {
    std::optional<std::string> found;
    for (const auto& [k, v] : f) {
      if (k != key) continue;
      if (found) return std::nullopt;
      found = v;
    }
    return found;
  }

  static bool slot_text(const std::string& s) {
    if (s.empty() || s.size() > 3) return false;
    for (const char c : s)
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return std::stoi(s) <= 255;
  }

  static bool name_text(const std::string& s) {
    if (s.empty() || s.size() > 64 || !std::isalnum(static_cast<unsigned char>(s[0]))) return false;
    for (const char c : s) {
      const bool ascii_alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
      if (!ascii_alnum && c != '.' && c != '_' && c != '-') return false;
    }
    return true;
  }

  static Model refuse(int status) { return Model{store::Action::refuse, status, {}, ""}; }

  static Model model(const store::RequestView& r) {
    if (r.method != "POST") return refuse(405);
    const std::string target(r.target);
    const std::size_t q = target.find('?');
    const std::string path = target.substr(0, q), query = q == std::string::npos ? "" : target.substr(q + 1);
    const bool slots = path == store::kSlotPath;
    if (!slots && path != store::kNamedPath) return refuse(404);
    if (r.body.size() > kRules.max_payload * 3 + 4096) return refuse(413);
    std::string type(r.content_type.substr(0, r.content_type.find(';')));
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.pop_back();
    for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!type.empty() && type != "application/x-www-form-urlencoded") return refuse(400);
    const auto qf = fields(query), bf = fields(r.body);
    if (!qf || !bf) return refuse(400);
    const auto fileno = only(*qf, "fileno"), check = only(*qf, "check");
    if (!fileno || !check) return refuse(400);
    Model m;
    if (slots) {
      if (!slot_text(*fileno)) return refuse(400);
      m.key = store::slot_key(std::stoi(*fileno));
    } else {
      if (!name_text(*fileno)) return refuse(400);
      m.key = store::LevelKey{store::Shelf::named, *fileno};
    }
    if (*check == "load") {
      m.action = store::Action::load;
      return m;
    }
    const auto dat = only(*bf, "dat");
    if (!dat) return refuse(400);
    if (dat->size() > kRules.max_payload) return refuse(413);
    if (md5_hex(*dat + kRules.secret) != *check) return refuse(403);
    m.action = store::Action::save;
    m.payload = *dat;
    return m;
  }
};

}  // namespace vexo::fuzz
