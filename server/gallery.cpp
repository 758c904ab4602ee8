/*
 * Builds the answers to the store's web addresses: HTML pages, JSON, an Atom feed, level texts,
 * solutions and pictures. gallery_page passes the address to route, which picks a builder by the
 * path and gives it a LevelKey, the decoded Params or both, as it needs. The builders read the
 * storage anew for each request and return a Page; a storage error's own text goes into
 * Page::error, while the client gets a general message. Addresses that name a revision may be
 * cached for long, those that follow the latest one only briefly, and gallery_page finally turns a
 * match with the client's ETag into a 304. Solutions and thumbnails are optional: with a null
 * pointer the pages do without them.
 */
#include "gallery.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "admin.hpp"
#include "base/level_area.hpp"
#include "json_text.hpp"
#include "protocol/codec.hpp"
#include "protocol/store_protocol.hpp"
#include "request.hpp"

namespace vexo::store {

namespace {

// The cap for a text shown by level_text, 16 MiB; an export allows 64 MiB.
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
a:focus-visible,button:focus-visible,input:focus-visible{outline:3px solid #f2b632;outline-offset:2px}
.search{margin:16px 0 6px;display:flex;flex-wrap:wrap;gap:8px;align-items:center}
.search input{font:inherit;padding:6px 8px;border-radius:4px;border:1px solid #3a4656;background:#11161d;color:inherit;
 min-width:0;flex:1 1 180px;max-width:340px}
.search button{font:inherit;padding:6px 14px;border:0;border-radius:4px;background:#f2b632;color:#1d232c;font-weight:bold}
.sort strong{color:#f2b632}
.pages{margin:18px 0;display:flex;gap:16px;align-items:center}
.numbers{list-style:none;margin:0;padding:0;display:flex;flex-wrap:wrap;gap:6px}
.numbers a{display:inline-block;min-width:44px;padding:8px;text-align:center;background:#283240;border-radius:4px}
footer{margin-top:28px;color:#aab6c5}
tr[aria-current] td{background:#283240}
img.small{width:120px}
.proven{display:block;font-size:12px;color:#7fd68a;font-weight:bold}
.proven .time{white-space:nowrap}
@media (max-width:600px){header{padding:14px 16px}main{padding:8px 16px 30px}
 .slots{grid-template-columns:repeat(auto-fill,minmax(140px,1fr))}table{min-width:0;width:100%}
 th,td{padding:4px 6px}img.small{width:72px}}
)";

// Pictures, drawn ones and placeholders alike, have the shape of the level area that every level
// plays in.
const std::string& style() {
  // Put together at the first call and kept for the life of the program. The rule with the aspect
  // ratio is added here because its numbers come from kLevelArea and cannot stand in the raw
  // literal.
  static const std::string css = std::string(kStyle) +
                                 ".slot img,.picture img,img.small{display:block;width:100%;aspect-ratio:" +
                                 std::to_string(kLevelArea.width) + "/" + std::to_string(kLevelArea.height) +
                                 ";object-fit:contain;background:#11161d;border-radius:4px}\n";
  return css;
}

// A quarter of the level area, with the picture sign and the caption in its middle.
std::string placeholder_svg(const char* caption) {
  // All positions hang on the centre: the triangle runs from 30 left and 30 below it to a peak 10
  // above it, and the caption's baseline is 70 below it. The baseline stays inside only while h /
  // 2 is more than 70, so for a level area more than about 560 high. The caption goes in unescaped
  // and must be plain text without markup characters; the callers pass literals.
  const int w = kLevelArea.width / 4, h = kLevelArea.height / 4, cx = w / 2, cy = h / 2;
  const auto n = [](int v) { return std::to_string(v); };
  return R"(<svg xmlns="http://www.w3.org/2000/svg" width=")" + n(w) + R"(" height=")" + n(h) + R"(" viewBox="0 0 )" +
         n(w) + " " + n(h) + R"(">)" + R"(<rect width=")" + n(w) + R"(" height=")" + n(h) + R"(" fill="#11161d"/>)" +
         R"(<path d="M)" + n(cx - 30) + " " + n(cy + 30) + R"(l30-40 30 40z" fill="#3a4656"/>)" + R"(<circle cx=")" +
         n(cx + 30) + R"(" cy=")" + n(cy - 20) + R"(" r="12" fill="#3a4656"/>)" + R"(<text x=")" + n(cx) + R"(" y=")" +
         n(cy + 70) + R"(" fill="#8796a8" font-family="sans-serif" font-size="18" text-anchor="middle">)" + caption +
         "</text></svg>";
}

// Shared by the HTML list, the JSON list and the feed.
constexpr int kPerPage = 48;
constexpr std::size_t kMaxSearch = 64;  // as long as a level name can be
// A year, for addresses with ?rev=, whose content stays the same. Addresses that follow the latest
// revision get the 10 seconds below, so that a new save shows soon.
constexpr const char* kImmutable = "public, max-age=31536000, immutable";
constexpr const char* kShortLived = "public, max-age=10";

// The stem of a level's other addresses. For revision 3 of slot 12 the helpers give "/slot/12",
// "/slot/12.txt?rev=3", "/thumb/slot/12.png?rev=3" and "/api/levels/slot/12". route and
// parse_level_path take these forms apart again, so both sides must change together.
std::string shelf_path(const LevelKey& key) {
  return key.shelf == Shelf::slot ? "/slot/" + key.id : "/level/" + key.id;
}
std::string rev_query(std::int64_t rev) { return "?rev=" + std::to_string(rev); }
// A named level may itself be called "00.txt", so its text sits under "/text"; a ".txt" ending
// could not be told from the name.
std::string text_path(const LevelKey& key, std::int64_t rev) {
  return (key.shelf == Shelf::slot ? "/slot/" + key.id + ".txt" : "/level/" + key.id + "/text") + rev_query(rev);
}
std::string thumb_path(const LevelKey& key, std::int64_t rev) {
  return "/thumb" + shelf_path(key) + ".png" + rev_query(rev);
}
std::string api_path(const LevelKey& key) { return "/api/levels" + shelf_path(key); }
std::string solution_path(const LevelKey& key, std::int64_t rev) {
  return shelf_path(key) + "/solution.input" + rev_query(rev);
}
std::string title_of(const LevelKey& key) { return (key.shelf == Shelf::slot ? "Slot " : "Level ") + key.id; }
// What a list shows as a level's name: a slot's number or the name.
std::string caption_of(const LevelKey& key) { return key.shelf == Shelf::slot ? "Slot " + key.id : key.id; }
// Adds a plain "s" for any number but 1, 0 included, so `word` must form its plural that way.
std::string plural(std::int64_t n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}
// A revision's text and picture never change: names that say which one they are.
std::string etag_of(const LevelKey& key, std::int64_t rev, const char* what) {
  // The quotes belong to the ETag syntax and also keep one tag from matching inside a longer one
  // in gallery_page. `what` tells the text, picture and solution of one revision apart, as in
  // "slot-12-r3-png".
  return "\"" + std::string(key.shelf == Shelf::slot ? "slot-" : "name-") + key.id + "-r" + std::to_string(rev) + "-" +
         what + "\"";
}
// "2026-01-31T12:00:00Z", as Atom and JSON readers take a time.
std::string rfc3339(std::int64_t ms) { return utc_time(ms, "%Y-%m-%dT%H:%M:%SZ"); }

// The query of a gallery address, with what is missing or unusable at its default.
struct Params {
  std::int64_t page = 1;
  std::string search;
  LevelOrder order = LevelOrder::recent;
  bool proven = false;    // only the levels solved by their makers
  std::int64_t rev = 0;   // 0: the latest
  bool bad_rev = false;   // ?rev= that names no revision number
};

// Accepts 1 to 9 digits with a value above 0. The length limit keeps stoll from overflowing and
// the page offset well within 64 bits. For "0" it returns false but has already written 0 to `n`,
// so a caller must set its default again after a failure.
bool parse_count(std::string_view text, std::int64_t& n) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
  n = std::stoll(std::string(text));
  return n > 0;
}

// These words must match the ones parse_params accepts for "sort", because links, the search form
// and the JSON carry them back.
const char* order_name(LevelOrder o) {
  return o == LevelOrder::slot ? "slot" : o == LevelOrder::name ? "name" : "recent";
}

// A query that cannot be decoded leaves every default in place, and unknown fields are ignored.
// When a field is repeated, the last one counts.
Params parse_params(std::string_view target) {
  Params p;
  const std::size_t q = target.find('?');
  if (q == std::string_view::npos) return p;
  std::vector<std::pair<std::string, std::string>> fields;
  if (!form_decode(target.substr(q + 1), fields)) return p;
  for (const auto& [key, value] : fields) {
    if (key == "page") {
      if (!parse_count(value, p.page)) p.page = 1;
    } else if (key == "q") {
      // The cut comes before the trimming, so leading blanks use up part of the 64 bytes.
      p.search = value.substr(0, kMaxSearch);
      // Blanks round a typed name are not part of it.
      while (!p.search.empty() && p.search.back() == ' ') p.search.pop_back();
      p.search.erase(0, p.search.find_first_not_of(' ') == std::string::npos ? p.search.size()
                                                                              : p.search.find_first_not_of(' '));
    } else if (key == "sort") {
      p.order = value == "slot" ? LevelOrder::slot : value == "name" ? LevelOrder::name : LevelOrder::recent;
    } else if (key == "proven") {
      p.proven = value == "1";
    } else if (key == "rev") {
      // Unlike a bad page number, a bad revision is remembered: "?rev=x" or "?rev=0" on a saved
      // level must end in "no such revision" and not quietly show the latest one.
      p.bad_rev = !parse_count(value, p.rev);
      if (p.bad_rev) p.rev = 0;
    }
  }
  return p;
}

// The address of a page of the list with the same search.
std::string list_href(const Params& p, std::int64_t page, LevelOrder order, bool proven) {
  // Every part added ends in "&", so the final pop_back removes either the last "&" or, when all
  // values are defaults, the lone "?". Thus the filter with page 2 gives "/?proven=1&page=2", and
  // no settings at all give "/".
  std::string h = "/?";
  if (!p.search.empty()) h += "q=" + url_encode(p.search) + "&";
  if (order != LevelOrder::recent) h += std::string("sort=") + order_name(order) + "&";
  if (proven) h += "proven=1&";
  if (page > 1) h += "page=" + std::to_string(page) + "&";
  h.pop_back();
  return h;
}

// Escapes the title, but takes `content` and `head` as finished markup, so callers escape what
// they put in.
Page html(int status, const std::string& title, const std::string& content, const std::string& head = "") {
  Page p;
  p.status = status;
  p.content_type = "text/html; charset=utf-8";
  p.body = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<title>" + html_escape(title) + "</title><link rel=\"stylesheet\" href=\"/style.css\">"
           "<link rel=\"alternate\" type=\"application/atom+xml\" title=\"Recent saves\" href=\"/feed.atom\">" +
           head + "</head>\n<body>" + content + "</body></html>\n";
  // Error pages go out without a caching header.
  if (status == 200) p.headers.emplace_back("Cache-Control", kShortLived);
  return p;
}

// Errors are marked "no-cache", so that a client asks again and sees a level once it has been
// saved.
Page json(int status, std::string body) {
  Page p;
  p.status = status;
  p.content_type = "application/json";
  p.body = std::move(body) + "\n";
  p.headers.emplace_back("Cache-Control", status == 200 ? kShortLived : "no-cache");
  return p;
}

Page not_found(const std::string& what) {
  return html(404, "Not found", "<header><h1>Not found</h1><p>" + html_escape(what) +
                                    "</p></header><main><nav><a href=\"/\">All levels</a></nav></main>");
}

// The status is worked out from the error text before that text is moved into the page. The
// visitor reads only the fixed apology; the details stay in Page::error.
Page storage_failure(std::string error) {
  Page p = html(failure_status(error), "Store failure",
                "<header><h1>The store cannot read its levels</h1><p>Please try again later.</p></header>");
  p.error = std::move(error);
  return p;
}

// `message` is what the client reads; `error` stays in the Page beside it.
Page json_failure(int status, const char* message, const std::string& error = "") {
  Page p = json(status, std::string("{\"error\":") + json_string(message) + "}");
  p.error = error;
  return p;
}

// One page of the saved levels for `p`, with the number of pages.
struct Listing {
  std::vector<LevelSummary> levels;
  // Matches of the search and filter over all pages, not just the levels held here.
  std::int64_t total = 0;
  std::int64_t pages = 1;
  // This count and the next cover the whole store, whatever the search or filter.
  std::int64_t saved_slots = 0;
  std::int64_t named = 0;
};

std::string list_levels(LevelStorage& storage, const Params& p, Listing& out) {
  LevelQuery q;
  q.search = p.search;
  q.proven = p.proven;
  q.order = p.order;
  q.limit = kPerPage;
  // Page 1 starts at 0 and page 3 at 96.
  q.offset = (p.page - 1) * kPerPage;
  LevelCounts found, all;
  if (std::string e = storage.find_levels(q, out.levels, found); !e.empty()) return e;
  out.total = found.total();
  // Rounds up: 97 levels give (97 + 47) / 48 = 3 pages. An empty result still counts as one page.
  // A page number past the end is not corrected; it yields no levels together with a total above
  // 0, which index_page recognises.
  out.pages = std::max<std::int64_t>(1, (out.total + kPerPage - 1) / kPerPage);
  // Without a search or filter the counts of the page's query are the store's.
  if (!p.search.empty() || p.proven) {
    std::vector<LevelSummary> none;
    LevelQuery count;
    // Asks for the counts alone; the list it needs as an argument goes unused.
    count.limit = 0;
    if (std::string e = storage.find_levels(count, none, all); !e.empty()) return e;
  } else {
    all = found;
  }
  out.saved_slots = all.slots;
  out.named = all.named;
  return "";
}

// For each revision, the frames its maker's proven solution took, 0 for none (and for all
// without solutions).
std::vector<std::int64_t> proven_frames(SolutionStorage* solutions,
                                        const std::vector<std::pair<LevelKey, std::int64_t>>& revisions,
                                        std::string& error) {
  // Starts with one zero per revision in the order asked, and callers index the result beside
  // their own list. On a failure all are set back to 0, so a partly filled result cannot show
  // wrong marks. `error` must come in empty, since old text in it would wipe good results.
  std::vector<std::int64_t> frames(revisions.size(), 0);
  if (solutions) error = solutions->proven_frames(revisions, frames);
  if (!error.empty()) frames.assign(revisions.size(), 0);
  return frames;
}

// Asks about the latest revision of each level only, so a solution to an older revision gives no
// mark in the lists.
std::vector<std::int64_t> proven_latest(SolutionStorage* solutions, const std::vector<LevelSummary>& levels,
                                        std::string& error) {
  std::vector<std::pair<LevelKey, std::int64_t>> revisions;
  for (const LevelSummary& l : levels) revisions.emplace_back(l.key, l.last_rev);
  return proven_frames(solutions, revisions, error);
}

// The mark of a revision its maker's solution solves.
std::string proven_mark(std::int64_t frames) {
  return "<span class=\"proven\">&#10004; solved by its maker in <span class=\"time\">" + solution_time(frames) +
         "</span></span>";
}

// The link leaves the revision out and so follows the latest save, while the picture's address
// names the revision: a new save changes that address, and a picture cached for a year does not
// linger. A `proven` of 0 leaves the mark out.
std::string card(const LevelSummary& l, std::int64_t proven) {
  const std::string caption = caption_of(l.key);
  return "<li class=\"slot saved\"><a href=\"" + html_escape(shelf_path(l.key)) + "\"><img src=\"" +
         html_escape(thumb_path(l.key, l.last_rev)) + "\" alt=\"Picture of " + html_escape(caption) +
         "\" loading=\"lazy\"><span class=\"number\">" + html_escape(caption) + "</span><span class=\"meta\">" +
         html_escape(utc_time(l.saved_ms)) + "<br>" + plural(l.revisions, "revision") + "</span>" +
         (proven ? proven_mark(proven) : std::string()) + "</a></li>\n";
}

// Only a failure to read the levels replaces the page. When the solutions cannot be read, the list
// still goes out with status 200 and no marks, and the error travels along in Page::error.
Page index_page(LevelStorage& storage, SolutionStorage* solutions, const Params& p) {
  Listing list;
  if (std::string e = list_levels(storage, p, list); !e.empty()) return storage_failure(std::move(e));
  std::string proof_error;
  const std::vector<std::int64_t> proven = proven_latest(solutions, list.levels, proof_error);
  std::string c = "<header><h1>Vexo level store</h1><p>" + std::to_string(list.saved_slots) + " of " +
                  std::to_string(kSlots) + " slots saved &middot; " + plural(list.named, "named level") +
                  "</p></header>\n<main>\n"
                  "<form class=\"search\" role=\"search\" method=\"get\" action=\"/\">"
                  "<label for=\"q\">Search level names</label> "
                  "<input id=\"q\" name=\"q\" type=\"search\" maxlength=\"64\" value=\"" +
                  html_escape(p.search) + "\">";
  // A GET form sends nothing but its own fields, so hidden ones carry the order and filter into
  // the next search. The page number is left out on purpose, as a new search starts at page 1.
  if (p.order != LevelOrder::recent)
    c += std::string("<input type=\"hidden\" name=\"sort\" value=\"") + order_name(p.order) + "\">";
  if (p.proven) c += "<input type=\"hidden\" name=\"proven\" value=\"1\">";
  c += " <button type=\"submit\">Search</button></form>\n<nav class=\"sort\" aria-label=\"Order\">Order: ";
  const std::pair<LevelOrder, const char*> orders[] = {
      {LevelOrder::recent, "recently saved"}, {LevelOrder::slot, "by slot"}, {LevelOrder::name, "by name"}};
  // The links keep the search and filter but return to page 1, because a page holds other levels
  // once the order changes.
  for (const auto& [order, label] : orders) {
    if (order == p.order) c += std::string("<strong aria-current=\"true\">") + label + "</strong> ";
    else c += "<a href=\"" + html_escape(list_href(p, 1, order, p.proven)) + "\">" + label + "</a> ";
  }
  c += "</nav>\n<nav class=\"sort\" aria-label=\"Filter\">Show: ";
  const std::pair<bool, const char*> filters[] = {{false, "all levels"}, {true, "solved by its maker"}};
  // Inside this loop `proven` is the filter's flag and hides the vector of frames of the same
  // name, which the cards below use again.
  for (const auto& [proven, label] : filters) {
    if (proven == p.proven) c += std::string("<strong aria-current=\"true\">") + label + "</strong> ";
    else c += "<a href=\"" + html_escape(list_href(p, 1, p.order, proven)) + "\">" + label + "</a> ";
  }
  c += "</nav>\n";
  const char* solved = p.proven ? ", solved by its maker" : "";
  if (!p.search.empty())
    c += "<h2>" + plural(list.total, "level") + " with &ldquo;" + html_escape(p.search) + "&rdquo; in the name" +
         solved + "</h2>\n";
  else if (p.proven) c += "<h2>" + plural(list.total, "level") + solved + "</h2>\n";
  else c += "<h2>Saved levels</h2>\n";
  if (list.levels.empty()) {
    // The order of these cases matters. An empty list with a total above 0 can only be a page past
    // the end, so it comes first; then follow a filter without matches, a store with nothing
    // saved, and last a search that found nothing.
    c += list.total > 0 ? "<p>There are only " + plural(list.pages, "page") + ". <a href=\"" +
                              html_escape(list_href(p, 1, p.order, p.proven)) + "\">First page</a></p>\n"
         : p.proven ? "<p>No level " + std::string(p.search.empty() ? "" : "with that in its name ") +
                          "is solved by its maker yet. <a href=\"" +
                          html_escape(list_href(p, 1, p.order, false)) + "\">All levels</a></p>\n"
         : p.search.empty() ? "<p>No levels saved yet.</p>\n"
                            : "<p>No level name contains that. <a href=\"/\">All levels</a></p>\n";
  } else {
    c += "<ol class=\"slots\">\n";
    // Relies on `proven` having the order of list.levels.
    for (std::size_t i = 0; i < list.levels.size(); ++i) c += card(list.levels[i], proven[i]);
    c += "</ol>\n";
  }
  if (list.pages > 1) {
    c += "<nav class=\"pages\" aria-label=\"Pages\">";
    // From a page past the end, Previous leads to the last real page: on page 9 of 3 it goes to 3,
    // not 8. No Next link appears there.
    if (p.page > 1) c += "<a rel=\"prev\" href=\"" + html_escape(list_href(p, std::min(p.page - 1, list.pages), p.order, p.proven)) +
                         "\">&larr; Previous</a> ";
    c += "<span>Page " + std::to_string(p.page) + " of " + std::to_string(list.pages) + "</span>";
    if (p.page < list.pages)
      c += " <a rel=\"next\" href=\"" + html_escape(list_href(p, p.page + 1, p.order, p.proven)) + "\">Next &rarr;</a>";
    c += "</nav>\n";
  }
  if (list.saved_slots < kSlots)
    c += "<p><a href=\"/empty\">Show empty slots (" + std::to_string(kSlots - list.saved_slots) + ")</a></p>\n";
  // list_href starts with "/", which substr(1) drops: "/?q=a" becomes "/api/levels?q=a" and a bare
  // "/" becomes "/api/levels". The JSON list reads the same fields, so it shows the same page.
  c += "<footer><a href=\"/feed.atom\">Feed of recent saves</a> &middot; <a href=\"" +
       html_escape("/api/levels" + list_href(p, p.page, p.order, p.proven).substr(1)) + "\">This list as JSON</a></footer>";
  c += "</main>";
  Page page = html(200, "Vexo level store", c);
  page.error = std::move(proof_error);
  return page;
}

Page empty_slots_page(LevelStorage& storage) {
  LevelQuery q;
  q.shelf = Shelf::slot;
  q.order = LevelOrder::slot;
  // Large enough to get every saved slot in one query, so no paging is needed.
  q.limit = kSlots;
  std::vector<LevelSummary> saved;
  LevelCounts counts;
  if (std::string e = storage.find_levels(q, saved, counts); !e.empty()) return storage_failure(std::move(e));
  // One flag per slot number. Indexing it relies on parse_slot accepting only numbers below
  // kSlots.
  std::vector<bool> used(kSlots, false);
  for (const LevelSummary& l : saved)
    if (int n = 0; parse_slot(l.key.id, n)) used[n] = true;
  std::string c = "<header><h1>Empty slots</h1><p>" + plural(kSlots - static_cast<std::int64_t>(saved.size()), "slot") +
                  " never saved; the editor saves into any of them.</p></header>\n<main><nav><a href=\"/\">All levels</a>"
                  "</nav>\n<ol class=\"numbers\">\n";
  for (int n = 0; n < kSlots; ++n)
    if (!used[n]) c += "<li><a href=\"/slot/" + std::to_string(n) + "\">" + std::to_string(n) + "</a></li>\n";
  c += "</ol></main>";
  return html(200, "Empty slots", c);
}

// The revision `p` names among `revisions` (oldest first), the latest without ?rev=; nullptr for none.
const Revision* chosen(const std::vector<Revision>& revisions, const Params& p) {
  // The result points into `revisions`, so that vector must stay alive and unchanged while it is
  // in use. Callers also subtract data() from it to get an index.
  if (revisions.empty() || p.bad_rev) return nullptr;
  if (p.rev == 0) return &revisions.back();
  for (const Revision& r : revisions)
    if (r.rev == p.rev) return &r;
  return nullptr;
}

// Reads the history, picks the revision to show, asks for the solutions and then writes the page.
// A level without revisions is a normal page with status 200, since the list of empty slots links
// to such pages; a revision that does not exist is a 404.
Page level_page(LevelStorage& storage, SolutionStorage* solutions, const LevelKey& key, const Params& params) {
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
  const Revision* shown = chosen(revisions, params);
  if (!shown) {
    Page p = not_found(title + " has no such revision.");
    p.level = key.id;
    return p;
  }
  const bool latest = shown == &revisions.back();
  const std::string shown_name = title + ", revision " + std::to_string(shown->rev);
  // One call asks about all revisions, which keeps `proven` in step with `revisions`, oldest
  // first.
  std::vector<std::pair<LevelKey, std::int64_t>> asked;
  for (const Revision& r : revisions) asked.emplace_back(key, r.rev);
  std::string proof_error;
  const std::vector<std::int64_t> proven = proven_frames(solutions, asked, proof_error);
  // The distance from the start of the vector is the index: the third revision reads proven[2].
  const std::int64_t shown_proven = proven[static_cast<std::size_t>(shown - revisions.data())];
  c += plural(static_cast<std::int64_t>(revisions.size()), "revision") + ", last saved " +
       html_escape(utc_time(revisions.back().saved_ms)) + "</p></header>\n<main><nav><a href=\"/\">All levels</a>" +
       (latest ? std::string() : " &middot; <a href=\"" + html_escape(shelf_path(key)) + "\">Latest revision</a>") +
       "</nav>\n<h2>Revision " + std::to_string(shown->rev) + (latest ? " (latest)" : "") + ", saved " +
       html_escape(utc_time(shown->saved_ms)) + "</h2>\n<div class=\"picture\"><img src=\"" +
       html_escape(thumb_path(key, shown->rev)) + "\" alt=\"Picture of " + html_escape(shown_name) +
       "\"></div>\n" +
       (shown_proven ? "<p>" + proven_mark(shown_proven) + "</p>\n" : std::string()) +
       "<a class=\"download\" href=\"" + html_escape(text_path(key, shown->rev)) + "\">Download the level text</a>\n" +
       (shown_proven ? "<a class=\"download\" href=\"" + html_escape(solution_path(key, shown->rev)) +
                           "\">Download its maker's solution</a>\n"
                     : std::string()) +
       "<h2>Revisions</h2>\n<table class=\"revisions\"><thead><tr><th>Revision</th>"
       "<th>Saved</th><th>Size</th><th>Picture</th><th>Level text</th><th>Solved by its maker</th></tr></thead>"
       "<tbody>\n";
  // Rows run from newest to oldest although the vector runs the other way. `&*r` gives the
  // element's real address, which serves both for its index in `proven` and for spotting the row
  // being shown.
  for (auto r = revisions.rbegin(); r != revisions.rend(); ++r) {
    const std::string n = std::to_string(r->rev);
    const std::int64_t frames = proven[static_cast<std::size_t>(&*r - revisions.data())];
    const std::string href = html_escape(shelf_path(key) + rev_query(r->rev));
    c += std::string("<tr") + (&*r == shown ? " aria-current=\"true\"" : "") + "><td><a href=\"" + href + "\">" + n +
         "</a>" + (r->restored_from > 0 ? "<br><span class=\"meta\">restored from " + std::to_string(r->restored_from) + "</span>" : std::string()) +
         "</td><td>" + html_escape(utc_time(r->saved_ms)) + "</td><td>" + plural(r->size, "byte") +
         "</td><td><a href=\"" + href + "\"><img class=\"small\" src=\"" + html_escape(thumb_path(key, r->rev)) +
         "\" alt=\"Picture of " + html_escape(title) + ", revision " + n + "\" loading=\"lazy\"></a></td><td><a href=\"" +
         html_escape(text_path(key, r->rev)) + "\">Download</a></td><td>" +
         (frames ? "<a href=\"" + html_escape(solution_path(key, r->rev)) + "\">in " + solution_time(frames) + "</a>"
                 : std::string("&mdash;")) +
         "</td></tr>\n";
  }
  c += "</tbody></table></main>";
  Page p = html(200, shown_name, c);
  p.level = key.id;
  p.error = std::move(proof_error);
  return p;
}

// A revision's proven solution as an input script of the game's (`vexo level play FILE
// --input SCRIPT` replays it).
Page solution_file(LevelStorage& storage, SolutionStorage* solutions, const LevelKey& key, const Params& params) {
  std::vector<Revision> revisions;
  if (std::string e = storage.history(key, revisions); !e.empty()) return storage_failure(std::move(e));
  const Revision* r = chosen(revisions, params);
  if (!r) return not_found(title_of(key) + " has no such revision.");
  std::optional<Solution> solution;
  // Without a solution storage `solution` stays empty, and the request ends as a 404 below.
  if (solutions)
    if (std::string e = solutions->solution(key, r->rev, solution); !e.empty()) return storage_failure(std::move(e));
  // A stored solution that is not proven is treated like none at all, in line with the pages,
  // which link to proven ones only.
  if (!solution || !solution->proven) return not_found(title_of(key) + ", revision " + std::to_string(r->rev) +
                                                       " has no solution by its maker.");
  Page p;
  p.level = key.id;
  p.content_type = "text/plain; charset=utf-8";
  p.body = std::move(solution->script);
  const std::string name = (key.shelf == Shelf::slot ? "slot-" : "level-") + key.id + "-r" + std::to_string(r->rev);
  // "attachment" makes a browser save the script, for example as slot-12-r3.input.
  p.headers.emplace_back("Content-Disposition", "attachment; filename=\"" + name + ".input\"");
  // Without ?rev= the same address will give another script after the next save, so it may be kept
  // only briefly.
  p.headers.emplace_back("Cache-Control", params.rev ? kImmutable : kShortLived);
  p.headers.emplace_back("ETag", etag_of(key, r->rev, "solution"));
  return p;
}

// The history comes first because it turns "latest" into a number and tells a level never saved
// from a missing revision, which get different messages.
Page level_text(LevelStorage& storage, const LevelKey& key, const Params& params) {
  std::vector<Revision> revisions;
  if (std::string e = storage.history(key, revisions); !e.empty()) return storage_failure(std::move(e));
  if (revisions.empty()) return not_found(title_of(key) + " has never been saved.");
  const Revision* r = chosen(revisions, params);
  if (!r) return not_found(title_of(key) + " has no such revision.");
  std::optional<std::string> payload;
  if (std::string e = storage.revision(key, r->rev, payload); !e.empty()) return storage_failure(std::move(e));
  // The history and the payload are two separate reads, so a revision listed by the first may be
  // gone by the second.
  if (!payload) return not_found(title_of(key) + " has no such revision.");
  Page p;
  p.level = key.id;
  p.content_type = "text/plain; charset=utf-8";
  store_payload_text(*payload, p.body, kMaxShownText);
  char name[64];
  if (key.shelf == Shelf::slot)
    std::snprintf(name, sizeof name, "inline; filename=\"slot-%03d%s.txt\"", std::stoi(key.id),
                  params.rev ? ("-r" + std::to_string(r->rev)).c_str() : "");
  if (key.shelf == Shelf::slot) p.headers.emplace_back("Content-Disposition", name);
  p.headers.emplace_back("Cache-Control", params.rev ? kImmutable : kShortLived);
  p.headers.emplace_back("ETag", etag_of(key, r->rev, "text"));
  return p;
}

// Answers with an image in every case, even for errors, so that an img element has something to
// draw. The order is history, chosen revision, then the state of the drawn picture.
Page thumbnail(LevelStorage& storage, Thumbnails* thumbnails, const LevelKey& key, const Params& params) {
  Page p;
  p.level = key.id;
  // Completes `p` and returns a copy, so status and error must be set before the call. It adds a
  // header each time and may therefore run once per request. "no-cache" makes the browser ask
  // again, which is how the real picture replaces this one.
  const auto placeholder = [&](const char* caption) {
    p.headers.emplace_back("Cache-Control", "no-cache");
    p.content_type = "image/svg+xml";
    p.body = placeholder_svg(caption);
    return p;
  };
  std::vector<Revision> revisions;
  if (std::string e = storage.history(key, revisions); !e.empty()) {
    p.error = std::move(e);
    return placeholder("no picture");
  }
  const Revision* r = chosen(revisions, params);
  if (!r) {
    // The status is 404, yet the body is still a picture with a caption.
    p.status = 404;
    return placeholder(revisions.empty() ? "empty" : "no such revision");
  }
  if (!thumbnails) return placeholder("no picture");
  const std::int64_t rev = r->rev;
  std::string png;
  // Only `missing` leaves the switch and asks for a drawing. `pending` waits for the one already
  // under way, and `failed` is not asked for again, so a level that cannot be drawn does not cost
  // a new attempt at each view.
  switch (thumbnails->state(key, rev, png)) {
    case Thumbnails::State::ready:
      p.content_type = "image/png";
      p.body = std::move(png);
      p.headers.emplace_back("Cache-Control", params.rev ? kImmutable : kShortLived);
      // Placeholders carry no ETag, so a client that holds one never gets a 304 in place of the
      // finished picture.
      p.headers.emplace_back("ETag", etag_of(key, rev, "png"));
      return p;
    case Thumbnails::State::failed: return placeholder("no picture");
    case Thumbnails::State::pending: return placeholder("drawing…");
    case Thumbnails::State::missing: break;
  }
  // Saved by another store, restored, an older revision, or dropped from a full queue: asked for now.
  if (std::optional<std::string> payload; storage.revision(key, rev, payload).empty() && payload)
    thumbnails->request(key, rev, std::move(*payload));
  // Returned whether or not the payload could be read.
  return placeholder("drawing…");
}

// What the game's store browser shows of a revision: whether its maker's solution proves it,
// the time that took and where the solution is.
std::string proof_json(const LevelKey& key, std::int64_t rev, std::int64_t frames) {
  // Begins with a comma because it is spliced into an object that already has members. Both forms
  // have the same two members, so a reader finds them in either case.
  if (!frames) return ",\"proven\":false,\"solved_by_maker\":null";
  return ",\"proven\":true,\"solved_by_maker\":{\"frames\":" + std::to_string(frames) +
         ",\"ms\":" + std::to_string(frames * 1000 / 60) + ",\"time\":" + json_string(solution_time(frames)) +
         ",\"solution\":" + json_string(solution_path(key, rev)) + "}";
}

std::string level_json(const LevelSummary& l, std::int64_t proven) {
  // Must end in the object's closing brace, which api_level takes off to add more members. The
  // text and picture addresses name the latest revision, while the page and api addresses follow
  // later saves.
  return "{\"shelf\":" + json_string(l.key.shelf == Shelf::slot ? "slot" : "named") +
         ",\"id\":" + json_string(l.key.id) + ",\"title\":" + json_string(caption_of(l.key)) +
         ",\"revisions\":" + std::to_string(l.revisions) + ",\"latest_revision\":" + std::to_string(l.last_rev) +
         ",\"saved\":" + json_string(rfc3339(l.saved_ms)) + ",\"saved_ms\":" + std::to_string(l.saved_ms) +
         proof_json(l.key, l.last_rev, proven) + ",\"page\":" + json_string(shelf_path(l.key)) +
         ",\"api\":" + json_string(api_path(l.key)) + ",\"text\":" + json_string(text_path(l.key, l.last_rev)) +
         ",\"picture\":" + json_string(thumb_path(l.key, l.last_rev)) + "}";
}

// Uses list_levels with the same Params as the HTML list, so both agree on order, filter and page
// size. A page past the end is an empty array with status 200; "pages" tells the client where the
// list stops.
Page api_levels(LevelStorage& storage, SolutionStorage* solutions, const Params& p) {
  Listing list;
  if (std::string e = list_levels(storage, p, list); !e.empty())
    return json_failure(failure_status(e), "the store cannot read its levels", e);
  std::string proof_error;
  const std::vector<std::int64_t> proven = proven_latest(solutions, list.levels, proof_error);
  std::string b = "{\"page\":" + std::to_string(p.page) + ",\"pages\":" + std::to_string(list.pages) +
                  ",\"per_page\":" + std::to_string(kPerPage) + ",\"total\":" + std::to_string(list.total) +
                  ",\"q\":" + json_string(p.search) + ",\"sort\":" + json_string(order_name(p.order)) +
                  ",\"proven\":" + (p.proven ? "true" : "false") +
                  ",\"saved_slots\":" + std::to_string(list.saved_slots) +
                  ",\"named_levels\":" + std::to_string(list.named) + ",\"levels\":[";
  for (std::size_t i = 0; i < list.levels.size(); ++i) {
    if (i) b += ',';
    b += level_json(list.levels[i], proven[i]);
  }
  Page page = json(200, b + "]}");
  page.error = std::move(proof_error);
  return page;
}

// A level never saved is a 404 here, unlike its HTML page, which answers 200.
Page api_level(LevelStorage& storage, SolutionStorage* solutions, const LevelKey& key) {
  std::vector<Revision> revisions;
  if (std::string e = storage.history(key, revisions); !e.empty())
    return json_failure(failure_status(e), "the store cannot read its levels", e);
  if (revisions.empty()) return json_failure(404, "never saved");
  // Makes the summary from the history instead of querying again: its length is the revision count
  // and its last entry the latest save.
  LevelSummary l{key, static_cast<std::int64_t>(revisions.size()), revisions.back().rev, revisions.back().saved_ms};
  std::vector<std::pair<LevelKey, std::int64_t>> asked;
  for (const Revision& r : revisions) asked.emplace_back(key, r.rev);
  std::string proof_error;
  const std::vector<std::int64_t> proven = proven_frames(solutions, asked, proof_error);
  std::string b = level_json(l, proven.back());
  // Reopens the object by dropping its closing brace; the "]}" at the end closes the history array
  // and then the object.
  b.pop_back();
  b += ",\"history\":[";
  // Newest first, while `proven` is oldest first, hence the index taken from the element's
  // address.
  for (auto r = revisions.rbegin(); r != revisions.rend(); ++r)
    b += (r == revisions.rbegin() ? "{\"rev\":" : ",{\"rev\":") + std::to_string(r->rev) +
         ",\"saved\":" + json_string(rfc3339(r->saved_ms)) + ",\"saved_ms\":" + std::to_string(r->saved_ms) +
         proof_json(key, r->rev, proven[static_cast<std::size_t>(&*r - revisions.data())]) + ",\"size\":" + std::to_string(r->size) + ",\"restored_from\":" + std::to_string(r->restored_from) +
         ",\"page\":" + json_string(shelf_path(key) + rev_query(r->rev)) +
         ",\"text\":" + json_string(text_path(key, r->rev)) + ",\"picture\":" + json_string(thumb_path(key, r->rev)) +
         "}";
  Page p = json(200, b + "]}");
  p.level = key.id;
  p.error = std::move(proof_error);
  return p;
}

// The latest saves, one entry per level. Links are relative to the feed's own address, which
// the store does not know behind a proxy.
Page feed(LevelStorage& storage) {
  // Sets no order, so the feed depends on LevelQuery's default being newest first: the first
  // level's time serves as the time of the whole feed. With nothing saved that time is 0, which
  // prints as 1970-01-01T00:00:00Z.
  LevelQuery q;
  q.limit = kPerPage;
  std::vector<LevelSummary> levels;
  LevelCounts counts;
  if (std::string e = storage.find_levels(q, levels, counts); !e.empty()) return storage_failure(std::move(e));
  std::string b = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<feed xmlns=\"http://www.w3.org/2005/Atom\">\n"
                  "<title>Vexo level store: recent saves</title>\n<id>urn:vexo-store:recent-saves</id>\n"
                  "<link rel=\"self\" href=\"/feed.atom\"/>\n<link href=\"/\"/>\n"
                  "<author><name>Vexo level store</name></author>\n<updated>" +
                  rfc3339(levels.empty() ? 0 : levels.front().saved_ms) + "</updated>\n";
  for (const LevelSummary& l : levels) {
    const std::string name = caption_of(l.key), rev = std::to_string(l.last_rev);
    // The entry's id contains the revision, as in "urn:vexo-store:slot:12:3". Feed readers tell
    // entries apart by id, so a new save of a level appears as a new entry.
    b += "<entry><title>" + html_escape(name) + ", revision " + rev + "</title><id>urn:vexo-store:" +
         (l.key.shelf == Shelf::slot ? "slot:" : "level:") + html_escape(l.key.id) + ":" + rev + "</id><updated>" +
         rfc3339(l.saved_ms) + "</updated><link href=\"" + html_escape(shelf_path(l.key) + rev_query(l.last_rev)) +
         "\"/><summary>" + html_escape(name) + " saved " + html_escape(utc_time(l.saved_ms)) + ", " +
         plural(l.revisions, "revision") + "</summary></entry>\n";
  }
  Page p;
  p.content_type = "application/atom+xml; charset=utf-8";
  p.body = b + "</feed>\n";
  p.headers.emplace_back("Cache-Control", kShortLived);
  return p;
}

// The level a gallery path names: "/slot/N" or "/level/NAME", then `suffix`.
bool parse_level_path(std::string_view path, std::string_view suffix, LevelKey& key) {
  // Checks the ending first and cuts it off, so that what remains after the prefix is exactly the
  // id; an empty suffix fits any path. `key` is written only when the result is true, so route can
  // try one form after another with the same variable.
  if (path.size() < suffix.size() || path.substr(path.size() - suffix.size()) != suffix) return false;
  path.remove_suffix(suffix.size());
  int slot = 0;
  if (path.rfind("/slot/", 0) == 0) {
    // Six characters are "/slot/". "/slot/7" passes, while "/slot/007" is refused, which leaves
    // one address per slot.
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

// nullopt means the address does not belong to the gallery at all. An address that does belong but
// leads nowhere gets a 404 page instead.
std::optional<Page> route(std::string_view target, LevelStorage& storage, Thumbnails* thumbnails,
                          SolutionStorage* solutions) {
  const std::string_view path = target.substr(0, target.find('?'));
  // Runs before all the branches, so a new address must also be added to is_gallery_path or its
  // branch here is never reached.
  if (!is_gallery_path(path)) return std::nullopt;
  if (path == "/") return index_page(storage, solutions, parse_params(target));
  if (path == "/empty") return empty_slots_page(storage);
  if (path == "/feed.atom") return feed(storage);
  if (path == "/api/levels") return api_levels(storage, solutions, parse_params(target));
  if (path == "/style.css") {
    Page p;
    p.content_type = "text/css; charset=utf-8";
    p.body = style();
    p.headers.emplace_back("Cache-Control", kShortLived);
    return p;
  }
  LevelKey key;
  if (path.rfind("/api/levels/", 0) == 0) {
    // Cuts off the 11 characters of "/api/levels" but keeps the next slash: "/api/levels/slot/12"
    // becomes "/slot/12", the form parse_level_path expects. The thumbnail branch does the same
    // with the 6 characters of "/thumb".
    if (parse_level_path(path.substr(11), "", key)) return api_level(storage, solutions, key);
    return json_failure(404, "no such level");
  }
  const Params params = parse_params(target);
  // The forms with an ending are tried before the plain page. The ".txt" test is limited to slots,
  // so "/level/00.txt" reaches the page of the level with that name, and "/level/00.txt/text" its
  // text.
  if (path.rfind("/thumb/", 0) == 0) {
    if (parse_level_path(path.substr(6), ".png", key)) return thumbnail(storage, thumbnails, key, params);
  } else if (path.rfind("/slot/", 0) == 0 && parse_level_path(path, ".txt", key)) {
    return level_text(storage, key, params);
  } else if (path.rfind("/level/", 0) == 0 && parse_level_path(path, "/text", key)) {
    return level_text(storage, key, params);
  } else if (parse_level_path(path, "/solution.input", key)) {
    return solution_file(storage, solutions, key, params);
  } else if (parse_level_path(path, "", key)) {
    return level_page(storage, solutions, key, params);
  }
  // Malformed levels such as "/slot/007" or a thumbnail address without ".png" end here as well.
  return not_found("There is no such page in this store.");
}

}  // namespace

// Replaces both kinds of quotes too, so the result fits in attribute values as well as between
// tags. All other bytes pass unchanged, including those of UTF-8 sequences. Escaping a text twice
// would show the entities, so it is done once, where the text joins the markup.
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

// Looks at prefixes only, so "/slot/abc" counts as a gallery address and gets route's 404. `path`
// must come without its query: "/?page=2" as a whole would not match "/".
bool is_gallery_path(std::string_view path) {
  return path == "/" || path == "/style.css" || path == "/empty" || path == "/feed.atom" || path == "/api/levels" ||
         path.rfind("/api/levels/", 0) == 0 || path.rfind("/slot/", 0) == 0 || path.rfind("/level/", 0) == 0 ||
         path.rfind("/thumb/", 0) == 0;
}

// The page is built in full before the tags are compared, so a match spares the transfer but not
// the reading of the storage.
std::optional<Page> gallery_page(std::string_view target, LevelStorage& storage, Thumbnails* thumbnails,
                                 std::string_view if_none_match, SolutionStorage* solutions) {
  std::optional<Page> page = route(target, storage, thumbnails, solutions);
  // A revision the client holds already goes without its bytes.
  if (page && page->status == 200 && !if_none_match.empty()) {
    for (const auto& [name, value] : page->headers) {
      // A plain search for the quoted tag also finds it in a list of several tags or behind the
      // weak mark W/. "*" matches any page that has an ETag; pages without one are sent whole.
      if (name == "ETag" && (if_none_match == "*" || if_none_match.find(value) != std::string_view::npos)) {
        page->status = 304;
        // The headers stay, so the 304 still carries the ETag and the caching time.
        page->body.clear();
        break;
      }
    }
  }
  return page;
}

}  // namespace vexo::store
