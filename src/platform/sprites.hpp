#pragma once
// The image catalogue from the art manifest: sizes, origins and frame counts by name and number.
// Headless runs need nothing else.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vexo {

struct SpriteInfo {
  std::string name;
  int number = -1;
  int width = 0, height = 0;
  double xorigin = 0, yorigin = 0;
  int frames = 1;
};

class SpriteCatalog {
 public:
  // Manifest lines: "name number width height xorigin yorigin frames"; '#' starts a comment.
  // Returns false with a message naming the line for a malformed manifest.
  bool load_text(std::string_view text, std::string& error);
  bool load_file(const std::string& path, std::string& error);
  void add(SpriteInfo info);
  // Drops an image; false when the number is unknown.
  bool remove(int number);

  const SpriteInfo* get(int number) const;
  const SpriteInfo* find(std::string_view name) const;
  int number(std::string_view name) const;  // -1 when absent
  const std::vector<SpriteInfo>& all() const { return sprites_; }
  // Changes whenever an image is added, replaced or removed, so that derived geometry can tell
  // it is stale.
  unsigned generation() const { return generation_; }

 private:
  std::vector<SpriteInfo> sprites_;
  std::unordered_map<int, std::size_t> by_number_;
  std::unordered_map<std::string, std::size_t> by_name_;
  unsigned generation_ = 1;
};

}  // namespace vexo
