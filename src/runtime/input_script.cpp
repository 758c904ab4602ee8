/*
 * Turns script text into a list of events sorted by frame, then applies them to an Input one frame
 * at a time. Parsing stops at the first bad line and leaves nothing to play. Feeding moves a
 * cursor through the sorted list and never back, so frames must be fed in rising order; only
 * another parse rewinds it.
 */
#include "runtime/input_script.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "base/number_text.hpp"

namespace vexo {

std::string InputScript::too_large_message() {
  return "input script too large (at most " + std::to_string(kMaxBytes) + " bytes)";
}

namespace {

bool parse_button(const std::string& w, Button& b) {
  if (w == "left") b = Button::left;
  else if (w == "right") b = Button::right;
  else if (w == "middle") b = Button::middle;
  else return false;
  return true;
}
}  // namespace

bool InputScript::parse(std::string_view text, std::string& error) {
  events_.clear();
  seed_.reset();
  next_ = 0;
  if (text.size() > kMaxBytes) {
    error = too_large_message();
    return false;
  }
  int line_no = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(pos, end - pos));
    // A last line without a newline sets end to the text's size, so pos passes it and the loop
    // ends.
    pos = end + 1;
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Returns false so that each check can reject the script and leave parse() in one statement.
    auto fail = [&](const std::string& p) {
      // A refused script plays nothing rather than the unsorted part read so far.
      events_.clear();
      seed_.reset();
      error = "line " + std::to_string(line_no) + ": " + p;
      return false;
    };
    // A text event keeps the rest of its line, '#' included.
    std::istringstream in(line);
    std::string first;
    // Blank and comment lines are skipped after line_no has counted them, so errors name the line
    // as it stands in the file.
    if (!(in >> first) || first[0] == '#') continue;
    double f;
    if (first == "seed") {
      std::string n, extra;
      if (!(in >> n) || ((in >> extra) && extra[0] != '#')) return fail("expected: seed N");
      // Seeds as the command line's --seed takes them: whole numbers a double holds exactly.
      if (!parse_number(n, f) || f < 0 || f != std::trunc(f) || f > 9007199254740992.0)
        return fail("seed must be a whole number from 0 to 9007199254740992, got \"" + n + "\"");
      if (seed_) return fail("a second seed line");
      seed_ = static_cast<std::uint64_t>(f);
      continue;
    }
    ScriptEvent ev;
    // The upper limit keeps the cast to a 64-bit integer exact and leaves room for the + 1 in
    // length().
    if (!parse_number(first, f) || f < 0 || f != std::trunc(f) || f > 1e12)
      return fail("expected a frame number, got \"" + first + "\"");
    ev.frame = static_cast<std::int64_t>(f);
    std::string kind;
    if (!(in >> kind)) return fail("missing event after the frame number");
    std::vector<std::string> w;
    // Handled before the line is split into words, so spaces inside the text survive.
    if (kind == "text") {
      std::string rest;
      std::getline(in, rest);
      // Only the one separating space goes: with two spaces after "text", the typed characters
      // begin with a space.
      if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
      if (rest.empty()) return fail("text needs the characters to type");
      ev.kind = ScriptEvent::Kind::text;
      ev.text = rest;
      events_.push_back(std::move(ev));
      continue;
    }
    for (std::string s; in >> s;) {
      // Words after a '#' do not count, so "5 key press # A" has one word too few and is refused.
      if (s[0] == '#') break;
      w.push_back(s);
    }
    auto dev = [&](const std::string& s) {
      double d;
      // The range is checked while the value is still a double, so the cast cannot overflow and
      // ev.dev is always a valid device index.
      if (!parse_number(s, d) || d != std::trunc(d) || d < 0 || d >= kPointerDevices) return false;
      ev.dev = static_cast<int>(d);
      return true;
    };
    if (kind == "move") {
      if (w.size() != 3) return fail("expected: FRAME move DEV X Y");
      if (!dev(w[0])) return fail("device must be 0 to " + std::to_string(kPointerDevices - 1));
      if (!parse_number(w[1], ev.x) || !parse_number(w[2], ev.y)) return fail("bad position");
      ev.kind = ScriptEvent::Kind::move;
    } else if (kind == "press" || kind == "release") {
      if (w.size() != 4) return fail("expected: FRAME " + kind + " DEV left|right|middle X Y");
      if (!dev(w[0])) return fail("device must be 0 to " + std::to_string(kPointerDevices - 1));
      if (!parse_button(w[1], ev.button)) return fail("button must be left, right or middle");
      if (!parse_number(w[2], ev.x) || !parse_number(w[3], ev.y)) return fail("bad position");
      ev.kind = kind == "press" ? ScriptEvent::Kind::press : ScriptEvent::Kind::release;
    } else if (kind == "key") {
      if (w.size() != 2 || (w[0] != "press" && w[0] != "release"))
        return fail("expected: FRAME key press|release KEYNAME");
      ev.key = key_from_name(w[1]);
      if (ev.key < 0) return fail("unknown key \"" + w[1] + "\"");
      ev.kind = w[0] == "press" ? ScriptEvent::Kind::key_press : ScriptEvent::Kind::key_release;
    } else {
      return fail("unknown event \"" + kind + "\"");
    }
    events_.push_back(std::move(ev));
  }
  // Stable, because events of one frame must keep their file order: a release written before a
  // press in frame 5 has to be applied first.
  std::stable_sort(events_.begin(), events_.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
  return true;
}

// Events of skipped frames are dropped, not caught up: after frame 3, feeding frame 7 passes over
// those of 4 to 6. Feeding the same frame again applies nothing.
void InputScript::feed(Input& input, std::int64_t frame) {
  while (next_ < events_.size() && events_[next_].frame < frame) ++next_;
  for (; next_ < events_.size() && events_[next_].frame == frame; ++next_) {
    const ScriptEvent& e = events_[next_];
    switch (e.kind) {
      case ScriptEvent::Kind::move:
        input.move(e.dev, e.x, e.y);
        break;
      case ScriptEvent::Kind::press:
      case ScriptEvent::Kind::release:
        // The pointer moves first, so the button changes at the event's own position.
        input.move(e.dev, e.x, e.y);
        input.button(e.dev, e.button, e.kind == ScriptEvent::Kind::press);
        break;
      case ScriptEvent::Kind::key_press:
      case ScriptEvent::Kind::key_release:
        input.key(e.key, e.kind == ScriptEvent::Kind::key_press);
        break;
      case ScriptEvent::Kind::text:
        input.text(e.text);
        break;
    }
  }
}

// Relies on the sort, which puts the highest frame last: a last event in frame 10 gives 11, since
// frames count from 0.
std::int64_t InputScript::length() const { return events_.empty() ? 0 : events_.back().frame + 1; }

}  // namespace vexo
