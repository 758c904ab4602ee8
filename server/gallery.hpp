#pragma once
// The gallery: web pages of the store's levels for players, plain HTML and CSS.
//   GET /?page=&q=&sort=     the saved levels, 48 a page; /empty the slots never saved
//   GET /slot/N              one slot with its revisions; /slot/N.txt its level text
//   GET /level/NAME          the same for a named level; /level/NAME/text its level text
//   GET /slot/N/solution.input   a revision's solution by its maker, when it proves the revision
//                                (/level/NAME/solution.input)
//   GET /thumb/slot/N.png    the picture of a slot's latest revision (/thumb/level/NAME.png)
//   GET /api/levels?page=&q=&sort=, /api/levels/slot/N, /api/levels/level/NAME   the same as JSON
//   GET /feed.atom           the latest saves
//   GET /style.css
// Every level address takes ?rev=R for revision R instead of the latest.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "solutions.hpp"
#include "storage.hpp"
#include "thumbnails.hpp"

namespace vexo::store {

struct Page {
  int status = 200;
  std::string content_type;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string level;  // for the log
  std::string error;  // a storage failure, for the log
};

// Text with &, <, >, " and ' written as entities.
std::string html_escape(std::string_view text);

// Whether the path (without query) is one of the gallery's, whatever the page it names.
bool is_gallery_path(std::string_view path);

// The page for a GET of `target` (path and query, not decoded); nullopt for a path that is not
// the gallery's. `thumbnails` may be nullptr (placeholders only); so may `solutions` (no level
// shows as solved by its maker). `if_none_match` is the request's
// If-None-Match: a page with that ETag comes back as 304 without a body.
std::optional<Page> gallery_page(std::string_view target, LevelStorage& storage, Thumbnails* thumbnails,
                                 std::string_view if_none_match = {}, SolutionStorage* solutions = nullptr);

}  // namespace vexo::store
