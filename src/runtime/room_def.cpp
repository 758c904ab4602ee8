/*
 * Turns room files and the room order into RoomDef values and reports problems as text instead of
 * stopping the program. load_rooms reads the order and hands each listed file to parse_room, which
 * works line by line: split_words cuts the line, the first word picks the branch, and the branch
 * checks its words before it changes the room. Entity types and field names are looked up in
 * TypeRegistry, so types have to be registered before a room is parsed. An oversized file or too
 * many entities ends the parse; other problems cost one line or one background setting.
 */
#include "runtime/room_def.hpp"

#include <sstream>

#include "platform/colour.hpp"
#include "platform/files.hpp"
#include "base/number_text.hpp"
#include "runtime/types.hpp"

namespace vexo {

namespace {

// 4 MiB, used for the order file as well as for room files.
constexpr std::size_t kMaxRoomFile = 4 << 20;
// Smoothing traces 16 steps per point, so the point count bounds the work of measuring a path.
constexpr std::size_t kMaxPathPoints = 4096;
constexpr std::size_t kMaxRoomPaths = 256;

// Splits a line into words; a word may be key=value where value may be a quoted string.
// Returns false with a message for an unterminated quote or a bad escape.
bool split_words(std::string_view line, std::vector<std::string>& words, std::string& problem) {
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    // A # starts a comment only where a word would begin: a#b is one word, and a quoted "#1" is
    // text.
    if (i >= line.size() || line[i] == '#') break;
    std::string w;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
      // Quotes may open in the middle of a word and are dropped from it: text="a b"c becomes the
      // single word text=a bc. A pair with nothing inside still yields an empty word.
      if (line[i] != '"') {
        w += line[i++];
        continue;
      }
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c != '\\') {
          w += c;
          continue;
        }
        // A backslash at the very end of the line has nothing to escape; leaving the loop here
        // reports the quote as not closed.
        if (i >= line.size()) break;
        switch (line[i++]) {
          case 'n': w += '\n'; break;
          case 'r': w += '\r'; break;
          case 't': w += '\t'; break;
          case '"': w += '"'; break;
          case '\\': w += '\\'; break;
          default:
            problem = "unknown escape in quoted text";
            return false;
        }
      }
      if (!closed) {
        problem = "quoted text not closed";
        return false;
      }
    }
    words.push_back(std::move(w));
  }
  return true;
}

// Cuts at the first =, so the value may contain more of them: a=b=c gives a and b=c. An empty key
// is refused, an empty value is allowed. Quotes are already gone by now, so an = that stood inside
// them counts too.
bool split_key_value(const std::string& word, std::pair<std::string, std::string>& kv) {
  const auto eq = word.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  kv = {word.substr(0, eq), word.substr(eq + 1)};
  return true;
}

// "path NAME [closed=0|1] [smooth=0|1] X Y X Y ...": false with a message when malformed.
bool parse_path(const std::vector<std::string>& w, const RoomDef& room, RoomPath& out, std::string& problem) {
  // `room` is read for the names and number of its paths so far. On false, `out` may already carry
  // the name, so the caller has to drop it.
  if (w.size() < 2) {
    problem = "expected: path NAME [closed=0|1] [smooth=0|1] X Y X Y ...";
    return false;
  }
  out.name = w[1];
  for (const RoomPath& p : room.paths)
    if (p.name == out.name) {
      problem = "path " + out.name + " given twice";
      return false;
    }
  if (room.paths.size() >= kMaxRoomPaths) {
    problem = "too many paths";
    return false;
  }
  bool closed = false, smooth = false;
  std::vector<double> numbers;
  for (std::size_t i = 2; i < w.size(); ++i) {
    std::pair<std::string, std::string> kv;
    // Each word is tried as a setting first, so closed= and smooth= may stand before, between or
    // after the coordinates. Given twice, the later one holds.
    if (split_key_value(w[i], kv)) {
      bool flag = false;
      if ((kv.first != "closed" && kv.first != "smooth") || !parse_field_flag(kv.second, flag)) {
        problem = "bad path setting " + w[i];
        return false;
      }
      (kv.first == "closed" ? closed : smooth) = flag;
      continue;
    }
    double v = 0;
    if (!parse_field_number(w[i], v)) {
      problem = "expected a number in path " + out.name + ", got " + w[i];
      return false;
    }
    // Tested before the number is added, so the list never grows past 8192 numbers, two for each
    // of 4096 points.
    if (numbers.size() >= 2 * kMaxPathPoints) {
      problem = "path " + out.name + " has too many points";
      return false;
    }
    numbers.push_back(v);
  }
  if (numbers.size() % 2 != 0) {
    problem = "path " + out.name + " needs an X and a Y for every point";
    return false;
  }
  if (numbers.size() < 4) {
    problem = "path " + out.name + " needs at least two points";
    return false;
  }
  std::vector<Point> points;
  for (std::size_t i = 0; i < numbers.size(); i += 2) points.push_back({numbers[i], numbers[i + 1]});
  // Handing over all points at once measures the path here and once more in set_smooth; add_point
  // would measure it again for each point.
  out.path = Path(std::move(points), closed);
  out.path.set_smooth(smooth);
  return true;
}

}  // namespace

// Writes the same five escapes that split_words reads, so a quoted value survives the round trip
// and a line break in it does not split the line. Other characters pass through unchanged.
std::string quote_value(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
  out += '"';
  return out;
}

RoomDef parse_room(std::string_view text, const std::string& file, std::vector<std::string>& errors,
                   std::size_t max_placements) {
  RoomDef room;
  room.file = file;
  {
    // The name defaults to the file's stem.
    std::string stem = file;
    if (auto s = stem.find_last_of('/'); s != std::string::npos) stem.erase(0, s + 1);
    // Only an ending is cut: rooms/cave.room gives cave, while a.room.bak keeps its whole name.
    if (auto d = stem.rfind(".room"); d != std::string::npos && d + 5 == stem.size()) stem.erase(d);
    room.name = stem;
  }
  // Tested on the text itself, so the limit holds for callers other than load_rooms too.
  if (text.size() > kMaxRoomFile) {
    errors.push_back(file + ": file too large");
    return room;
  }
  int line_no = 0;
  std::size_t pos = 0;
  // Runs once more when pos equals the size. After a final line break that gives an empty line,
  // which has no words and is skipped; pos then moves past the size and the loop ends.
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::vector<std::string> w;
    std::string problem;
    auto fail = [&](const std::string& p) { errors.push_back(file + ":" + std::to_string(line_no) + ": " + p); };
    if (!split_words(line, w, problem)) {
      fail(problem);
      continue;
    }
    if (w.empty()) continue;
    const std::string& cmd = w[0];
    // Reports a bad number itself, so the branches below add a message only when the number of
    // words is wrong.
    auto num = [&](std::size_t i, double& out) {
      if (i >= w.size() || !parse_number(w[i], out)) {
        fail("expected a number after " + cmd);
        return false;
      }
      return true;
    };
    if (cmd == "room") {
      if (w.size() != 2) {
        fail("expected: room NAME");
        continue;
      }
      room.name = w[1];
    } else if (cmd == "size") {
      double a, b;
      if (w.size() != 3 || !num(1, a) || !num(2, b)) {
        if (w.size() != 3) fail("expected: size WIDTH HEIGHT");
        continue;
      }
      if (a < 1 || b < 1 || a > 16384 || b > 16384) {
        fail("room size out of range");
        continue;
      }
      // The cast cuts off the fraction: a width of 800.9 becomes 800.
      room.width = static_cast<int>(a);
      room.height = static_cast<int>(b);
    } else if (cmd == "gravity") {
      double a, b;
      if (w.size() != 3 || !num(1, a) || !num(2, b)) {
        if (w.size() != 3) fail("expected: gravity GX GY");
        continue;
      }
      room.gravity_x = a;
      room.gravity_y = b;
    } else if (cmd == "code") {
      if (w.size() != 2) {
        fail("expected: code NAME");
        continue;
      }
      room.code = w[1];
    } else if (cmd == "background") {
      // Settings take effect one by one, so a bad one is reported and the others on the line still
      // count. A second background line goes on changing the same layer.
      BackgroundLayer& bg = room.background;
      for (std::size_t i = 1; i < w.size(); ++i) {
        std::pair<std::string, std::string> kv;
        if (!split_key_value(w[i], kv)) {
          fail("expected key=value, got " + w[i]);
          continue;
        }
        const auto& [k, v] = kv;
        double d = 0;
        bool flag = false;
        int n = 0;
        bool ok = true;
        if (k == "image") bg.image = v;
        else if (k == "colour" || k == "tint") {
          ok = parse_field_integer(v, n) && n >= 0 && n <= kWhite;  // white is the largest colour
          if (ok) (k == "colour" ? bg.colour : bg.tint) = n;
        } else if (k == "visible" || k == "htiled" || k == "vtiled" || k == "stretch") {
          ok = parse_field_flag(v, flag);
          if (ok) (k == "visible" ? bg.visible : k == "htiled" ? bg.htiled : k == "vtiled" ? bg.vtiled : bg.stretch) = flag;
        } else if (k == "x" || k == "y" || k == "xscale" || k == "yscale") {
          ok = parse_number(v, d);
          if (ok) (k == "x" ? bg.x : k == "y" ? bg.y : k == "xscale" ? bg.xscale : bg.yscale) = d;
        } else {
          fail("unknown background setting " + k);
          continue;
        }
        if (!ok) fail("bad value for " + k + ": " + v);
      }
    } else if (cmd == "entity") {
      Placement p;
      p.line = line_no;
      if (w.size() < 4) {
        fail("expected: entity TYPE X Y [key=value ...] [after key=value ...]");
        continue;
      }
      p.type = w[1];
      if (!num(2, p.x) || !num(3, p.y)) continue;
      const TypeInfo* type = TypeRegistry::find(p.type);
      // Scene::create aborts on a type without `make`, so a room file that names one is stopped
      // here with a message.
      if (!type || !type->make) {
        fail("unknown entity type " + p.type);
        continue;
      }
      bool after = false, bad = false;
      for (std::size_t i = 4; i < w.size(); ++i) {
        // Switches the rest of the line: in "a=1 after b=2 c=3", a is set ahead of the creation
        // hook and b and c after it. Nothing switches back.
        if (w[i] == "after") {
          after = true;
          continue;
        }
        std::pair<std::string, std::string> kv;
        if (!split_key_value(w[i], kv)) {
          fail("expected key=value, got " + w[i]);
          bad = true;
          break;
        }
        // Only the field's name is checked; its value stays text in the placement.
        if (!type->field(kv.first)) {
          fail(p.type + " has no field " + kv.first);
          bad = true;
          break;
        }
        (after ? p.after : p.before).push_back(std::move(kv));
      }
      if (bad) continue;
      // Tested when one more is about to be added, so with a limit of 300 the 300th entity is
      // accepted and the 301st refuses the room. Lines skipped for a problem do not count.
      if (room.entities.size() >= max_placements) {
        fail("more than " + std::to_string(max_placements) +
             " entities, the most bodies a room's physics takes; the room is refused");
        room.entities.clear();
        room.paths.clear();
        room.refused = true;
        return room;
      }
      room.entities.push_back(std::move(p));
    } else if (cmd == "path") {
      RoomPath path;
      path.line = line_no;
      if (!parse_path(w, room, path, problem)) {
        fail(problem);
        continue;
      }
      room.paths.push_back(std::move(path));
    } else {
      fail("unknown line kind " + cmd);
    }
  }
  return room;
}

std::vector<RoomDef> load_rooms(const std::string& dir, std::vector<std::string>& errors) {
  std::vector<RoomDef> rooms;
  std::string order;
  const std::string order_path = dir + "/order.txt";
  if (!read_file(order_path, order, kMaxRoomFile)) {
    errors.push_back(order_path + ": cannot read the room order");
    return rooms;
  }
  std::istringstream in(order);
  std::string line;
  int line_no = 0;
  while (std::getline(in, line)) {
    ++line_no;
    // Unlike in a room file, a # cuts the line wherever it stands. Spaces are trimmed at both ends
    // only, so a name may contain one.
    if (auto h = line.find('#'); h != std::string::npos) line.erase(h);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t')) line.pop_back();
    std::size_t s = line.find_first_not_of(" \t");
    if (s == std::string::npos) continue;
    line.erase(0, s);
    // The name becomes part of a file path below; refusing separators keeps the rooms to files
    // directly in `dir`.
    if (line.find_first_of("/\\") != std::string::npos || line == "." || line == "..") {
      errors.push_back(order_path + ":" + std::to_string(line_no) + ": bad room name " + line);
      continue;
    }
    const std::string path = dir + "/" + line + ".room";
    std::string text;
    if (!read_file(path, text, kMaxRoomFile)) {
      errors.push_back(path + ": cannot read the room file");
      continue;
    }
    // Problems within the file do not keep the room out of the list; only a refusal as a whole
    // does.
    RoomDef room = parse_room(text, path, errors);
    if (!room.refused) rooms.push_back(std::move(room));
  }
  return rooms;
}

}  // namespace vexo
