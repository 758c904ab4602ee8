#pragma once
// The level store's protocol, the one description the game's store client and the store server
// both build on: the two paths, the form fields of a request, the slot count, how a save's
// payload is made and signed, and how a stored payload reads back as level text.
//
// A request is a POST to one of the paths with the query "fileno=LEVEL&check=CHECK" and the form
// body "&dat=PAYLOAD". LEVEL is a slot number (0 to kSlots - 1) or a level name; CHECK is the word
// "load" for a load, whose body is "&dat=load", or the save's signature for a save.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vexo::store {

// The editor's numbered slots.
inline constexpr std::string_view kSlotPath = "/change/dorvan/dat.php";
// Levels by name: the after-solved button's next level.
inline constexpr std::string_view kNamedPath = "/change/vexo/dat.php";
inline constexpr int kSlots = 256;

// The form fields: the level (query), the check (query) and the payload (body).
inline constexpr std::string_view kLevelField = "fileno";
inline constexpr std::string_view kCheckField = "check";
inline constexpr std::string_view kPayloadField = "dat";
// The check of a load, and its body's payload.
inline constexpr std::string_view kLoadCheck = "load";
// The revision a save made, in this header of the store's reply to it.
inline constexpr std::string_view kRevisionHeader = "X-Vexo-Revision";

// The solution of a slot's revision: the input script of a play-test that solved it, sent after
// the save's reply named the revision. A POST to kSolutionPath with the query
// "fileno=SLOT&rev=REV&check=SIGNATURE" and the form body "&frames=FRAMES&level=DIGEST&dat=SCRIPT":
// SCRIPT is the script as store_payload encodes a level, DIGEST md5_hex of the revision's payload.
inline constexpr std::string_view kSolutionPath = "/change/dorvan/solution.php";
inline constexpr std::string_view kSolutionRevField = "rev";        // the revision (query)
inline constexpr std::string_view kSolutionFramesField = "frames";  // from the play start to solved (body)
inline constexpr std::string_view kSolutionLevelField = "level";    // the digest of its level (body)
// Solutions of more frames than this (30 minutes of play) are not taken.
inline constexpr std::int64_t kMaxSolutionFrames = std::int64_t{30} * 60 * 60;
// The signature of a solution signs every field: MD5 of "SLOT&REV&FRAMES&DIGEST&" and the
// payload, followed by the secret.
std::string solution_signature(std::string_view slot, std::int64_t rev, std::int64_t frames,
                               std::string_view level_digest, std::string_view payload, std::string_view secret);

// PATH?fileno=LEVEL&check=CHECK, the level as given (the caller encodes a name).
std::string request_target(std::string_view path, std::string_view level, std::string_view check);
// &dat=PAYLOAD
std::string request_body(std::string_view payload);

}  // namespace vexo::store

namespace vexo {

// The payload of a save: the level text in URL-safe Base64 without padding.
std::string store_payload(std::string_view level_text);
// The signature of a save: MD5 of the payload followed by the upload secret, lower-case hex.
std::string store_signature(std::string_view payload, std::string_view secret);

// What a stored payload (or a store reply) holds once decoded.
enum class StorePayloadText {
  level_text,     // Base64 of text that names a record type: taken as it is
  inflated,       // Base64 of a zlib stream, inflated
  not_inflated,   // Base64 of something else, or of a stream that failed or passed the cap
  not_base64,     // no Base64 at all: the text is empty
};
// Decodes a payload in either alphabet, padding optional. Text without the record marker
// "S2TXT_object_type" is inflated, giving at most `max_text` bytes; when that fails `text`
// keeps the decoded bytes.
StorePayloadText store_payload_text(std::string_view payload, std::string& text, std::size_t max_text);

}  // namespace vexo
