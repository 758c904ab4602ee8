#include "platform/sdl_renderer_cache.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vexo {

namespace {

// A frame that went on from its last draws is usually only a few draws changed and a few
// removed; this far back the last frame's list is searched for a draw.
constexpr std::size_t kLookBack = 8;
// Draws that must stay out of the texture are kept apart this many; the rest are joined into
// one area, which only keeps more draws out.
constexpr std::size_t kBlockers = 32;
// A texture is worth making when it saves drawing this share of the room (a frame drawn from it
// copies the whole room once), and one is made anew for draws that came to rest when they cover
// this share.
constexpr double kWorthBuilding = 0.10, kWorthRebuilding = 0.05;
// Draws join the texture after this many unchanged frames; a texture that lasts less than two
// such spans doubles it, one that lasts eight halves it again.
constexpr std::uint32_t kMinAge = 3, kMaxAge = 240;

bool same_rect(const SDL_FRect& a, const SDL_FRect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

// Draws that stay out of the texture, as areas that draws going into it must not meet.
class Blockers {
 public:
  explicit Blockers(std::vector<DrawBox>& boxes) : boxes_(boxes) { boxes_.clear(); }
  void add(const DrawBox& b) {
    if (boxes_.size() < kBlockers) {
      boxes_.push_back(b);
    } else if (spilled_) {
      spill_ = {std::min(spill_.x0, b.x0), std::min(spill_.y0, b.y0), std::max(spill_.x1, b.x1),
                std::max(spill_.y1, b.y1)};
    } else {
      spill_ = b;
      spilled_ = true;
    }
  }
  bool meet(const DrawBox& b) const {
    if (spilled_ && spill_.meets(b)) return true;
    return std::any_of(boxes_.begin(), boxes_.end(), [&b](const DrawBox& x) { return x.meets(b); });
  }

 private:
  std::vector<DrawBox>& boxes_;
  DrawBox spill_;
  bool spilled_ = false;
};

}  // namespace

double DrawBox::area_in(int w, int h) const {
  const double dx = std::min<double>(x1, w) - std::max<double>(x0, 0);
  const double dy = std::min<double>(y1, h) - std::max<double>(y0, 0);
  return dx > 0 && dy > 0 ? dx * dy : 0;
}

// ---------------------------------------------------------------- DrawList

void DrawList::clear() {
  ops_.clear();
  points_.clear();
  vertices_.clear();
}

DrawOp& DrawList::add(const DrawOp& op, const SDL_FPoint* points, const SDL_Vertex* vertices) {
  DrawOp& d = ops_.emplace_back(op);
  d.age = 0;
  const auto span = [&d](auto first, auto last, auto position) {
    d.box = {INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (auto p = first; p != last; ++p) {
      const SDL_FPoint q = position(*p);
      d.box = {std::min(d.box.x0, q.x), std::min(d.box.y0, q.y), std::max(d.box.x1, q.x), std::max(d.box.y1, q.y)};
    }
  };
  switch (d.kind) {
    case DrawOp::Kind::clear:
      d.box = {-1e30f, -1e30f, 1e30f, 1e30f};
      break;
    case DrawOp::Kind::copy:
      if (d.angle == 0) {
        d.box = {d.rect.x, d.rect.y, d.rect.x + d.rect.w, d.rect.y + d.rect.h};
      } else {
        // Turned about the centre: within the circle through the farthest corner.
        const float cx = d.rect.x + d.centre.x, cy = d.rect.y + d.centre.y;
        const float dx = std::max(d.centre.x, d.rect.w - d.centre.x), dy = std::max(d.centre.y, d.rect.h - d.centre.y);
        const float r = std::sqrt(dx * dx + dy * dy);
        d.box = {cx - r, cy - r, cx + r, cy + r};
      }
      break;
    case DrawOp::Kind::rect:
    case DrawOp::Kind::fill_rect:
      d.box = {d.rect.x, d.rect.y, d.rect.x + d.rect.w, d.rect.y + d.rect.h};
      break;
    case DrawOp::Kind::lines:
      d.first = static_cast<std::uint32_t>(points_.size());
      points_.insert(points_.end(), points, points + d.count);
      span(points, points + d.count, [](const SDL_FPoint& p) { return p; });
      break;
    case DrawOp::Kind::geometry:
      d.first = static_cast<std::uint32_t>(vertices_.size());
      vertices_.insert(vertices_.end(), vertices, vertices + d.count);
      span(vertices, vertices + d.count, [](const SDL_Vertex& v) { return v.position; });
      break;
  }
  return d;
}

void DrawList::drop_last() {
  const DrawOp& d = ops_.back();
  if (d.kind == DrawOp::Kind::lines) points_.resize(d.first);
  if (d.kind == DrawOp::Kind::geometry) vertices_.resize(d.first);
  ops_.pop_back();
}

void DrawList::add_from(const DrawList& other, std::size_t i) {
  const DrawOp& op = other.ops_[i];
  const SDL_FPoint* points = op.kind == DrawOp::Kind::lines ? other.points_.data() + op.first : nullptr;
  const SDL_Vertex* vertices = op.kind == DrawOp::Kind::geometry ? other.vertices_.data() + op.first : nullptr;
  add(op, points, vertices).age = op.age;
}

bool DrawList::same(std::size_t i, const DrawList& other, std::size_t j) const {
  const DrawOp& a = ops_[i];
  const DrawOp& b = other.ops_[j];
  if (a.kind != b.kind || a.flip != b.flip || a.blend != b.blend || a.texture != b.texture || a.count != b.count ||
      std::memcmp(&a.colour, &b.colour, sizeof a.colour) != 0 || !same_rect(a.rect, b.rect) ||
      a.centre.x != b.centre.x || a.centre.y != b.centre.y || a.angle != b.angle)
    return false;
  if (a.kind == DrawOp::Kind::lines)
    return std::memcmp(points_.data() + a.first, other.points_.data() + b.first, a.count * sizeof(SDL_FPoint)) == 0;
  if (a.kind == DrawOp::Kind::geometry)
    return std::memcmp(vertices_.data() + a.first, other.vertices_.data() + b.first, a.count * sizeof(SDL_Vertex)) ==
           0;
  return true;
}

bool DrawList::uses(const SDL_Texture* texture) const {
  return std::any_of(ops_.begin(), ops_.end(), [texture](const DrawOp& op) { return op.texture == texture; });
}

void DrawList::run(SDL_Renderer* r, std::size_t i) const {
  const DrawOp& d = ops_[i];
  const SDL_Color& c = d.colour;
  if (d.kind == DrawOp::Kind::copy) {
    SDL_SetTextureColorMod(d.texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(d.texture, c.a);
    SDL_SetTextureBlendMode(d.texture, d.blend);
    SDL_RenderCopyExF(r, d.texture, nullptr, &d.rect, d.angle, &d.centre, static_cast<SDL_RendererFlip>(d.flip));
    return;
  }
  if (d.kind == DrawOp::Kind::clear) {
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, 255);
    SDL_RenderFillRect(r, nullptr);
    return;
  }
  SDL_SetRenderDrawBlendMode(r, d.blend);
  SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
  switch (d.kind) {
    case DrawOp::Kind::lines:
      SDL_RenderDrawLinesF(r, points_.data() + d.first, static_cast<int>(d.count));
      break;
    case DrawOp::Kind::rect:
      SDL_RenderDrawRectF(r, &d.rect);
      break;
    case DrawOp::Kind::fill_rect:
      SDL_RenderFillRectF(r, &d.rect);
      break;
    case DrawOp::Kind::geometry:
      SDL_RenderGeometry(r, nullptr, vertices_.data() + d.first, static_cast<int>(d.count), nullptr, 0);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- FrameCache

FrameCache::~FrameCache() { release(); }

void FrameCache::release() {
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  texture_w_ = texture_h_ = 0;
  valid_ = false;
  cached_.clear();
  previous_.clear();
}

void FrameCache::set_enabled(bool on) {
  enabled_ = on;
  valid_ = false;
}

void FrameCache::drop_texture(const SDL_Texture* texture) {
  if (cached_.uses(texture)) {
    valid_ = false;
    cached_.clear();
  }
  if (previous_.uses(texture)) previous_.clear();
}

bool FrameCache::repeats(const DrawList& frame) const {
  if (frame.size() != previous_.size()) return false;
  for (std::size_t i = 0; i < frame.size(); ++i)
    if (!frame.same(i, previous_, i)) return false;
  return true;
}

void FrameCache::repeated() {
  ++frame_;
  for (std::size_t i = 0; i < previous_.size(); ++i)
    previous_[i].age = std::min<std::uint32_t>(previous_[i].age, kMaxAge) + 1;
}

void FrameCache::set_ages(DrawList& frame) const {
  // A draw is looked for near where it would be if every draw without a match had changed in
  // place, never before the last one found.
  std::size_t found = 0, expected = 0;
  for (std::size_t i = 0; i < frame.size(); ++i) {
    frame[i].age = 0;
    const std::size_t begin = std::max(found, expected > kLookBack ? expected - kLookBack : 0);
    const std::size_t end = std::min(previous_.size(), expected + kLookBack);
    bool hit = false;
    for (std::size_t j = begin; j < end && !hit; ++j) {
      if (!frame.same(i, previous_, j)) continue;
      frame[i].age = std::min<std::uint32_t>(previous_[j].age, kMaxAge) + 1;
      found = expected = j + 1;
      hit = true;
    }
    if (!hit) ++expected;
  }
}

bool FrameCache::match(const DrawList& frame, float margin) {
  marks_.assign(frame.size(), 0);
  Blockers blockers(blockers_);
  std::size_t k = 0;
  for (std::size_t i = 0; i < frame.size(); ++i) {
    if (k < cached_.size() && frame.same(i, cached_, k) && !blockers.meet(frame[i].box)) {
      marks_[i] = 1;
      ++k;
    } else {
      blockers.add(frame[i].box.grown(margin));
    }
  }
  return k == cached_.size();
}

double FrameCache::pick_stable(const DrawList& frame, float margin, int w, int h) {
  marks_.assign(frame.size(), 0);
  Blockers blockers(blockers_);
  double area = 0;
  for (std::size_t i = 0; i < frame.size(); ++i) {
    const DrawOp& op = frame[i];
    if (op.age >= min_age_ && !blockers.meet(op.box)) {
      marks_[i] = 1;
      if (op.kind != DrawOp::Kind::clear) area += op.box.area_in(w, h);
    } else {
      blockers.add(op.box.grown(margin));
    }
  }
  return area;
}

bool FrameCache::make_texture(int w, int h) {
  if (texture_ && w == texture_w_ && h == texture_h_) return true;
  if (texture_) SDL_DestroyTexture(texture_);
  valid_ = false;
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
  texture_w_ = texture_ ? w : 0;
  texture_h_ = texture_ ? h : 0;
  if (!texture_) {
    // No texture of the window's size to be had: draw every frame whole.
    enabled_ = false;
    return false;
  }
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  return true;
}

void FrameCache::build(const DrawList& frame) {
  // Drawn on the window itself and read back, not drawn into a texture: a GL texture target
  // has its rows the other way up, and the rasteriser breaks ties on the other side there.
  cached_.clear();
  for (std::size_t i = 0; i < frame.size(); ++i) {
    if (!marks_[i]) continue;
    frame.run(renderer_, i);
    cached_.add_from(frame, i);
  }
  int lw = 0, lh = 0;
  SDL_RenderGetLogicalSize(renderer_, &lw, &lh);
  SDL_RenderSetLogicalSize(renderer_, 0, 0);  // the whole output, letterbox bars included
  void* pixels = nullptr;
  int pitch = 0;
  valid_ = SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0;
  if (valid_) {
    valid_ = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels, pitch) == 0;
    SDL_UnlockTexture(texture_);
  }
  SDL_RenderSetLogicalSize(renderer_, lw, lh);
  if (!valid_) cached_.clear();
  built_at_ = frame_;
  ++builds_;
}

void FrameCache::draw_texture() {
  // Pixel for pixel over the whole output, letterbox bars included.
  int lw = 0, lh = 0;
  SDL_RenderGetLogicalSize(renderer_, &lw, &lh);
  SDL_RenderSetLogicalSize(renderer_, 0, 0);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderSetLogicalSize(renderer_, lw, lh);
}

void FrameCache::draw(DrawList& frame, int w, int h) {
  ++frame_;
  set_ages(frame);
  const auto run_unmarked = [&] {
    for (std::size_t i = 0; i < frame.size(); ++i)
      if (!marks_[i]) frame.run(renderer_, i);
  };
  int ow = 0, oh = 0;
  const bool can = enabled_ && w > 0 && h > 0 &&
                   SDL_GetRendererOutputSize(renderer_, &ow, &oh) == 0 && ow > 0 && oh > 0;
  bool drawn = false;
  if (can) {
    if (ow != texture_w_ || oh != texture_h_) valid_ = false;
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    // Two draws this far apart share no pixel.
    const float margin = 2 * slack(std::min(sx, sy));
    const double room = static_cast<double>(w) * h;
    if (valid_ && match(frame, margin)) {
      // Draws that came to rest since the texture was made go into a new one when they are
      // worth it.
      matched_ = marks_;
      double resting = pick_stable(frame, margin, w, h);
      for (std::size_t i = 0; i < frame.size(); ++i)
        if (matched_[i] && marks_[i] && frame[i].kind != DrawOp::Kind::clear) resting -= frame[i].box.area_in(w, h);
      if (resting >= kWorthRebuilding * room && make_texture(ow, oh)) {
        build(frame);
      } else {
        marks_.swap(matched_);
        ++hits_;
        draw_texture();
      }
      run_unmarked();
      drawn = true;
    } else {
      if (valid_) {
        // Something the texture holds changed: draws must stay unchanged longer before they
        // join when textures keep lasting only a few frames.
        const std::uint64_t life = frame_ - built_at_;
        if (life < 2 * min_age_) min_age_ = std::min(min_age_ * 2, kMaxAge);
        else if (life > 8 * min_age_) min_age_ = std::max(min_age_ / 2, kMinAge);
        valid_ = false;
      }
      if (pick_stable(frame, margin, w, h) >= kWorthBuilding * room && make_texture(ow, oh)) {
        build(frame);
        run_unmarked();
        drawn = true;
      }
    }
  }
  if (!drawn)
    for (std::size_t i = 0; i < frame.size(); ++i) frame.run(renderer_, i);
  std::swap(previous_, frame);
  frame.clear();
}

}  // namespace vexo
