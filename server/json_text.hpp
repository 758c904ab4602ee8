#pragma once
// JSON text for the store's machine-readable outputs (the gallery's API, the request log).
#include <string>
#include <string_view>

namespace vexo::store {

// A JSON string, quotes included. Control characters, <, > and & are written as \u escapes;
// any byte outside ASCII as U+FFFD, so the output is valid UTF-8 (and safe inside HTML)
// whatever the input held.
std::string json_string(std::string_view text);

}  // namespace vexo::store
