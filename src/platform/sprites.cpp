/*
 * Keeps the images in one vector, with two maps that lead from number and name to a position in
 * it. Manifest lines go through the same add as single images, and a number already present is
 * replaced in its place. Lookups return pointers into the vector, so adding or removing an image
 * can leave earlier pointers invalid.
 */
#include "platform/sprites.hpp"

#include <cmath>
#include <sstream>

#include "platform/files.hpp"
#include "base/number_text.hpp"
#include "platform/renderer.hpp"

namespace vexo {

void SpriteCatalog::add(SpriteInfo info) {
  ++generation_;
  if (auto it = by_number_.find(info.number); it != by_number_.end()) {
    // The old name goes first: a renamed image is no longer found under it, and an unchanged name
    // is simply entered again.
    by_name_.erase(sprites_[it->second].name);
    by_name_[info.name] = it->second;
    sprites_[it->second] = std::move(info);
    return;
  }
  by_number_[info.number] = sprites_.size();
  by_name_[info.name] = sprites_.size();
  // Moved from last, since both map entries above need info and the size before the push.
  sprites_.push_back(std::move(info));
}

bool SpriteCatalog::remove(int number) {
  auto it = by_number_.find(number);
  if (it == by_number_.end()) return false;
  ++generation_;
  sprites_.erase(sprites_.begin() + static_cast<std::ptrdiff_t>(it->second));
  by_number_.clear();
  by_name_.clear();
  // Images behind the erased one have moved down a place, so the positions in both maps are built
  // anew.
  for (std::size_t i = 0; i < sprites_.size(); ++i) {
    by_number_[sprites_[i].number] = i;
    by_name_[sprites_[i].name] = i;
  }
  return true;
}

// Stops at the first bad line; images from the lines before it stay in the catalogue.
bool SpriteCatalog::load_text(std::string_view text, std::string& error) {
  std::istringstream in{std::string(text)};
  std::string line;
  int line_no = 0;
  while (std::getline(in, line)) {
    ++line_no;
    if (auto h = line.find('#'); h != std::string::npos) line.erase(h);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty()) continue;
    double v[6];
    bool ok = w.size() == 7;
    // Stops at the first word that is no number. The range check below then short-circuits and
    // reads no unset value.
    for (int i = 0; ok && i < 6; ++i) ok = parse_number(w[i + 1], v[i]);
    // Numbers past the art's range (made images start there), sizes no texture could have and
    // absurd frame counts are mistakes, and would not fit an int.
    ok = ok && v[0] >= 0 && v[0] < kFirstMadeImage && v[1] >= 0 && v[1] <= 16384 && v[2] >= 0 && v[2] <= 16384 &&
         std::fabs(v[3]) < 1e6 && std::fabs(v[4]) < 1e6 && v[5] >= 1 && v[5] <= 1024;
    if (!ok) {
      error = "sprite manifest line " + std::to_string(line_no) +
              ": expected \"name number width height xorigin yorigin frames\"";
      return false;
    }
    add({w[0], static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]), v[3], v[4],
         static_cast<int>(v[5])});
  }
  return true;
}

bool SpriteCatalog::load_file(const std::string& path, std::string& error) {
  std::string text;
  if (!read_file(path, text, 4u << 20)) {
    error = "cannot read " + path;
    return false;
  }
  if (!load_text(text, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

const SpriteInfo* SpriteCatalog::get(int number) const {
  auto it = by_number_.find(number);
  return it == by_number_.end() ? nullptr : &sprites_[it->second];
}

const SpriteInfo* SpriteCatalog::find(std::string_view name) const {
  // The map has plain std::string keys, so the view is copied into one for the lookup.
  auto it = by_name_.find(std::string(name));
  return it == by_name_.end() ? nullptr : &sprites_[it->second];
}

int SpriteCatalog::number(std::string_view name) const {
  const SpriteInfo* s = find(name);
  return s ? s->number : -1;
}

}  // namespace vexo
