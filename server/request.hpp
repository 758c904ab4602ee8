#pragma once
// The store's request handling without sockets: what a request asks for, whether it may, and
// the reply. The HTTP layer only copies fields in and out.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "protocol/store_protocol.hpp"
#include "storage.hpp"

namespace vexo::store {

// For load balancers and monitors: 200 while the database answers, else 503.
inline constexpr std::string_view kHealthPath = "/healthz";
inline constexpr std::size_t kDefaultMaxPayload = std::size_t{1} << 20;

struct RequestRules {
  std::string secret;
  std::size_t max_payload = kDefaultMaxPayload;
};

// The largest form body worth reading for a payload cap: every payload byte percent-escaped,
// plus room for the other fields.
std::size_t max_body_for(std::size_t max_payload);

// A request as it came off the wire. `target` is the raw path and query ("/p?a=b"), not
// percent-decoded; `content_type` is empty when the header is missing.
struct RequestView {
  std::string_view method;
  std::string_view target;
  std::string_view content_type;
  std::string_view body;
};

enum class Action { refuse, load, save, solution };

class SolutionChecks;

// What a request asks for. A load is told from a save by its check: the game sends the word
// "load" there for a load and a 32-digit signature for a save, so no save can pass for a load.
struct Decision {
  Action action = Action::refuse;
  int status = 400;  // the reply status of a refusal
  LevelKey key;      // set once the level named by the request is valid
  bool key_valid = false;
  std::string payload;  // of a save, or a solution's script as sent
  // Of a solution: the revision it solves, its frames and the digest of that revision's payload.
  std::int64_t rev = 0;
  std::int64_t frames = 0;
  std::string level_digest;
  std::string why;  // what a refused solution lacks, for the log
};

// Checks in this order: method (405), path (404), form encoding of query and body (400),
// the level (400), a solution's revision, frames (up to kMaxSolutionFrames) and level digest
// (400), the payload's presence (400) and size (413), the signature (403).
Decision decide(const RequestView& request, const RequestRules& rules);

// A slot number as the game writes it: decimal digits, 0 to kSlots - 1.
bool parse_slot(std::string_view text, int& slot);
// A level name: 1 to 64 letters, digits, ".", "_" or "-", starting with a letter or digit (so it
// is also a safe file name).
bool valid_level_name(std::string_view name);

struct Reply {
  int status = 200;
  // The game parses every reply as a level, whatever it answers; so only a load's reply has a
  // body, and refusals and saves answer an empty one.
  std::string body;
  std::int64_t revision = 0;  // of a save
  std::string level;          // the slot number or level name, for the log; empty when invalid
  std::string error;          // a storage failure, for the log
};

// The status of a storage failure: 503 while the database is unavailable, else 500.
int failure_status(std::string_view error);

// Decides and carries the decision out on the storage. A refused request never touches it.
// A solution goes to `solutions` for its check (202), once its revision is found (else 404)
// and holds the level it was made for (else 409); without `solutions` it is refused (503).
Reply serve(const RequestView& request, const RequestRules& rules, LevelStorage& storage,
            SolutionChecks* solutions = nullptr);
// The same, for a request already decided.
Reply serve(Decision decision, LevelStorage& storage, SolutionChecks* solutions = nullptr);

}  // namespace vexo::store
