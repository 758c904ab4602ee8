/*
 * Runs the online level list and its play room as a chain of requests and later replies. An action
 * changes the page, order or search and sends a list request; the reply fills page_, which
 * drawing, clicks and picture requests read through listed() with the same index, my_screen *
 * kPerScreen + k. Playing a level fetches its maker's solution first when that is to be watched,
 * then the level's text, and then changes the room. The key this last step leaves in the globals
 * is what the play room's entity records as solved.
 */
#include "storage/o_online_levels.hpp"

#include <algorithm>

#include "core/globals.hpp"
#include "core/type_numbers.hpp"
#include "editor/o_level_file.hpp"
#include "platform/colour.hpp"
#include "platform/http.hpp"
#include "platform/input.hpp"
#include "platform/log.hpp"
#include "platform/renderer.hpp"
#include "platform/services.hpp"
#include "platform/sprites.hpp"
#include "play/MENU_show_solution.hpp"
#include "play/Vexo_Solved_Test.hpp"
#include "play/button_parent.hpp"
#include "play/readable_text.hpp"
#include "runtime/scene.hpp"
#include "storage/store_client.hpp"
#include "text/TE_Text_input_field.hpp"

namespace vexo {

constexpr Key<o_online_levels> kOOnlineLevelsKeys[] = {
    {.member = VEXO_MEMBER(my_page)},
    {.member = VEXO_MEMBER(my_screen)},
    {.member = VEXO_MEMBER(my_proven_only)},
    {.member = VEXO_MEMBER(my_search)},
    {.member = VEXO_MEMBER(my_sort)},
    {.member = VEXO_MEMBER(my_shown)},
    {.member = VEXO_MEMBER(my_status)},
};

constexpr Key<o_online_level> kOOnlineLevelKeys[] = {
    {.member = VEXO_MEMBER(my_recorded)},
    {.member = VEXO_MEMBER(my_note)},
};

VEXO_TYPE(o_online_levels, kOOnlineLevelsKeys)
VEXO_TYPE(o_online_level, kOOnlineLevelKeys)

namespace {

constexpr double kGridTop = 96, kGridBottom = 520, kMargin = 20;
constexpr double kButtonY = 556, kButtonW = 150, kButtonH = 34;
constexpr int kPrevious = 0, kNext = 1, kProven = 2, kOrder = 3;
constexpr double kSearchLabelX = 594, kSearchY = 40;
constexpr std::size_t kMaxSearch = 64;  // the store looks for no more
constexpr int kProvenColour = 0x8ad67f;  // green, as 0xBBGGRR
constexpr int kSolvedColour = 0x40d040;
constexpr double kWatchLine = 22;  // the tile's lowest line: the proven mark, a click there watches

}  // namespace

void o_online_levels::on_create() {
  Scene& s = scene();
  // The field is given the search held in my_search, so that what it shows and what the list was
  // asked for agree.
  if (TE_Text_input_field* f = field()) f->set_text(my_search);
  // The solved keys are read only here, so a level solved in the play room gets its stamp when
  // this entity is next created.
  solved_ = load_online_solved(s.services().files(), &s.services().log());
  request_list();
}

void o_online_levels::on_destroy() {
  // Negative entries are the markers kNoPicture and kPictureComing, not image numbers, so they are
  // not freed.
  for (const auto& [path, image] : pictures_)
    if (image >= 0) services().renderer().free_image(image);
  pictures_.clear();
}

// The list, pictures, solutions and texts are all asked for through here: on_http_reply drops a
// reply whose number is not in online_requests.
int o_online_levels::send(const std::string& url) {
  const int request = services().http().get(url);
  globals(scene()).online_requests.insert(request);
  return request;
}

void o_online_levels::request_list() {
  // Makes listed() empty until the reply, so no tile of the old page is drawn or clicked
  // meanwhile. A newer request replaces list_request_, and the reply to the older one then matches
  // nothing and is dropped.
  have_page_ = false;
  my_shown = 0;
  my_status = "Asking the level store...";
  list_request_ = send(online_list_url(store_settings(), {my_page, my_proven_only, my_search, my_sort}));
}

void o_online_levels::request_pictures() {
  const std::vector<const OnlineLevel*> levels = listed();
  const int first = my_screen * kPerScreen;
  for (int k = first; k < std::min<int>(first + kPerScreen, static_cast<int>(levels.size())); ++k) {
    const std::string& path = levels[static_cast<std::size_t>(k)]->picture;
    const std::string url = online_url(store_settings(), path);
    // An entry in pictures_, even one of the two markers, stops another request. Levels with the
    // same path so share one picture, and a retry needs the entry erased first, as on_timer does.
    if (url.empty() || pictures_.count(path)) continue;
    pictures_[path] = kPictureComing;
    // This count outlives the erased pictures_ entry, which is what brings the retries to an end.
    ++picture_tries_[path];
    picture_requests_[send(url)] = path;
  }
}

// The pointers lead into page_.levels and hold only until the next list is parsed, so callers ask
// anew and keep none.
std::vector<const OnlineLevel*> o_online_levels::listed() const {
  std::vector<const OnlineLevel*> out;
  if (!have_page_) return out;
  for (const OnlineLevel& l : page_.levels)
    if (!my_proven_only || l.proven) out.push_back(&l);
  return out;
}

int o_online_levels::screens() const {
  const int n = static_cast<int>(listed().size());
  // Rounds up: 25 levels give (25 + 11) / 12 = 3 screens, 24 give 2. An empty list still counts as
  // one screen, so that my_screen 0 stays in range.
  return std::max(1, (n + kPerScreen - 1) / kPerScreen);
}

void o_online_levels::next_screen() {
  // Without a page the number of pages is not known, so there is nowhere to go on to.
  if (!have_page_) return;
  if (my_screen + 1 < screens()) {
    ++my_screen;
    // The last screen may be short: with 25 levels, screen 2 shows min(12, 25 - 24) = 1.
    my_shown = std::min<int>(kPerScreen, static_cast<int>(listed().size()) - my_screen * kPerScreen);
    request_pictures();
  } else if (my_page < page_.pages) {
    ++my_page;
    my_screen = 0;
    request_list();
  }
}

void o_online_levels::previous_screen() {
  // Only a list still on its way blocks this. After a failed list there is no page either, but the
  // player can still step back to the page before.
  if (!have_page_ && list_request_) return;
  if (my_screen > 0) {
    --my_screen;
    my_shown = std::min<int>(kPerScreen, static_cast<int>(listed().size()) - my_screen * kPerScreen);
    request_pictures();
  } else if (my_page > 1) {
    --my_page;
    my_screen = -1;  // the page's last screen, once it is here
    request_list();
  }
}

// The store filters, sorts and searches, so every page is full of what was asked for; the
// list starts again at its first page.
void o_online_levels::ask_again() {
  my_page = 1;
  my_screen = 0;
  request_list();
}

void o_online_levels::toggle_proven() {
  my_proven_only = !my_proven_only;
  ask_again();
}

void o_online_levels::next_order() {
  my_sort = my_sort.empty() ? "slot" : my_sort == "slot" ? "name" : "";
  ask_again();
}

TE_Text_input_field* o_online_levels::field() { return scene().first<TE_Text_input_field>(); }

void o_online_levels::search_field() {
  TE_Text_input_field* f = field();
  if (!f) return;
  std::string text = f->my_text.substr(0, f->my_text.find_first_of("\r\n"));
  // "  maze " becomes "maze". In a text of spaces alone find_first_not_of gives npos, which min
  // turns into the whole length, so the search becomes "" and lists every level.
  text.erase(0, std::min(text.size(), text.find_first_not_of(' ')));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text.size() > kMaxSearch) text.resize(kMaxSearch);
  // Gives the keyboard back to the room; while the field is active, on_key_release keeps the
  // arrows, p and o from acting on the list.
  f->my_active = false;
  my_search = text;
  ask_again();
}

void o_online_levels::play(const OnlineLevel& level, bool watch) {
  // One level at a time: text_level_, text_title_ and text_url_ hold a single fetch, and a second
  // one would mix the key of one level with the text of another.
  if (text_request_ || solution_request_) return;
  const std::string url = online_url(store_settings(), level.text);
  if (url.empty()) return;
  // Key and title are kept here because `level` lives in page_, which another list may overwrite
  // before the text arrives.
  text_level_ = online_solved_key(level);
  text_title_ = level.title;
  // A solution may be left over from a fetch whose text failed; it must not be replayed in this
  // level.
  solution_.reset();
  const std::string solution = watch ? online_url(store_settings(), level.solution) : std::string();
  if (!solution.empty()) {
    // The solution first: the level's text then follows and the room starts with the replay.
    my_status = "Loading its maker's solution of " + level.title + "...";
    text_url_ = url;
    solution_request_ = send(solution);
    return;
  }
  my_status = "Loading " + level.title + "...";
  text_request_ = send(url);
}

o_online_levels::Box o_online_levels::tile_box(int k) const {
  const double cell_w = (scene().room_width() - 2 * kMargin) / kColumns;
  const double cell_h = (kGridBottom - kGridTop) / kRows;
  // k runs along the rows: 5 is column 1, row 1. A row is (520 - 96) / 3 = 141.3 high, so that
  // tile's box reaches from y 96 + 141.3 + 4 = 241.3 to 374.7. The insets leave gaps between the
  // tiles where a click hits nothing.
  const double x1 = kMargin + cell_w * (k % kColumns), y1 = kGridTop + cell_h * (k / kColumns);
  return {x1 + 5, y1 + 4, x1 + cell_w - 5, y1 + cell_h - 4};
}

o_online_levels::Box o_online_levels::button_box(int which) const {
  const double w = scene().room_width();
  // Proven and order side by side in the middle.
  const double cx = which == kPrevious ? kMargin + kButtonW / 2
                    : which == kNext   ? w - kMargin - kButtonW / 2
                                       : w / 2 + (which == kProven ? -1 : 1) * (kButtonW / 2 + 5);
  // The middle pair stands 75 + 5 = 80 to either side of the room's centre, which leaves 10
  // between the two. All four buttons reach from y 539 to 573.
  return {cx - kButtonW / 2, kButtonY - kButtonH / 2, cx + kButtonW / 2, kButtonY + kButtonH / 2};
}

void o_online_levels::on_global_left_release() {
  // Set once the level is handed over and the room change asked for; from then on clicks and keys
  // do nothing, so no other level can be started in between.
  if (going_) return;
  const Input& in = services().input();
  const int dev = scene().pointer_device();
  const double px = in.x(dev), py = in.y(dev);
  if (button_box(kPrevious).has(px, py)) return previous_screen();
  if (button_box(kNext).has(px, py)) return next_screen();
  if (button_box(kProven).has(px, py)) return toggle_proven();
  if (button_box(kOrder).has(px, py)) return next_order();
  const std::vector<const OnlineLevel*> levels = listed();
  for (int k = 0; k < my_shown; ++k)
    if (tile_box(k).has(px, py)) {
      const std::size_t i = static_cast<std::size_t>(my_screen * kPerScreen + k);
      // The proven line at the tile's foot plays its maker's solution.
      if (i < levels.size()) play(*levels[i], !levels[i]->solution.empty() && py >= tile_box(k).y2 - kWatchLine);
      return;
    }
}

void o_online_levels::on_key_release(int k) {
  if (going_) return;
  // While the search field has the keyboard, keys are its own; Enter searches.
  if (TE_Text_input_field* f = field(); f && f->my_active) {
    if (k == key::enter) search_field();
    return;
  }
  if (k == key::right) next_screen();
  else if (k == key::left) previous_screen();
  else if (k == 'p') toggle_proven();
  else if (k == 'o') next_order();
}

void o_online_levels::on_http_reply(const HttpReply& reply) {
  Scene& s = scene();
  // The erase both tests and forgets the number: it gives 0 for a request that is not in the set,
  // or that was answered before.
  if (!globals(s).online_requests.erase(reply.request)) return;
  if (auto it = picture_requests_.find(reply.request); it != picture_requests_.end()) {
    // A picture the store is still drawing comes as a placeholder that is no PNG: asked for again
    // a little later.
    int& image = pictures_[it->second];
    image = reply.ok ? services().renderer().create_png_image(reply.body) : kNoPicture;
    if (image < 0) {
      const bool drawing = reply.ok && reply.body.find("drawing") != std::string::npos;
      // Tries are counted when sent. After the ninth placeholder 9 < 10 still holds and the
      // picture stays due; the tenth settles on kNoPicture. A failed request, or a body that is
      // neither an image nor such a placeholder, settles on it at once.
      image = drawing && picture_tries_[it->second] < kPictureTries ? kPictureComing : kNoPicture;
      // One timer serves all the pictures that wait; setting it again for each reply would keep
      // pushing the retry back.
      if (image == kPictureComing && timer(kPictureTimer) <= 0) set_timer(kPictureTimer, kPictureSeconds * s.room_speed());
    }
    picture_requests_.erase(it);
    return;
  }
  if (reply.request == list_request_) {
    list_request_ = 0;
    if (!reply.ok) {
      my_status = online_failure_note(reply, store_settings());
      return;
    }
    std::string error;
    // have_page_ is still false from request_list, so after a list that cannot be parsed listed()
    // stays empty, whatever page_ holds by then.
    if (!parse_online_page(reply.body, page_, error)) {
      s.services().log().line("online levels: the store's list is not readable: " + error);
      my_status = "The level store sent a list this game cannot read.";
      return;
    }
    have_page_ = true;
    // The store's answer decides which page this is, even if another was asked for.
    my_page = page_.page;
    const int n = static_cast<int>(listed().size());
    // The -1 comes from previous_screen and turns into the last screen: with 25 levels 3 - 1 = 2,
    // which shows one level. A screen past the end goes back to 0.
    if (my_screen < 0 || my_screen >= screens()) my_screen = my_screen < 0 ? screens() - 1 : 0;
    my_shown = std::clamp(n - my_screen * kPerScreen, 0, kPerScreen);
    // An empty status leaves the line under the title to on_draw, which then writes the page and
    // the totals.
    my_status = page_.total > 0              ? ""
                : !my_search.empty()         ? "No level name contains \"" + my_search + "\"" +
                                                   (my_proven_only ? " among the proven ones." : ".")
                : my_proven_only             ? "No level in the store is proven solvable yet."
                                             : "The level store holds no levels yet.";
    request_pictures();
    return;
  }
  if (reply.request == solution_request_) {
    solution_request_ = 0;
    InputScript script;
    std::string error;
    // Without a playable solution the level's text is not fetched either. solution_request_ is
    // already 0, so the player can choose again.
    if (!reply.ok || !script.parse(reply.body, error)) {
      if (!error.empty()) s.services().log().line("online levels: the maker's solution is not readable: " + error);
      my_status = reply.ok ? "Its maker's solution cannot be played here." : online_failure_note(reply, store_settings());
      return;
    }
    solution_ = std::move(script);
    my_status = "Loading " + text_title_ + "...";
    text_request_ = send(text_url_);
    return;
  }
  if (reply.request == text_request_) {
    text_request_ = 0;
    if (!reply.ok || reply.body.empty()) {
      my_status = reply.ok ? text_title_ + " is empty." : online_failure_note(reply, store_settings());
      return;
    }
    // Looked up before anything is handed over, so that without the room the list stays usable:
    // going_ is still false.
    const int room = s.find_room(kOnlinePlayRoom);
    if (room < 0) {
      my_status = "This game has no room to play store levels in.";
      return;
    }
    give_level_file(s, text_title_, reply.body);
    globals(s).online_level = text_level_;
    going_ = true;
    s.goto_room(room);
    // Its frame 1 is the new room's first, where the level's play starts, as in `vexo level play`.
    if (solution_) {
      s.replay_input(std::move(*solution_));
      s.create<MENU_show_solution>(0, 0).my_room = kOnlinePlayRoom;
      // Moving the script out leaves the optional engaged, so it is emptied here.
      solution_.reset();
    }
  }
}

void o_online_levels::on_timer(int t) {
  if (t != kPictureTimer) return;
  std::set<std::string> waiting;
  // Pictures with a request under way keep their entry, or request_pictures would ask for them
  // twice. Erased entries of other screens are asked for when those screens are next shown.
  for (const auto& [request, path] : picture_requests_) waiting.insert(path);
  for (auto it = pictures_.begin(); it != pictures_.end();)
    it = it->second == kPictureComing && !waiting.count(it->first) ? pictures_.erase(it) : std::next(it);
  request_pictures();
}

// `enabled` only dims the button. Clicks do not look at it; the action behind the button decides
// whether there is anything to do.
void o_online_levels::draw_button(int which, const std::string& label, bool enabled) {
  Renderer& r = services().renderer();
  const Box b = button_box(which);
  r.draw_rectangle({.x1 = b.x1, .y1 = b.y1, .x2 = b.x2, .y2 = b.y2, .colour = 0x302018, .alpha = enabled ? 0.9 : 0.4});
  r.draw_rectangle(
      {.x1 = b.x1, .y1 = b.y1, .x2 = b.x2, .y2 = b.y2, .colour = kWhite, .alpha = enabled ? 0.8 : 0.3, .outline = true});
  r.draw_text({.text = label, .font = "font0", .x = (b.x1 + b.x2) / 2, .y = kButtonY, .colour = kWhite,
               .alpha = enabled ? 1 : 0.4, .halign = HAlign::center, .valign = VAlign::middle});
}

void o_online_levels::on_draw() {
  Renderer& r = services().renderer();
  const double cx = scene().room_width() / 2.0;
  // Left of the middle when the search field takes the top right.
  const double title_x = field() ? kSearchLabelX / 2 : cx;
  draw_readable_text(r, {.text = "Online levels", .font = "Impact24_ABC", .x = title_x, .y = 40, .xscale = 1.3,
                         .yscale = 1.3, .halign = HAlign::center, .valign = VAlign::middle});
  std::string line = my_status;
  if (line.empty() && have_page_) {
    const int n = static_cast<int>(listed().size());
    line = "Page " + std::to_string(my_page) + " of " + std::to_string(page_.pages) + ", " +
           std::to_string(page_.total) + (my_proven_only ? " proven" : "") +
           (page_.total == 1 ? " level" : " levels") + (my_search.empty() ? " in the store" : " found");
    if (n == 0) line += my_proven_only ? "; none on this page is proven" : "";
  }
  if (!line.empty())
    draw_readable_text(r, {.text = line, .font = "font0", .x = cx, .y = 76, .halign = HAlign::center,
                           .valign = VAlign::middle});

  const std::vector<const OnlineLevel*> levels = listed();
  for (int k = 0; k < my_shown; ++k) {
    const std::size_t i = static_cast<std::size_t>(my_screen * kPerScreen + k);
    if (i >= levels.size()) break;
    const OnlineLevel& l = *levels[i];
    const Box b = tile_box(k);
    r.draw_rectangle({.x1 = b.x1, .y1 = b.y1, .x2 = b.x2, .y2 = b.y2, .colour = 0x281c14, .alpha = 0.85});
    // The picture in the level area's proportions, over the tile's two text lines.
    const double pic_h = b.y2 - b.y1 - 40, pic_w = std::min(b.x2 - b.x1 - 8, pic_h * 1000.0 / 720.0);
    // A tile is 133.3 high, which leaves a picture 93.3 high and at most 93.3 * 1000 / 720 = 129.6
    // wide. In a narrower tile only the width shrinks.
    const double px = (b.x1 + b.x2 - pic_w) / 2, py = b.y1 + 4;
    const auto pic = pictures_.find(l.picture);
    // A path with no entry yet counts as coming too.
    const bool coming = pic == pictures_.end() || pic->second == kPictureComing;
    const SpriteInfo* info = !coming && pic->second >= 0 ? services().sprites().get(pic->second) : nullptr;
    // The scales divide by the sprite's size, so a missing or sizeless sprite gets the plain box
    // instead.
    if (info && info->width > 0 && info->height > 0) {
      r.draw_sprite({.sprite = pic->second, .x = px, .y = py, .xscale = pic_w / info->width,
                     .yscale = pic_h / info->height});
    } else {
      r.draw_rectangle({.x1 = px, .y1 = py, .x2 = px + pic_w, .y2 = py + pic_h, .colour = 0x504030, .alpha = 0.6});
      r.draw_text({.text = coming ? "picture coming" : "no picture",
                   .font = "font0", .x = px + pic_w / 2, .y = py + pic_h / 2, .colour = 0xc0c0c0,
                   .halign = HAlign::center, .valign = VAlign::middle});
    }
    std::string title = l.title;
    while (title.size() > 3 && r.measure_text(title, "font0").width > b.x2 - b.x1 - 8) {
      // Each pass takes off one or two whole characters: the last byte, any UTF-8 continuation
      // bytes (10xxxxxx) now at the end, and one byte more, which is the lead byte if a longer
      // character was being removed. "ab" loses both letters, and no character is left cut in
      // half.
      title.pop_back();
      while (!title.empty() && (static_cast<unsigned char>(title.back()) & 0xC0) == 0x80) title.pop_back();
      if (!title.empty()) title.pop_back();
      title += "…";
      if (r.measure_text(title, "font0").width <= b.x2 - b.x1 - 8) break;
      // The ellipsis comes off again, so that the next pass shortens the title and not the mark.
      title.erase(title.size() - std::string("…").size());
    }
    r.draw_text({.text = title, .font = "font0", .x = (b.x1 + b.x2) / 2, .y = b.y2 - 30, .colour = kWhite,
                 .halign = HAlign::center, .valign = VAlign::middle});
    if (l.proven) {
      const std::string mark = (l.solution.empty() ? "solved by its maker" : "watch its maker solve it") +
                               (l.proven_time.empty() ? "" : " in " + l.proven_time);
      // Narrowed to the tile where it is wider.
      const double fit = std::min(1.0, (b.x2 - b.x1 - 8) / std::max(1.0, r.measure_text(mark, "font0").width));
      r.draw_text({.text = mark, .font = "font0", .x = (b.x1 + b.x2) / 2, .y = b.y2 - 12, .colour = kProvenColour,
                   .xscale = fit, .halign = HAlign::center, .valign = VAlign::middle});
    }
    if (solved(l)) {
      // The stamp is 50 wide and ends 4 inside the picture's right edge: sx + 30 = px + pic_w - 4.
      // Its text is centred on sx + 5, the middle of sx - 20 and sx + 30.
      const double sx = px + pic_w - 34, sy = py + 4;
      r.draw_rectangle({.x1 = sx - 20, .y1 = sy, .x2 = sx + 30, .y2 = sy + 20, .colour = kSolvedColour, .alpha = 0.9});
      r.draw_text({.text = "solved", .font = "font0", .x = sx + 5, .y = sy + 10, .colour = kBlack,
                   .halign = HAlign::center, .valign = VAlign::middle});
    }
  }
  const bool more_before = have_page_ && (my_screen > 0 || my_page > 1);
  // There is more after this screen if the page has another screen or the store another page.
  const bool more_after = have_page_ && (my_screen + 1 < screens() || my_page < page_.pages);
  draw_button(kPrevious, "< Previous", more_before);
  draw_button(kNext, "Next >", more_after);
  draw_button(kProven, my_proven_only ? "Proven only: on" : "Proven only: off", have_page_);
  draw_button(kOrder, my_sort.empty() ? "Order: recent" : "Order: by " + my_sort, have_page_);
  if (field())
    draw_readable_text(r, {.text = "Search:", .font = "font0", .x = kSearchLabelX, .y = kSearchY,
                           .halign = HAlign::right, .valign = VAlign::middle});
}

// ---------------------------------------------------------------- the play room

void o_online_level::on_step() {
  Scene& s = scene();
  auto* solved = s.first<Vexo_Solved_Test>();
  // What follows runs at each step in which the test is playing with my_time at 0, so a next-level
  // button that appears later is removed as well, also during a replay.
  if (!solved || !solved->playing() || solved->my_time != 0) return;
  // The way on is back to the list.
  s.for_each<button_nextlevel>([&](button_nextlevel& b) { s.destroy(b); });
  if (my_recorded || solution_showing(s)) return;
  // Set before the attempt, so a record that could not be written is not tried again at every
  // step.
  my_recorded = true;
  const std::string& key = globals(s).online_level;
  // With no key there is nothing to record the level under, and no note is shown.
  if (key.empty()) return;
  my_note = record_online_solved(s.services().files(), key, &s.services().log())
                ? "Solved! Marked in the online levels."
                : "Solved, but this could not be recorded.";
}

void o_online_level::on_end_draw() {
  if (my_note.empty()) return;
  draw_readable_text(services().renderer(), {.text = my_note, .font = "Impact24_ABC", .x = scene().room_width() / 2.0,
                                              .y = scene().room_height() / 2.0, .halign = HAlign::center,
                                              .valign = VAlign::middle});
}

}  // namespace vexo
