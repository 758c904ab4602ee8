#include "editor/level_check.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <string>
#include <utility>

#include "core/globals.hpp"
#include "base/level_area.hpp"
#include "core/level_text.hpp"
#include "core/registries.hpp"
#include "editor/WRAP_Vexo_Hint.hpp"
#include "editor/WRAP_link.hpp"
#include "editor/catalogue.hpp"
#include "editor/placeholder_ids.hpp"
#include "runtime/box2d_physics.hpp"
#include "platform/colour.hpp"
#include "platform/audio.hpp"
#include "platform/clipboard.hpp"
#include "platform/clock.hpp"
#include "platform/data_dir.hpp"
#include "platform/files.hpp"
#include "platform/http.hpp"
#include "platform/input.hpp"
#include "platform/log.hpp"
#include "platform/random.hpp"
#include "platform/renderer.hpp"
#include "platform/services.hpp"
#include "platform/settings.hpp"
#include "platform/sprites.hpp"
#include "play/Vexo_Brick.hpp"
#include "play/Vexo_GrabAction.hpp"
#include "play/Vexo_Solid_square.hpp"
#include "runtime/image_area.hpp"
#include "base/number_text.hpp"

namespace vexo {
namespace {

constexpr std::string_view kTypeKey = "S2TXT_object_type";

struct Record {
  EntityId entity = kNoone;
  int line = 0;                                     // its type line
  std::vector<std::pair<std::string, int>> keys;  // key lines, in order
  std::optional<int> id_read;                      // the last "mid" as read, before any fix-up
  int line_of(std::string_view key) const {
    for (auto it = keys.rbegin(); it != keys.rend(); ++it)
      if (it->first == key) return it->second;
    return line;
  }
};

bool wants_number(const root_parent& e, std::string_view key) {
  for (std::size_t i = 0; i < e.list_edit_variables.size(); ++i)
    if (e.list_edit_variables[i] == key) return e.list_edit_variables_type[i] != "string";
  return false;
}

// A text from the file, quoted for a one-line report: control characters escaped, long texts cut.
std::string quoted(std::string_view s) {
  constexpr std::size_t kMax = 60;
  std::string out = "\"";
  std::size_t i = 0;
  for (; i < s.size() && i < kMax; ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c < 0x20 || c == 0x7F) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  if (i < s.size()) {
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) {  // not inside a character
      --i;
      out.pop_back();
    }
    out += "...";
  }
  out += '"';
  return out;
}

const TypeInfo* live_type_of(const WRAP_platzhalter_obj_parent& p) {
  return p.WRAP_instead_of_Vexo_type == -4 ? nullptr : TypeRegistry::find(p.WRAP_instead_of_Vexo_type);
}

// The art manifest's sizes, read once: a piece reaches as far as its image.
const SpriteCatalog& game_sprites() {
  static const SpriteCatalog catalog = [] {
    SpriteCatalog c;
    std::string ignored;  // without the manifest, pieces are held to the area by their positions
    c.load_file(assets_dir() + "/sprites/manifest.txt", ignored);
    return c;
  }();
  return catalog;
}

std::string point_text(double x, double y) { return "(" + format_number(x) + ", " + format_number(y) + ")"; }

void in_line_order(std::vector<LevelFinding>& findings) {
  std::stable_sort(findings.begin(), findings.end(),
                   [](const LevelFinding& a, const LevelFinding& b) { return a.line < b.line; });
}

class Checker {
 public:
  explicit Checker(std::string_view text) : text_(text), lines_(text) {
    renderer_.set_catalog(&sprites_);
    std::vector<std::string> errors;
    std::vector<RoomDef> rooms{parse_room("room L_Level_Check\n", "level_check.room", errors)};
    game_ = std::make_unique<Scene>(services_, std::move(rooms));
    game_->start();
    scene_ = game_.get();
    Globals& g = globals(*scene_);
    // The registries as the start-up room leaves them: what a fresh play room knows.
    script_S2TXT_init(g);
    script_BackGround_List_init(g);
  }

  std::vector<LevelFinding> run() {
    for_each_level_text_line(std::string(text_), LevelTextPath::standard,
                             [this](std::string_view line, std::size_t offset) { read(line, lines_.line_of(offset)); });
    check_links();
    check_area();
    check_ids();
    check_design();
    check_piles();
    in_line_order(findings_);
    if (findings_.size() > kMaxLevelFindings) {
      const std::size_t more = findings_.size() - kMaxLevelFindings;
      findings_.resize(kMaxLevelFindings);
      findings_.push_back({LevelFinding::error, findings_.back().line,
                           std::to_string(more) + " more findings not shown"});
    }
    if (cut_line_ > 0)  // after the cap on findings, so that it is always shown
      findings_.push_back({LevelFinding::error, cut_line_,
                           "more than " + std::to_string(kMaxLevelRecords) + " records: the game reads the first " +
                               std::to_string(kMaxLevelRecords) + " and nothing from this line on"});
    return std::move(findings_);
  }

 private:
  void error(int line, std::string m) { findings_.push_back({LevelFinding::error, line, std::move(m)}); }
  void warning(int line, std::string m) { findings_.push_back({LevelFinding::warning, line, std::move(m)}); }

  root_parent* current() { return scene_->find<root_parent>(current_); }

  void read(std::string_view line, int ln) {
    if (cut_line_ > 0) return;
    const std::size_t eq = line.find('=');
    const std::string_view key = eq == std::string_view::npos ? std::string_view() : line.substr(0, eq);
    std::string_view value = eq == std::string_view::npos ? line : line.substr(eq + 1);
    if (line.find(kTypeKey) != std::string_view::npos) {
      if (key != kTypeKey)
        error(ln, "the line holds " + quoted(kTypeKey) + ", so the game takes it for a type line");
      start_record(value, ln, key == kTypeKey);
      return;
    }
    if (skipping_) return;  // the keys of a skipped record set nothing
    root_parent* e = current();
    if (line.empty()) {
      warning(ln, "blank line: the game ignores it");
    } else if (!e) {
      error(ln, "before the first record: the game ignores this line");
    } else if (eq == std::string_view::npos) {
      error(ln, "no \"=\" in the line: the game ignores it");
    } else if (!e->lists_edit_variable(key)) {
      std::string m = e->S2TXT_object_type_name + " takes no key " + quoted(key) + ": the game ignores this line";
      if (key.find_first_of(" \t") != std::string_view::npos) m += " (keys are compared exactly; spaces count)";
      error(ln, std::move(m));
    } else {
      double number;
      if (key == "id")
        warning(ln, "\"id\" is written but never read back");
      else if (wants_number(*e, key) && !parse_number(value, number))
        error(ln, quoted(key) + " wants a number, not " + quoted(value) + ": the game reads 0");
      records_.back().keys.emplace_back(std::string(key), ln);
      if (!wants_number(*e, key) && key != "id") value = text_within_caps(key, value, ln);
      if (key == "mid") records_.back().id_read = read_whole_value(value);
      set(e, key, value);
    }
  }

  // The text the game keeps of a value, with an error where that is not all of it.
  std::string_view text_within_caps(std::string_view key, std::string_view value, int ln) {
    const bool over_total_before = budget_.cut_total() > 0;
    const std::size_t long_before = budget_.cut_long();
    const std::string_view kept = budget_.take(key, value);
    if (budget_.cut_long() > long_before)
      error(ln, quoted(key) + " holds " + std::to_string(LevelTextBudget::chars(value)) +
                    " characters: the game keeps the first " + std::to_string(kMaxTextChars));
    else if (budget_.cut_total() > 0 && !over_total_before)
      error(ln, "the level's texts pass " + std::to_string(kMaxLevelTextChars) +
                    " characters in all here: the game cuts this text to " +
                    std::to_string(LevelTextBudget::chars(kept)) + " characters and keeps none after it");
    return kept;
  }

  static void set(root_parent* e, std::string_view key, std::string_view value) {
    if (!e || !e->lists_edit_variable(key)) return;
    e->data_input.assign(key);
    e->data_input2.assign(value);
    e->set_edit_variable();
  }

  // A line that opens a record (its key is the type key) and names no type starts a record whose
  // keys the game skips; the type key elsewhere in a line names no type and the record goes on.
  void start_record(std::string_view name, int ln, bool opens_record) {
    const Globals& g = globals(*scene_);
    const int pos = type_position_of_name(g, name);
    const TypeInfo* type = pos < 0 ? nullptr : TypeRegistry::find(g.global_S2TXT_list_of_types[pos]);
    if (!type || !type->make || !type->is_a(root_parent::static_type())) {
      std::string what = "the game skips this record and its key lines";
      if (opens_record)
        skipping_ = true;
      else if (!skipping_ && current_ != kNoone)
        what = "the game creates nothing; the lines after it still go to the record at line " +
               std::to_string(records_.back().line);
      else
        what = "the game creates nothing and ignores the lines after it";
      if (name == "WRAP_user_is_allowed_2_edit")
        warning(ln, "a fresh room knows WRAP_user_is_allowed_2_edit only once one has existed for a frame, so " + what);
      else
        error(ln, "unknown type " + quoted(name) + ": " + what);
      return;
    }
    if (records_.size() >= kMaxLevelRecords) {
      cut_line_ = ln;
      return;
    }
    skipping_ = false;
    budget_.start_record();
    Entity& e = scene_->create(*type, 0, 0);
    current_ = e.id();
    records_.push_back({current_, ln, {}, std::nullopt});
  }

  template <class T>
  void for_each_record(auto&& f) {
    for (const Record& r : records_)
      if (auto* e = scene_->find<T>(r.entity)) f(*e, r);
  }

  // Link ends are looked up by the ids the records give, before any id moves.
  void check_links() {
    std::set<std::string> held;
    for_each_record<WRAP_platzhalter_obj_parent>(
        [&](WRAP_platzhalter_obj_parent& p, const Record&) { held.insert(std::to_string(p.my_id)); });
    for_each_record<WRAP_link>([&](WRAP_link& link, const Record& r) {
      const std::pair<const char*, const std::string*> ends[] = {{"l1", &link.my_link1_search4id},
                                                                {"l2", &link.my_link2_search4id}};
      for (const auto& [key, search] : ends) {
        const int ln = r.line_of(key);
        if (*search == "0")
          warning(ln, std::string("link end ") + key + " is 0, which means no end: the link joins nothing");
        else if (!held.count(*search))
          error(ln, std::string("link end ") + key + " names id " + quoted(*search) +
                        ", which no placeholder holds: the link never binds it");
      }
    });
  }

  // Every play room is the level area. A piece outside it is out of sight there, and one wholly
  // past it is moved the way a placeholder leaving the room is, as it loads. Links and the
  // background put nothing at their own place.
  void check_area() {
    const double w = kLevelArea.width, h = kLevelArea.height;
    const std::string area = "the level area (" + kLevelArea.text() + ", where every shared level plays)";
    for_each_record<WRAP_platzhalter_obj_parent>([&](WRAP_platzhalter_obj_parent& p, const Record& r) {
      if (!live_type_of(p)) return;
      ImageArea shape;
      const bool sized = image_area(p, shape);
      const AreaBounds b = sized ? bounds_of(shape) : AreaBounds{p.x, p.y, p.x, p.y};
      if (b.x0 >= 0 && b.y0 >= 0 && b.x1 <= w && b.y1 <= h) return;
      const std::string piece = p.S2TXT_object_type_name + " id " + std::to_string(p.my_id) + " at " + point_text(p.x, p.y);
      const bool wholly = b.x1 < 0 || b.x0 > w || b.y1 < 0 || b.y0 > h;
      if (!wholly) {
        warning(r.line, piece + " reaches past the edge of " + area + ": the part beyond it is out of sight");
        return;
      }
      const double x = std::fmod(static_cast<double>(p.x), w), y = std::fmod(static_cast<double>(p.y), h);
      const double dx = x - p.x, dy = y - p.y;
      const bool back_in = !(b.x1 + dx < 0 || b.x0 + dx > w || b.y1 + dy < 0 || b.y0 + dy > h);
      warning(r.line, piece + " is outside " + area +
                          (back_in ? ": the game moves it to " + point_text(x, y) + ", where it was not built"
                                   : ": it is out of sight"));
    });
  }

  // Each placeholder but hints and texts makes its id unique a frame after loading, in creation
  // order, taking the smallest id not below its own that no other placeholder holds; the ones
  // that move are reported. Done on the runs of held ids, so a large level costs no quadratic walk.
  void check_ids() {
    std::map<int, std::set<int>> holders;  // id -> type lines of the records holding it
    HeldIds held;
    for_each_record<WRAP_platzhalter_obj_parent>([&](WRAP_platzhalter_obj_parent& p, const Record& r) {
      holders[p.my_id].insert(r.line);
      held.add(p.my_id);
    });
    for_each_record<WRAP_platzhalter_obj_parent>([&](WRAP_platzhalter_obj_parent& p, const Record& r) {
      // Read below the first id, it was taken as the first (a link end of 0 is no end).
      const bool below_first = r.id_read && *r.id_read < WRAP_platzhalter_obj_parent::kFirstId;
      const int before = p.my_id;
      int id = before;
      if (!dynamic_cast<WRAP_Vexo_Hint*>(&p)) {
        holders[before].erase(r.line);
        held.remove(before);
        id = held.first_free_from(before).value_or(before);
        p.my_id = id;
        holders[id].insert(r.line);
        held.add(id);
      }
      if (below_first)
        warning(r.line_of("mid"), "placeholder id " + std::to_string(*r.id_read) + " is below the first id, " +
                                      std::to_string(WRAP_platzhalter_obj_parent::kFirstId) +
                                      ", and a link end of 0 means none: the game gives this one id " +
                                      std::to_string(id));
      else if (id != before)
        warning(r.line_of("mid"), "placeholder id " + std::to_string(before) + " is taken by the record at line " +
                                      std::to_string(*holders[before].begin()) + ": the game moves this one to id " +
                                      std::to_string(id));
    });
  }

  void check_design() {
    std::set<int> solid_colours;
    bool any_key = false;
    for_each_record<WRAP_platzhalter_obj_parent>([&](WRAP_platzhalter_obj_parent& p, const Record&) {
      const TypeInfo* live = live_type_of(p);
      if (live && live->is_a(Vexo_Solid_square::static_type())) solid_colours.insert(p.image_blend);
      any_key = any_key || p.is_a<WRAP_o_lock_key>();
    });
    bool any_coloured_brick = false;
    for_each_record<WRAP_platzhalter_obj_parent>([&](WRAP_platzhalter_obj_parent& p, const Record& r) {
      const TypeInfo* live = live_type_of(p);
      if (live && live->is_a(Vexo_Brick::static_type()) && p.image_blend != kWhite) {
        any_coloured_brick = true;
        if (!solid_colours.count(p.image_blend))
          warning(r.line, "a brick of colour " + std::to_string(p.image_blend) +
                              " and no solid of that colour: it can never be in order, so the level is never solved");
      }
      if (p.is_a<WRAP_o_lock>() && !any_key) warning(r.line, "a lock and no key: what it locks stays locked");
    });
    if (!any_coloured_brick) warning(1, "no coloured brick: the level counts as solved five seconds after it starts");
  }

  // In play a moving body made deep inside two or more others waits out of the physics until
  // there is room at its spot (PhysicsUnits::pile_most). Told here by the pieces' image areas as
  // placed, one warning for each pile, at the first piece that would wait. Earlier pieces are
  // found through a grid of cells, so a pile of thousands costs no quadratic walk.
  void check_piles() {
    struct Piece {
      double x, y;
      ImageArea area;
      int pile;  // the piece that starts its pile: the first one it lies in
    };
    constexpr double kCell = 64;
    constexpr long long kMostCells = 64;  // pieces larger than this are kept apart
    std::vector<Piece> in;                // pieces that enter play where they stand
    std::vector<int> seen;                // the last piece that looked at each of them
    std::unordered_map<long long, std::vector<int>> by_area, by_origin;
    std::vector<int> large;
    struct Pile {
      int line, waiting = 0;
      double x, y;
    };
    std::map<int, Pile> piles;  // by the piece that starts it
    auto cell = [](double v) { return static_cast<long long>(std::floor(std::clamp(v, -1e9, 1e9) / kCell)); };
    auto key = [](long long cx, long long cy) { return cx * 4000000007LL + cy; };
    auto cells_of = [&](const AreaBounds& b) { return (cell(b.x1) - cell(b.x0) + 1) * (cell(b.y1) - cell(b.y0) + 1); };
    int count = 0;
    for_each_record<WRAP_platzhalter_obj_parent>([&](WRAP_platzhalter_obj_parent& p, const Record& r) {
      const TypeInfo* live = live_type_of(p);
      if (!live || !(live->is_a(Vexo_Brick::static_type()) || live->is_a(Vexo_GrabAction::static_type()))) return;
      Piece piece{p.x, p.y, {}, -1};
      if (!image_area(p, piece.area)) return;
      const int me = count++;
      int inside = 0;
      auto look = [&](int i) {
        if (inside >= PhysicsUnits::pile_most || seen[static_cast<std::size_t>(i)] == me) return;
        seen[static_cast<std::size_t>(i)] = me;
        const Piece& q = in[static_cast<std::size_t>(i)];
        if (!area_holds(q.area, piece.x, piece.y) && !area_holds(piece.area, q.x, q.y)) return;
        if (inside++ == 0) piece.pile = q.pile;
      };
      auto look_in = [&](const auto& index, long long cx, long long cy) {
        if (auto it = index.find(key(cx, cy)); it != index.end())
          for (int i : it->second) look(i);
      };
      // Earlier pieces whose area holds this one's origin, then those whose origin it holds.
      look_in(by_area, cell(piece.x), cell(piece.y));
      for (int i : large) look(i);
      const AreaBounds b = bounds_of(piece.area);
      if (cells_of(b) > kMostCells) {
        for (std::size_t i = 0; i < in.size(); ++i) look(static_cast<int>(i));
      } else {
        for (long long cx = cell(b.x0); cx <= cell(b.x1); ++cx)
          for (long long cy = cell(b.y0); cy <= cell(b.y1); ++cy) look_in(by_origin, cx, cy);
      }
      if (inside >= PhysicsUnits::pile_most) {
        Pile& pile = piles.try_emplace(piece.pile, Pile{r.line, 0, piece.x, piece.y}).first->second;
        ++pile.waiting;
        return;
      }
      const int index = static_cast<int>(in.size());
      if (piece.pile < 0) piece.pile = index;
      in.push_back(piece);
      seen.push_back(me);
      by_origin[key(cell(piece.x), cell(piece.y))].push_back(index);
      if (cells_of(b) > kMostCells) {
        large.push_back(index);
        return;
      }
      for (long long cx = cell(b.x0); cx <= cell(b.x1); ++cx)
        for (long long cy = cell(b.y0); cy <= cell(b.y1); ++cy) by_area[key(cx, cy)].push_back(index);
    });
    for (const auto& [first, pile] : piles)
      warning(pile.line, "a pile of bodies: " + std::to_string(pile.waiting) + (pile.waiting == 1 ? " piece" : " pieces") +
                             " from here on lie deep inside two others at " + point_text(pile.x, pile.y) +
                             ", so in play each waits out of the physics until there is room there: they enter a "
                             "few at a time, or never while the spot stays full");
  }

  std::string_view text_;
  LineNumbers lines_;
  // A game of its own, on null adapters, where the records are made: what a fresh play room knows.
  NullRenderer renderer_;
  NullPhysics physics_;
  Input input_;
  NullAudio audio_;
  FrameClock clock_;
  ScriptedHttp http_;
  MemoryClipboard clipboard_;
  ScriptedFiles files_;
  Random random_;
  Log log_;
  SpriteCatalog sprites_ = game_sprites();
  Settings settings_;
  Services services_{{renderer_, physics_, input_, audio_, http_, clipboard_, files_, clock_, random_, log_, sprites_,
                      settings_}};
  std::unique_ptr<Scene> game_;
  Scene* scene_ = nullptr;
  EntityId current_ = kNoone;
  bool skipping_ = false;
  LevelTextBudget budget_;
  int cut_line_ = 0;  // the type line of the record past the cap, 0 while under it
  std::vector<Record> records_;
  std::vector<LevelFinding> findings_;
};

}  // namespace

std::vector<LevelFinding> check_level_records(std::string_view text) { return Checker(text).run(); }

namespace {
// Text with faulty line ends is still read the way the game reads it.
std::vector<LevelFinding> with_records(std::string_view text, std::vector<LevelFinding> findings, bool bytes_ok) {
  if (bytes_ok || is_utf8_text(text)) {
    std::vector<LevelFinding> more = check_level_records(text);
    findings.insert(findings.end(), more.begin(), more.end());
    in_line_order(findings);
  }
  return findings;
}
}  // namespace

std::vector<LevelFinding> check_level_text(std::string_view text) {
  std::vector<LevelFinding> findings;
  const bool ok = check_level_bytes(text, findings);
  return with_records(text, std::move(findings), ok);
}

std::vector<LevelFinding> check_level_file(const std::string& path) {
  std::string text;
  std::vector<LevelFinding> findings;
  const bool ok = read_level_file(path, text, findings);
  if (!ok && text.empty()) return findings;  // nothing read
  return with_records(text, std::move(findings), ok);
}

}  // namespace vexo
