#pragma once
// The window renderer's frame as a list of SDL draws, and the part of it that stays the same from
// frame to frame (the background, resting solids, still sprites) kept in a texture that each
// frame starts from. Only the draws that changed are drawn again on top of it.
//
// Same pixels as drawing the list straight: a draw is taken into the texture only when it is the
// same as the one the texture was made with and it touches no pixel of a draw before it that is
// not in the texture, so moving it in front of those draws changes nothing; and every draw the
// texture holds must be in the frame, in the same order, or the texture is made anew.
#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vexo {

// The area a draw may touch, in room units (the renderer's logical coordinates).
struct DrawBox {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  bool meets(const DrawBox& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  DrawBox grown(float by) const { return {x0 - by, y0 - by, x1 + by, y1 + by}; }
  // Area inside a w × h room.
  double area_in(int w, int h) const;
};

struct DrawOp {
  // clear: the whole output black, then the room in `colour` (its background colour).
  enum class Kind : std::uint8_t { clear, copy, lines, rect, fill_rect, geometry };
  Kind kind = Kind::copy;
  std::uint8_t flip = SDL_FLIP_NONE;
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  SDL_Color colour{255, 255, 255, 255};  // draw colour, or a copy's colour and alpha modulation
  SDL_Texture* texture = nullptr;
  SDL_FRect rect{};  // a copy's destination, a rectangle
  SDL_FPoint centre{};  // a copy's turning point, from the destination's corner
  double angle = 0;     // a copy's turn, clockwise degrees
  std::uint32_t first = 0, count = 0;  // a line strip's points, a geometry's vertices
  DrawBox box;  // set by DrawList::add
  // Frames in a row before this one that drew the same (not part of the comparison).
  std::uint32_t age = 0;
};

class DrawList {
 public:
  std::size_t size() const { return ops_.size(); }
  bool empty() const { return ops_.empty(); }
  DrawOp& operator[](std::size_t i) { return ops_[i]; }
  const DrawOp& operator[](std::size_t i) const { return ops_[i]; }
  void clear();

  // Adds a draw; its points or vertices are copied in. Returns the draw as stored.
  DrawOp& add(const DrawOp& op, const SDL_FPoint* points = nullptr, const SDL_Vertex* vertices = nullptr);
  // Takes back the draw added last.
  void drop_last();
  // Adds draw i of another list.
  void add_from(const DrawList& other, std::size_t i);
  // Whether draw i of this list and draw j of `other` draw the same pixels over the same pixels.
  bool same(std::size_t i, const DrawList& other, std::size_t j) const;
  bool uses(const SDL_Texture* texture) const;
  // Issues draw i to the renderer.
  void run(SDL_Renderer* renderer, std::size_t i) const;

 private:
  std::vector<DrawOp> ops_;
  std::vector<SDL_FPoint> points_;
  std::vector<SDL_Vertex> vertices_;
};

class FrameCache {
 public:
  explicit FrameCache(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~FrameCache();
  FrameCache(const FrameCache&) = delete;
  FrameCache& operator=(const FrameCache&) = delete;

  // Room units beyond its shape that a draw may touch at a window scale (window pixels per room
  // unit): a pixel past the shape for rounding, filtering and line ends, once more to spare.
  static float slack(float scale) { return 2.0f * std::max(1.0f, 1.0f / std::max(scale, 1e-3f)); }

  // Off: every frame draws its whole list.
  void set_enabled(bool on);
  bool enabled() const { return enabled_; }

  // Draws a whole frame of a w × h room to the renderer's target, starting from the texture
  // where that gives the same pixels. Takes the list's contents (it is left empty).
  void draw(DrawList& frame, int w, int h);
  // Whether `frame` draws exactly what the frame drawn last drew (its texture pointers included,
  // so no texture it names went in between: such a texture forgets the last frame).
  bool repeats(const DrawList& frame) const;
  // The last frame was drawn again by leaving the output as it was: its draws grow a frame older.
  void repeated();
  // A texture is about to go: whatever names it is forgotten, as another texture may come at
  // its address.
  void drop_texture(const SDL_Texture* texture);
  // The texture's content is gone (the driver lost it).
  void invalidate() { valid_ = false; }
  // Destroys the texture; before the renderer goes.
  void release();

  bool holds_texture() const { return texture_ != nullptr; }
  // Frames that started from the texture, and times the texture was drawn.
  std::uint64_t hits() const { return hits_; }
  std::uint64_t builds() const { return builds_; }

 private:
  void set_ages(DrawList& frame) const;
  // Marks the draws of `frame` the texture holds; false when the texture holds one the frame
  // does not draw.
  bool match(const DrawList& frame, float margin);
  // Marks the draws that have been the same for min_age_ frames and can go below the rest;
  // returns their area, the clear left out.
  double pick_stable(const DrawList& frame, float margin, int w, int h);
  bool make_texture(int w, int h);
  // Draws the marked draws and keeps what the output then holds in the texture.
  void build(const DrawList& frame);
  void draw_texture();

  SDL_Renderer* renderer_;
  bool enabled_ = true;
  SDL_Texture* texture_ = nullptr;
  int texture_w_ = 0, texture_h_ = 0;
  bool valid_ = false;
  DrawList cached_;    // what the texture holds, in order
  DrawList previous_;  // the last frame's list
  std::vector<std::uint8_t> marks_, matched_;  // per draw of the frame: from the texture
  std::vector<DrawBox> blockers_;
  std::uint32_t min_age_ = 3;
  std::uint64_t built_at_ = 0, frame_ = 0;
  std::uint64_t hits_ = 0, builds_ = 0;
};

}  // namespace vexo
