#include "gallery.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "admin.hpp"
#include "core/level_area.hpp"
#include "platform/codec.hpp"
#include "request.hpp"

namespace vexo::store {

namespace {

constexpr int kSlots = 256;
constexpr std::size_t kMaxShownText = std::size_t{16} << 20;

constexpr const char* kStyle = R"(*{box-sizing:border-box}
body{margin:0;font:15px/1.4 "DejaVu Sans",Verdana,sans-serif;background:#1d232c;color:#e8edf3}
header{padding:18px 28px;background:#283240;border-bottom:3px solid #f2b632}
header h1{margin:0;font-size:26px;letter-spacing:.5px}
header p{margin:4px 0 0;color:#aab6c5}
main{padding:10px 28px 40px}
h2{font-size:19px;margin:22px 0 10px;color:#f2b632}
a{color:#8cc8ff}
.slots{list-style:none;margin:0;padding:0;display:grid;align-items:start;grid-template-columns:repeat(auto-fill,minmax(172px,1fr));gap:10px}
.slot{background:#283240;border-radius:6px;padding:6px;min-height:64px}
.slot a{display:block;color:inherit;text-decoration:none}
.slot a:hover{outline:2px solid #f2b632;border-radius:4px}
.slot.empty{opacity:.45}
.number{display:block;font-weight:bold;margin-top:4px}
.meta{display:block;font-size:12px;color:#aab6c5}
table{border-collapse:collapse;min-width:420px}
th,td{text-align:left;padding:5px 12px;border-bottom:1px solid #3a4656}
th{color:#aab6c5;font-weight:normal}
.picture{max-width:640px}
.download{display:inline-block;margin:14px 0;padding:7px 14px;background:#f2b632;color:#1d232c;border-radius:4px;
 font-weight:bold;text-decoration:none}
nav{margin:12px 0 0}
)";

// Pictures, drawn ones and placeholders alike, have the shape of the level area that every level
// plays in.
const std::string& style() {
  static const std::string css = std::string(kStyle) +
                                 ".slot img,.picture img{display:block;width:100%;aspect-ratio:" +
                                 std::to_string(kLevelArea.width) + "/" + std::to_string(kLevelArea.height) +
                                 ";object-fit:contain;background:#11161d;border-radius:4px}\n";
  return css;
}

// A quarter of the level area, with the picture sign and the caption in its middle.
std::string placeholder_svg(const char* caption) {
  const int w = kLevelArea.width / 4, h = kLevelArea.height / 4, cx = w / 2, cy = h / 2;
  const auto n = [](int v) { return std::to_string(v); };
  return R"(<svg xmlns="http://www.w3.org/2000/svg" width=")" + n(w) + R"(" height=")" + n(h) + R"(" viewBox="0 0 )" +
         n(w) + " " + n(h) + R"(">)" + R"(<rect width=")" + n(w) + R"(" height=")" + n(h) + R"(" fill="#11161d"/>)" +
         R"(<path d="M)" + n(cx - 30) + " " + n(cy + 30) + R"(l30-40 30 40z" fill="#3a4656"/>)" + R"(<circle cx=")" +
         n(cx + 30) + R"(" cy=")" + n(cy - 20) + R"(" r="12" fill="#3a4656"/>)" + R"(<text x=")" + n(cx) + R"(" y=")" +
         n(cy + 70) + R"(" fill="#8796a8" font-family="sans-serif" font-size="18" text-anchor="middle">)" + caption +
         "</text></svg>";
}

std::string shelf_path(const LevelKey& key) {
  return key.shelf == Shelf::slot ? "/slot/" + key.id : "/level/" + key.id;
}
std::string text_path(const LevelKey& key) {
  return key.shelf == Shelf::slot ? "/slot/" + key.id + ".txt" : "/level/" + key.id + "/text";
}
std::string thumb_path(const LevelKey& key, std::int64_t rev) {
  return "/thumb" + shelf_path(key) + ".png?rev=" + std::to_string(rev);
}
std::string title_of(const LevelKey& key) { return (key.shelf == Shelf::slot ? "Slot " : "Level ") + key.id; }
std::string plural(std::int64_t n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

Page html(int status, const std::string& title, const std::string& content) {
  Page p;
  p.status = status;
  p.content_type = "text/html; charset=utf-8";
  p.body = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<title>" + html_escape(title) + "</title><link rel=\"stylesheet\" href=\"/style.css\"></head>\n<body>" +
           content + "</body></html>\n";
  return p;
}

Page not_found(const std::string& what) {
  return html(404, "Not found", "<header><h1>Not found</h1><p>" + html_escape(what) +
                                    "</p></header><main><nav><a href=\"/\">All levels</a></nav></main>");
}

Page storage_failure(std::string error) {
  Page p = html(failure_status(error), "Store failure",
                "<header><h1>The store cannot read its levels</h1><p>Please try again later.</p></header>");
  p.error = std::move(error);
  return p;
}

Page index_page(LevelStorage& storage) {
  std::vector<LevelSummary> levels;
  if (std::string e = storage.summaries(levels); !e.empty()) return storage_failure(std::move(e));
  std::vector<const LevelSummary*> slots(kSlots, nullptr);
  std::vector<const LevelSummary*> named;
  for (const LevelSummary& l : levels) {
    int n = 0;
    if (l.key.shelf == Shelf::slot && parse_slot(l.key.id, n)) slots[n] = &l;
    else if (l.key.shelf == Shelf::named) named.push_back(&l);
  }
  const long saved = static_cast<long>(std::count_if(slots.begin(), slots.end(), [](auto* l) { return l != nullptr; }));
  std::string c = "<header><h1>Vexo level store</h1><p>" + std::to_string(saved) + " of " + std::to_string(kSlots) +
                  " slots saved &middot; " + plural(static_cast<std::int64_t>(named.size()), "named level") +
                  "</p></header>\n<main><h2>Slots</h2>\n<ol class=\"slots\">\n";
  for (int n = 0; n < kSlots; ++n) {
    const LevelSummary* l = slots[n];
    const std::string number = std::to_string(n);
    if (!l) {
      c += "<li class=\"slot empty\" id=\"slot-" + number + "\"><span class=\"number\">Slot " + number +
           "</span><span class=\"meta\">empty</span></li>\n";
      continue;
    }
    c += "<li class=\"slot saved\" id=\"slot-" + number + "\"><a href=\"" + html_escape(shelf_path(l->key)) +
         "\"><img src=\"" + html_escape(thumb_path(l->key, l->last_rev)) + "\" alt=\"Slot " + number +
         "\" loading=\"lazy\"><span class=\"number\">Slot " + number + "</span><span class=\"meta\">" +
         html_escape(utc_time(l->saved_ms)) + "<br>" + plural(l->revisions, "revision") + "</span></a></li>\n";
  }
  c += "</ol>\n<h2>Named levels</h2>\n";
  if (named.empty()) {
    c += "<p>No named levels yet.</p>\n";
  } else {
    c += "<ol class=\"slots\">\n";
    for (const LevelSummary* l : named)
      c += "<li class=\"slot saved\"><a href=\"" + html_escape(shelf_path(l->key)) + "\"><img src=\"" +
           html_escape(thumb_path(l->key, l->last_rev)) + "\" alt=\"" + html_escape(title_of(l->key)) +
           "\" loading=\"lazy\"><span class=\"number\">" + html_escape(l->key.id) + "</span><span class=\"meta\">" +
           html_escape(utc_time(l->saved_ms)) + "<br>" + plural(l->revisions, "revision") + "</span></a></li>\n";
    c += "</ol>\n";
  }
  c += "</main>";
  return html(200, "Vexo level store", c);
}

Page level_page(LevelStorage& storage, const LevelKey& key) {
  std::vector<Revision> revisions;
  if (std::string e = storage.history(key, revisions); !e.empty()) return storage_failure(std::move(e));
  const std::string title = title_of(key);
  std::string c = "<header><h1>" + html_escape(title) + "</h1><p>";
  if (revisions.empty()) {
    c += "Never saved.</p></header><main><nav><a href=\"/\">All levels</a></nav></main>";
    Page p = html(200, title, c);
    p.level = key.id;
    return p;
  }
  c += plural(static_cast<std::int64_t>(revisions.size()), "revision") + ", last saved " +
       html_escape(utc_time(revisions.back().saved_ms)) + "</p></header>\n<main><nav><a href=\"/\">All levels</a></nav>\n" +
       "<div class=\"picture\"><img src=\"" + html_escape(thumb_path(key, revisions.back().rev)) + "\" alt=\"" +
       html_escape(title) + "\"></div>\n<a class=\"download\" href=\"" + html_escape(text_path(key)) +
       "\">Download the level text</a>\n<h2>Revisions</h2>\n<table><thead><tr><th>Revision</th><th>Saved</th>"
       "<th>Size</th><th></th></tr></thead><tbody>\n";
  for (auto r = revisions.rbegin(); r != revisions.rend(); ++r) {
    c += "<tr><td>" + std::to_string(r->rev) + "</td><td>" + html_escape(utc_time(r->saved_ms)) + "</td><td>" +
         plural(r->size, "byte") + "</td><td>" +
         (r->restored_from > 0 ? "restored from revision " + std::to_string(r->restored_from) : std::string()) +
         "</td></tr>\n";
  }
  c += "</tbody></table></main>";
  Page p = html(200, title, c);
  p.level = key.id;
  return p;
}

Page level_text(LevelStorage& storage, const LevelKey& key) {
  std::optional<std::string> payload;
  if (std::string e = storage.latest(key, payload); !e.empty()) return storage_failure(std::move(e));
  if (!payload) return not_found(title_of(key) + " has never been saved.");
  Page p;
  p.level = key.id;
  p.content_type = "text/plain; charset=utf-8";
  store_payload_text(*payload, p.body, kMaxShownText);
  if (key.shelf == Shelf::slot) {
    char name[32];
    std::snprintf(name, sizeof name, "inline; filename=\"slot-%03d.txt\"", std::stoi(key.id));
    p.headers.emplace_back("Content-Disposition", name);
  }
  return p;
}

Page thumbnail(LevelStorage& storage, Thumbnails* thumbnails, const LevelKey& key) {
  Page p;
  p.level = key.id;
  p.headers.emplace_back("Cache-Control", "no-cache");
  const auto placeholder = [&](const char* caption) {
    p.content_type = "image/svg+xml";
    p.body = placeholder_svg(caption);
    return p;
  };
  std::vector<Revision> before, after;
  std::optional<std::string> payload;
  if (std::string e = storage.history(key, before); !e.empty()) {
    p.error = std::move(e);
    return placeholder("no picture");
  }
  if (before.empty()) {
    p.status = 404;
    return placeholder("empty");
  }
  if (!thumbnails) return placeholder("no picture");
  const std::int64_t rev = before.back().rev;
  std::string png;
  switch (thumbnails->state(key, rev, png)) {
    case Thumbnails::State::ready: {
      std::ifstream in(png, std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (!in.bad() && !bytes.empty()) {
        p.content_type = "image/png";
        p.body = std::move(bytes);
        return p;
      }
      return placeholder("no picture");
    }
    case Thumbnails::State::failed: return placeholder("no picture");
    case Thumbnails::State::pending: return placeholder("drawing…");
    case Thumbnails::State::missing: break;
  }
  // Saved by another store, restored, or dropped from a full queue: asked for now. The payload
  // belongs to `rev` only if no save came between the two looks at the history.
  if (storage.latest(key, payload).empty() && payload && storage.history(key, after).empty() && !after.empty() &&
      after.back().rev == rev)
    thumbnails->request(key, rev, std::move(*payload));
  return placeholder("drawing…");
}

// The level a gallery path names: "/slot/N" or "/level/NAME", then `suffix`.
bool parse_level_path(std::string_view path, std::string_view suffix, LevelKey& key) {
  if (path.size() < suffix.size() || path.substr(path.size() - suffix.size()) != suffix) return false;
  path.remove_suffix(suffix.size());
  int slot = 0;
  if (path.rfind("/slot/", 0) == 0) {
    const std::string_view id = path.substr(6);
    // Only the number as the store names it, without leading zeros.
    if (!parse_slot(id, slot) || std::to_string(slot) != id) return false;
    key = slot_key(slot);
    return true;
  }
  if (path.rfind("/level/", 0) == 0) {
    const std::string_view id = path.substr(7);
    if (!valid_level_name(id)) return false;
    key = LevelKey{Shelf::named, std::string(id)};
    return true;
  }
  return false;
}

}  // namespace

std::string html_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

bool is_gallery_path(std::string_view path) {
  return path == "/" || path == "/style.css" || path.rfind("/slot/", 0) == 0 || path.rfind("/level/", 0) == 0 ||
         path.rfind("/thumb/", 0) == 0;
}

std::optional<Page> gallery_page(std::string_view target, LevelStorage& storage, Thumbnails* thumbnails) {
  const std::string_view path = target.substr(0, target.find('?'));
  if (!is_gallery_path(path)) return std::nullopt;
  if (path == "/") return index_page(storage);
  if (path == "/style.css") {
    Page p;
    p.content_type = "text/css; charset=utf-8";
    p.body = style();
    return p;
  }
  LevelKey key;
  if (path.rfind("/thumb/", 0) == 0) {
    if (parse_level_path(path.substr(6), ".png", key)) return thumbnail(storage, thumbnails, key);
  } else if (path.rfind("/slot/", 0) == 0 && parse_level_path(path, ".txt", key)) {
    return level_text(storage, key);
  } else if (path.rfind("/level/", 0) == 0 && parse_level_path(path, "/text", key)) {
    return level_text(storage, key);
  } else if (parse_level_path(path, "", key)) {
    return level_page(storage, key);
  }
  return not_found("There is no such page in this store.");
}

}  // namespace vexo::store
