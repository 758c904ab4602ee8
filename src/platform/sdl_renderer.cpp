#include "platform/sdl_renderer.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <numbers>

#include "platform/data_dir.hpp"
#include "platform/files.hpp"
#include "platform/foreign_allocations.hpp"
#include "platform/fonts.hpp"
#include "platform/sprites.hpp"
#include "platform/text_image.hpp"
#include "base/direction.hpp"

namespace vexo {

namespace {


Uint8 red(int c) { return static_cast<Uint8>(c & 255); }
Uint8 green(int c) { return static_cast<Uint8>((c >> 8) & 255); }
Uint8 blue(int c) { return static_cast<Uint8>((c >> 16) & 255); }
Uint8 alpha8(double a) {
  return std::isfinite(a) ? static_cast<Uint8>(std::lround(std::clamp(a, 0.0, 1.0) * 255)) : 255;
}

// Shapes far outside any room are dropped: SDL turns coordinates into ints on the way.
bool drawable(std::initializer_list<double> values) {
  for (double v : values)
    if (!(std::fabs(v) < 1e7)) return false;
  return true;
}

std::uint64_t text_hash(std::string_view text, int font, HAlign align) {
  std::uint64_t h = 1469598103934665603ull;
  const auto mix = [&h](unsigned char c) {
    h ^= c;
    h *= 1099511628211ull;
  };
  for (char c : text) mix(static_cast<unsigned char>(c));
  mix(static_cast<unsigned char>(font));
  mix(static_cast<unsigned char>(align));
  return h;
}

}  // namespace

std::string default_image_dir() { return assets_dir() + "/sprites"; }

std::unique_ptr<SdlRenderer> SdlRenderer::open_window(const char* title, int width, int height,
                                                      std::string image_dir, std::string& error, bool hidden_ok) {
  const ForeignAllocations drivers_starting;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("no video: ") + SDL_GetError();
    return nullptr;
  }
  // Without a display SDL settles for a driver that shows nothing; a window there is only
  // wanted when asked for by name or by the caller.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
      !hidden_ok && !(asked && std::strstr(asked, driver))) {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    error = std::string("no display is available (SDL found only its \"") + driver + "\" video driver; " +
            (x && *x ? std::string("the X display ") + x + " does not answer"
             : wayland && *wayland ? std::string("the Wayland display ") + wayland + " does not answer"
                                   : std::string("DISPLAY is not set")) +
            ")";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  // SDL queues draws until it must issue them, also when a driver is named (SDL_RENDER_DRIVER).
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  SDL_Window* window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    error = std::string("no window: ") + SDL_GetError();
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  auto r = std::unique_ptr<SdlRenderer>(new SdlRenderer(window, renderer, nullptr, std::move(image_dir), true));
  SDL_RenderSetLogicalSize(renderer, width, height);
  r->width_ = width;
  r->height_ = height;
  return r;
}

std::unique_ptr<SdlRenderer> SdlRenderer::open_offscreen(int width, int height, std::string image_dir,
                                                         std::string& error) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
  if (!renderer) {
    error = std::string("no software renderer: ") + SDL_GetError();
    if (target) SDL_FreeSurface(target);
    return nullptr;
  }
  auto r = std::unique_ptr<SdlRenderer>(new SdlRenderer(nullptr, renderer, target, std::move(image_dir), false));
  SDL_RenderSetLogicalSize(renderer, width, height);
  r->width_ = width;
  r->height_ = height;
  return r;
}

SdlRenderer::SdlRenderer(SDL_Window* window, SDL_Renderer* renderer, SDL_Surface* target, std::string image_dir,
                         bool video)
    : window_(window),
      renderer_(renderer),
      target_(target),
      video_(video),
      image_dir_(std::move(image_dir)),
      cache_(renderer) {
  init_resources();
  // The texture keeps 8 bits a channel; a window of other depths would not come back unchanged.
  if (window) {
    const Uint32 format = SDL_GetWindowPixelFormat(window);
    cache_exact_ = SDL_PIXELLAYOUT(format) == SDL_PACKEDLAYOUT_8888 || format == SDL_PIXELFORMAT_RGB24 ||
                   format == SDL_PIXELFORMAT_BGR24;
  }
  if (!cache_exact_) cache_.set_enabled(false);
  skip_unchanged_ = video;
  if (video) SDL_AddEventWatch(&SdlRenderer::watch_events, this);
}

int SdlRenderer::watch_events(void* self, SDL_Event* e) {
  auto* r = static_cast<SdlRenderer*>(self);
  // A lost device takes the textures' contents with it.
  if (e->type == SDL_RENDER_DEVICE_RESET) {
    r->device_lost_ = true;
    r->redraw_ = true;
  }
  if (e->type == SDL_RENDER_TARGETS_RESET) r->redraw_ = true;
  // The window's pixels may be gone: it was uncovered, resized or shown again.
  if (e->type == SDL_WINDOWEVENT) {
    switch (e->window.event) {
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_RESIZED:
      case SDL_WINDOWEVENT_SIZE_CHANGED:
      case SDL_WINDOWEVENT_MAXIMIZED:
      case SDL_WINDOWEVENT_RESTORED:
        r->redraw_ = true;
        break;
      default:
        break;
    }
  }
  return 0;
}

SdlRenderer::~SdlRenderer() {
  const ForeignAllocations drivers_stopping;
  if (video_) SDL_DelEventWatch(&SdlRenderer::watch_events, this);
  for (SDL_Texture* t : retired_) SDL_DestroyTexture(t);
  cache_.release();
  for (auto& [number, img] : images_)
    for (SDL_Texture* t : img.frames)
      if (t) SDL_DestroyTexture(t);
  for (Text& t : text_lru_)
    if (t.texture) SDL_DestroyTexture(t.texture);
  if (dot_) SDL_DestroyTexture(dot_);
  SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (target_) SDL_FreeSurface(target_);
  if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlRenderer::init_resources() {
  // The true multiplying blend where the back end has it; else SDL's multiply, which keeps the
  // destination's alpha and leaves it alone under transparent source pixels.
  const SDL_BlendMode exact =
      SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_DST_COLOR, SDL_BLENDFACTOR_ZERO, SDL_BLENDOPERATION_ADD,
                                 SDL_BLENDFACTOR_DST_ALPHA, SDL_BLENDFACTOR_ZERO, SDL_BLENDOPERATION_ADD);
  // A soft white dot, the particles' one shape.
  constexpr int kDot = 32;
  if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kDot, kDot, 32, SDL_PIXELFORMAT_ARGB8888)) {
    for (int y = 0; y < kDot; ++y) {
      auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
      for (int x = 0; x < kDot; ++x) {
        const double dx = (x + 0.5 - kDot / 2.0) / (kDot / 2.0), dy = (y + 0.5 - kDot / 2.0) / (kDot / 2.0);
        const double d = std::clamp(1 - std::sqrt(dx * dx + dy * dy), 0.0, 1.0);
        row[x] = (static_cast<Uint32>(std::lround(255 * d * d * (3 - 2 * d))) << 24) | 0xFFFFFFu;
      }
    }
    dot_ = texture_from(s);
    if (dot_ && SDL_SetTextureBlendMode(dot_, exact) == 0) {
      multiply_mode_ = exact;
      exact_multiply_ = true;
    } else {
      multiply_mode_ = SDL_BLENDMODE_MUL;
    }
    if (dot_) SDL_SetTextureBlendMode(dot_, SDL_BLENDMODE_BLEND);
    SDL_FreeSurface(s);
  }
}

void SdlRenderer::set_catalog(SpriteCatalog* catalog) { Renderer::set_catalog(catalog); }

std::size_t SdlRenderer::texture_count() const {
  std::size_t n = (dot_ ? 1 : 0) + (cache_.holds_texture() ? 1 : 0);
  for (const Text& t : text_lru_) n += t.texture != nullptr;
  for (const auto& [number, img] : images_)
    for (const SDL_Texture* t : img.frames) n += t != nullptr;
  return n;
}

void SdlRenderer::set_text_cache_limits(std::size_t entries, std::size_t bytes) {
  text_max_entries_ = std::max<std::size_t>(entries, 1);
  text_max_bytes_ = bytes;
  trim_text_cache();
}

SDL_Texture* SdlRenderer::texture_from(SDL_Surface* surface) {
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, surface);
  if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  return t;
}

SdlRenderer::Image& SdlRenderer::image(const SpriteInfo& info) {
  auto [it, inserted] = images_.try_emplace(info.number);
  Image& img = it->second;
  if (!inserted) return img;
  const int n = std::max(1, info.frames);
  const auto load = [&](const std::string& file) -> SDL_Texture* {
    SDL_Surface* s = IMG_Load((image_dir_ + "/" + file).c_str());
    if (!s) return nullptr;
    SDL_Texture* t = texture_from(s);
    SDL_FreeSurface(s);
    return t;
  };
  for (int i = 0; i < n; ++i) {
    // A single image may also be drawn as frame 0 of a strip (NAME_0), and the reverse.
    const std::string framed = info.name + "_" + std::to_string(i) + ".png", plain = info.name + ".png";
    SDL_Texture* t = load(n == 1 ? plain : framed);
    if (!t && i == 0) t = load(n == 1 ? framed : plain);
    if (!t && !img.reported) {
      std::fprintf(stderr, "vexo: cannot load image %s/%s\n", image_dir_.c_str(), (n == 1 ? plain : framed).c_str());
      img.reported = true;
    }
    img.frames.push_back(t);
  }
  return img;
}

SDL_BlendMode SdlRenderer::sdl_blend() const {
  return blend_mode() == BlendMode::multiply ? multiply_mode_ : SDL_BLENDMODE_BLEND;
}

void SdlRenderer::set_blend_mode(BlendMode mode) {
  Renderer::set_blend_mode(mode);
  SDL_SetRenderDrawBlendMode(renderer_, sdl_blend());
}

void SdlRenderer::blit(SDL_Texture* texture, double x, double y, double ox, double oy, double w, double h,
                       double xscale, double yscale, double angle, int colour, double alpha, SDL_BlendMode blend) {
  // An absurd size would make the software back end allocate the whole scaled image.
  if (!texture || xscale == 0 || yscale == 0 || !(alpha > 0) || !drawable({x, y, w * xscale, h * yscale}) ||
      std::fabs(w * xscale) > 32768 || std::fabs(h * yscale) > 32768 || !std::isfinite(angle))
    return;
  double left = x + std::min(ox * xscale, (ox + w) * xscale);
  double top = y + std::min(oy * yscale, (oy + h) * yscale);
  // Unscaled, unturned images land on whole pixels, so 1x art stays crisp.
  if (angle == 0 && std::fabs(xscale) == 1 && std::fabs(yscale) == 1) {
    left = std::round(left);
    top = std::round(top);
  }
  DrawOp op;
  op.kind = DrawOp::Kind::copy;
  op.texture = texture;
  op.blend = blend;
  op.colour = {red(colour), green(colour), blue(colour), alpha8(alpha)};
  op.rect = {static_cast<float>(left), static_cast<float>(top), static_cast<float>(std::fabs(w * xscale)),
             static_cast<float>(std::fabs(h * yscale))};
  op.centre = {static_cast<float>(x - left), static_cast<float>(y - top)};
  op.angle = -angle;
  op.flip = static_cast<std::uint8_t>((xscale < 0 ? SDL_FLIP_HORIZONTAL : 0) | (yscale < 0 ? SDL_FLIP_VERTICAL : 0));
  add_draw(op);
}

void SdlRenderer::add_draw(const DrawOp& op, const SDL_FPoint* points, const SDL_Vertex* vertices) {
  DrawOp& d = frame_.add(op, points, vertices);
  // Outside the room's viewport nothing shows.
  const DrawBox room = DrawBox{0, 0, static_cast<float>(width_), static_cast<float>(height_)}.grown(slack_);
  if (width_ > 0 && height_ > 0 && !d.box.meets(room)) {
    frame_.drop_last();
    return;
  }
  if (!in_frame_) flush();
}

void SdlRenderer::shape(DrawOp::Kind kind, int colour, double alpha, const SDL_FRect& rect) {
  DrawOp op;
  op.kind = kind;
  op.blend = sdl_blend();
  op.colour = {red(colour), green(colour), blue(colour), alpha8(alpha)};
  op.rect = rect;
  add_draw(op);
}

void SdlRenderer::set_skip_unchanged(bool on) {
  skip_unchanged_ = on;
  redraw_ = true;
}

void SdlRenderer::draw_whole_frame(DrawList& frame) {
  const ForeignAllocations drivers_drawing;  // the GL driver builds its shaders on first use
  cache_.draw(frame, width_, height_);
  drawn_w_ = width_;
  drawn_h_ = height_;
  SDL_GetRendererOutputSize(renderer_, &drawn_ow_, &drawn_oh_);
  drawn_unshown_ = true;
}

void SdlRenderer::flush() {
  if (in_frame_) return;
  if (!frame_.empty()) {
    if (whole_frame_) {
      ++frames_ended_;
      if (device_lost_.exchange(false)) cache_.invalidate();
      // Read before deciding, so an event heard meanwhile is kept for the next frame.
      const bool lost = redraw_.exchange(false);
      int ow = 0, oh = 0;
      SDL_GetRendererOutputSize(renderer_, &ow, &oh);
      if (skip_unchanged_ && !lost && width_ == drawn_w_ && height_ == drawn_h_ && ow == drawn_ow_ &&
          oh == drawn_oh_ && cache_.repeats(frame_)) {
        // The output already holds these pixels (the buffer shown, or the surface).
        cache_.repeated();
        std::swap(skipped_, frame_);
        frame_.clear();
        skipped_pending_ = true;
        ++frames_skipped_;
      } else {
        skipped_pending_ = false;
        draw_whole_frame(frame_);
      }
    } else {
      const ForeignAllocations drivers_drawing;
      for (std::size_t i = 0; i < frame_.size(); ++i) frame_.run(renderer_, i);
      frame_.clear();
      // Drawn over the last frame: the next one cannot count on what the output holds.
      redraw_ = true;
      drawn_unshown_ = true;
    }
  }
  whole_frame_ = false;
  // A skipped frame is drawn while its textures are still there, in case its pixels are read.
  if (skipped_pending_ &&
      std::any_of(retired_.begin(), retired_.end(), [this](const SDL_Texture* t) { return skipped_.uses(t); })) {
    skipped_pending_ = false;
    draw_whole_frame(skipped_);
  }
  for (SDL_Texture* t : retired_) {
    cache_.drop_texture(t);
    SDL_DestroyTexture(t);
  }
  retired_.clear();
}

void SdlRenderer::retire(SDL_Texture* texture) {
  if (!texture) return;
  retired_.push_back(texture);
  if (!in_frame_) flush();
}

void SdlRenderer::begin_frame(const FrameInfo& frame) {
  in_frame_ = false;
  flush();  // a frame that was never ended
  if (frame.width > 0 && frame.height > 0 && (frame.width != width_ || frame.height != height_)) {
    SDL_RenderSetLogicalSize(renderer_, frame.width, frame.height);
    cache_.invalidate();  // the same draws land on other pixels now
    width_ = frame.width;
    height_ = frame.height;
  }
  in_frame_ = whole_frame_ = true;
  skipped_pending_ = false;
  float sx = 1, sy = 1;
  SDL_RenderGetScale(renderer_, &sx, &sy);
  output_scale_ = std::min(sx, sy);
  slack_ = FrameCache::slack(output_scale_);
  // Black bars outside the room, the layer's colour inside.
  const BackgroundLayer* layer = frame.background;
  const int clear = layer ? layer->colour : 0;
  DrawOp op;
  op.kind = DrawOp::Kind::clear;
  op.blend = SDL_BLENDMODE_NONE;
  op.colour = {red(clear), green(clear), blue(clear), 255};
  frame_.add(op);
  if (layer && layer->visible && layer->sprite >= 0) draw_background(*layer);
  particles_.step();
  draw_particles(false);
}

void SdlRenderer::end_frame() {
  draw_particles(true);
  in_frame_ = false;
  flush();
}

void SdlRenderer::draw_background(const BackgroundLayer& layer) {
  const SpriteInfo* info = catalog() ? catalog()->get(layer.sprite) : nullptr;
  if (!info || info->width <= 0 || info->height <= 0) return;
  Image& img = image(*info);
  SDL_Texture* t = img.frames.empty() ? nullptr : img.frames[0];
  if (!t) return;
  const double w = info->width, h = info->height;
  if (layer.stretch) {
    blit(t, 0, 0, 0, 0, w, h, width_ / w, height_ / h, 0, layer.tint, 1, SDL_BLENDMODE_BLEND);
    return;
  }
  const double xs = std::fabs(layer.xscale), ys = std::fabs(layer.yscale);
  const double tw = w * xs, th = h * ys;
  if (tw <= 0 || th <= 0) return;
  double x0 = layer.x, y0 = layer.y;
  int nx = 1, ny = 1;
  // A tile smaller than a pixel would mean millions of copies; such a layer is drawn once.
  if (layer.htiled && tw >= 1) {
    x0 = std::fmod(x0, tw);
    if (x0 > 0) x0 -= tw;
    nx = static_cast<int>(std::ceil((width_ - x0) / tw));
  }
  if (layer.vtiled && th >= 1) {
    y0 = std::fmod(y0, th);
    if (y0 > 0) y0 -= th;
    ny = static_cast<int>(std::ceil((height_ - y0) / th));
  }
  if (static_cast<long long>(nx) * ny > 40000) nx = ny = 1;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i)
      blit(t, x0 + i * tw, y0 + j * th, 0, 0, w, h, xs, ys, 0, layer.tint, 1, SDL_BLENDMODE_BLEND);
}

void SdlRenderer::draw_particles(bool above) {
  if (!dot_) return;
  for (const Particle& p : particles_.particles()) {
    if (p.above != above) continue;
    const double d = 2.0 * p.size;
    double length = d, angle = 0;
    if (p.streak > 0) {
      length += std::hypot(p.vx, p.vy) * p.streak;
      angle = -radians_to_degrees(std::atan2(p.vy, p.vx));
    }
    blit(dot_, p.x, p.y, -16, -16, 32, 32, length / 32, d / 32, angle, p.colour, p.alpha(),
         p.glow ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
  }
}

void SdlRenderer::show_system_pointer(bool show) {
  if (video_) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void SdlRenderer::draw_sprite(const SpriteDraw& d) {
  const SpriteInfo* info = catalog() ? catalog()->get(d.sprite) : nullptr;
  if (!info || d.alpha <= 0) return;
  Image& img = image(*info);
  SDL_Texture* t = nullptr;
  if (!img.frames.empty()) {
    const int n = static_cast<int>(img.frames.size());
    int i = std::isfinite(d.frame) ? static_cast<int>(std::fmod(std::floor(d.frame), n)) : 0;
    if (i < 0) i += n;
    t = img.frames[i] ? img.frames[i] : img.frames[0];
  }
  if (!t) {
    draw_placeholder(*info, d);
    return;
  }
  blit(t, d.x, d.y, -info->xorigin, -info->yorigin, info->width, info->height, d.xscale, d.yscale, d.angle, d.colour,
       d.alpha, sdl_blend());
}

void SdlRenderer::draw_placeholder(const SpriteInfo& info, const SpriteDraw& d) {
  const double x = d.x, y = d.y, xscale = d.xscale, yscale = d.yscale, angle = d.angle;
  // Missing art shows as a magenta box of the image's size, turned and scaled with it, so it is
  // noticed.
  if (!drawable({x, y, info.width * xscale, info.height * yscale}) || !std::isfinite(angle)) return;
  const double a = degrees_to_radians(angle), c = std::cos(a), s = std::sin(a);
  const double xs[4] = {-info.xorigin, info.width - info.xorigin, info.width - info.xorigin, -info.xorigin};
  const double ys[4] = {-info.yorigin, -info.yorigin, info.height - info.yorigin, info.height - info.yorigin};
  points_.resize(5);
  for (int i = 0; i < 5; ++i) {
    const double px = xs[i % 4] * xscale, py = ys[i % 4] * yscale;
    points_[i] = {static_cast<float>(x + px * c + py * s), static_cast<float>(y - px * s + py * c)};
  }
  lines(0xFF00FF, d.alpha, 5);
}

void SdlRenderer::lines(int colour, double alpha, int n) {
  DrawOp op;
  op.kind = DrawOp::Kind::lines;
  op.blend = sdl_blend();
  op.colour = {red(colour), green(colour), blue(colour), alpha8(alpha)};
  op.count = static_cast<std::uint32_t>(n);
  add_draw(op, points_.data());
}

void SdlRenderer::draw_line(const LineDraw& d) {
  if (d.alpha <= 0 || !drawable({d.x1, d.y1, d.x2, d.y2})) return;
  points_.resize(2);
  points_[0] = {static_cast<float>(d.x1), static_cast<float>(d.y1)};
  points_[1] = {static_cast<float>(d.x2), static_cast<float>(d.y2)};
  lines(d.colour, d.alpha, 2);
}

void SdlRenderer::draw_rectangle(const RectangleDraw& d) {
  const double x1 = d.x1, y1 = d.y1, x2 = d.x2, y2 = d.y2;
  if (d.alpha <= 0 || !drawable({x1, y1, x2, y2})) return;
  // Both corners are inside, as pixels.
  const SDL_FRect r{static_cast<float>(std::min(x1, x2)), static_cast<float>(std::min(y1, y2)),
                    static_cast<float>(std::fabs(x2 - x1) + 1), static_cast<float>(std::fabs(y2 - y1) + 1)};
  shape(d.outline ? DrawOp::Kind::rect : DrawOp::Kind::fill_rect, d.colour, d.alpha, r);
}

void SdlRenderer::draw_circle(const CircleDraw& d) {
  const double x = d.x, y = d.y, r = d.radius;
  const int colour = d.colour;
  const double alpha = d.alpha;
  if (alpha <= 0 || !(r > 0) || !drawable({x, y, r})) return;
  const int n = std::clamp(static_cast<int>(r * 0.75) + 8, 12, 128);
  points_.resize(n + 1);
  for (int i = 0; i <= n; ++i) {
    const double a = 2 * std::numbers::pi * i / n;
    points_[i] = {static_cast<float>(x + r * std::cos(a)), static_cast<float>(y + r * std::sin(a))};
  }
  if (d.outline) {
    lines(colour, alpha, n + 1);
    return;
  }
  const SDL_Color c{red(colour), green(colour), blue(colour), alpha8(alpha)};
  const SDL_FPoint centre{static_cast<float>(x), static_cast<float>(y)};
  vertices_.resize(static_cast<std::size_t>(n) * 3);
  for (int i = 0; i < n; ++i) {
    vertices_[3 * i] = {centre, c, {0, 0}};
    vertices_[3 * i + 1] = {points_[i], c, {0, 0}};
    vertices_[3 * i + 2] = {points_[i + 1], c, {0, 0}};
  }
  DrawOp op;
  op.kind = DrawOp::Kind::geometry;
  op.blend = sdl_blend();
  op.count = static_cast<std::uint32_t>(vertices_.size());
  add_draw(op, nullptr, vertices_.data());
}

const SdlRenderer::Text* SdlRenderer::text_texture(std::string_view text, int font, HAlign align,
                                                   const TextCopy* copies, std::size_t n, int zoom) {
  // The copies as bytes, compared with the text: a caption in another colour is another image.
  copies_key_.clear();
  for (std::size_t i = 0; i < n; ++i) {
    const double v[4] = {copies[i].dx, copies[i].dy, double(copies[i].colour), copies[i].alpha};
    copies_key_.append(reinterpret_cast<const char*>(v), sizeof v);
  }
  const auto same = [&](const Text& t) {
    return t.font == font && t.align == align && t.text == text && t.copies == copies_key_;
  };
  // A caption is drawn again at once (its rim, then itself) or every frame: the entry last used.
  if (!text_lru_.empty() && same(text_lru_.front())) return text_lru_.front().texture ? &text_lru_.front() : nullptr;
  std::uint64_t h = text_hash(text, font, align);
  for (const char c : copies_key_) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  if (auto it = texts_.find(h); it != texts_.end()) {
    Text& t = *it->second;
    if (same(t)) {
      text_lru_.splice(text_lru_.begin(), text_lru_, it->second);
      return t.texture ? &t : nullptr;
    }
    // A hash collision: the newer text takes the slot.
    text_bytes_ -= static_cast<std::size_t>(t.w) * t.h * 4 + t.text.size();
    retire(t.texture);
    text_lru_.erase(it->second);
    texts_.erase(it);
  }
  // A text that cannot be drawn (too large for a texture) is remembered as such too, so that it
  // is not measured and tried again at every frame.
  SDL_Texture* tex = nullptr;
  int w = 0, hgt = 0, left = 0, top = 0, text_w = 0, text_h = 0;
  if (SDL_Surface* s = render_text_lines(text, font, align)) {
    ++text_renders_;
    text_w = s->w, text_h = s->h;
    if (n > 0) {
      SDL_Surface* all = compose_text_copies(s, copies, n, zoom, left, top);
      SDL_FreeSurface(s);
      s = all;
    }
    if (s) {
      tex = texture_from(s);
      if (tex) w = s->w, hgt = s->h;
      SDL_FreeSurface(s);
    }
  }
  text_lru_.push_front(Text{h, font, align, std::string(text), copies_key_, tex, w, hgt, left, top, text_w, text_h});
  texts_[h] = text_lru_.begin();
  text_bytes_ += static_cast<std::size_t>(w) * hgt * 4 + text.size();
  trim_text_cache();
  return tex ? &text_lru_.front() : nullptr;
}

void SdlRenderer::trim_text_cache() {
  // The newest entry always stays, even when it alone is over the byte cap.
  while (text_lru_.size() > 1 && (text_lru_.size() > text_max_entries_ || text_bytes_ > text_max_bytes_)) {
    Text& t = text_lru_.back();
    text_bytes_ -= static_cast<std::size_t>(t.w) * t.h * 4 + t.text.size();
    retire(t.texture);
    texts_.erase(t.hash);
    text_lru_.pop_back();
  }
}

int SdlRenderer::text_zoom(const TextDraw& d) const {
  // Enlarged text comes from a bigger rendering of the face, not from stretched pixels; so does
  // text on a window (or a high-density display) that shows the room enlarged.
  const double magnitude = std::max(std::fabs(d.xscale), std::fabs(d.yscale)) * std::max(1.0f, output_scale_);
  return std::isfinite(magnitude)
             ? static_cast<int>(std::clamp(std::floor(magnitude + 0.25), 1.0, double(FontLibrary::kMaxZoom)))
             : 1;
}

void SdlRenderer::draw_text(const TextDraw& d) {
  if (d.text.empty() || d.alpha <= 0) return;
  const int times = text_zoom(d);
  const HAlign h = d.halign;
  const Text* t = text_texture(d.text, FontLibrary::zoomed(FontLibrary::index(font_or_current(d.font)), times), h);
  if (!t) return;
  const double ax = h == HAlign::center ? 0.5 : h == HAlign::right ? 1 : 0;
  const double ay = d.valign == VAlign::middle ? 0.5 : d.valign == VAlign::bottom ? 1 : 0;
  blit(t->texture, d.x, d.y, -t->w * ax, -t->h * ay, t->w, t->h, d.xscale / times, d.yscale / times, d.angle,
       d.colour, d.alpha, sdl_blend());
}

void SdlRenderer::draw_text_copies(const TextDraw& d, const TextCopy* copies, std::size_t n) {
  if (d.text.empty() || d.alpha <= 0 || n == 0) return;
  // One image of them all blends as the copies drawn in turn would, where nothing turns,
  // scales or fades it as a whole.
  if (d.angle != 0 || d.xscale != 1 || d.yscale != 1 || d.alpha != 1 || blend_mode() != BlendMode::normal) {
    Renderer::draw_text_copies(d, copies, n);
    return;
  }
  const int times = text_zoom(d);
  const HAlign h = d.halign;
  const Text* t =
      text_texture(d.text, FontLibrary::zoomed(FontLibrary::index(font_or_current(d.font)), times), h, copies, n, times);
  if (!t) return;
  // Placed so that the text itself lands where draw_text would put it.
  const double ax = h == HAlign::center ? 0.5 : h == HAlign::right ? 1 : 0;
  const double ay = d.valign == VAlign::middle ? 0.5 : d.valign == VAlign::bottom ? 1 : 0;
  blit(t->texture, d.x, d.y, -t->text_w * ax - t->left, -t->text_h * ay - t->top, t->w, t->h, 1.0 / times,
       1.0 / times, 0, kWhite, 1, sdl_blend());
}

void SdlRenderer::effect(const EffectDraw& d) { particles_.emit(d.kind, d.size, d.x, d.y, d.colour, d.above); }

int SdlRenderer::create_text_image(const TextImageDesc& desc) {
  const int number = Renderer::create_text_image(desc);
  if (number < 0) return number;
  SDL_Texture* tex = nullptr;
  // Rendered larger than its catalogue size, as the art is, so it stays sharp when the window
  // shows the room enlarged; drawing fits it to that size.
  if (SDL_Surface* s = render_text_image(desc, kTextImageZoom)) {
    tex = texture_from(s);
    SDL_FreeSurface(s);
  }
  Image& img = images_[number];
  img.frames.assign(1, tex);
  return number;
}

int SdlRenderer::create_png_image(std::string_view png) {
  const int number = Renderer::create_png_image(png);
  if (number < 0) return number;
  SDL_Texture* tex = nullptr;
  if (SDL_RWops* in = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()))) {
    if (SDL_Surface* s = IMG_Load_RW(in, 1)) {
      tex = texture_from(s);
      SDL_FreeSurface(s);
    }
  }
  Image& img = images_[number];
  img.frames.assign(1, tex);
  return number;
}

void SdlRenderer::free_image(int sprite) {
  if (sprite < kFirstMadeImage) return;
  if (auto it = images_.find(sprite); it != images_.end()) {
    for (SDL_Texture* t : it->second.frames) retire(t);
    images_.erase(it);
  }
  Renderer::free_image(sprite);
}

bool SdlRenderer::present() {
  const ForeignAllocations drivers_drawing;  // the GL driver builds its shaders on first use
  flush();
  // After a present the back buffer's content is undefined: an unchanged frame shows nothing new
  // and leaves the one on screen.
  if (skip_unchanged_ && !drawn_unshown_) return false;
  SDL_RenderPresent(renderer_);
  drawn_unshown_ = false;
  return true;
}

SDL_Surface* SdlRenderer::read_pixels(std::string& error) {
  flush();
  // A skipped frame's pixels may only be on screen, not in the buffer read.
  if (skipped_pending_) {
    skipped_pending_ = false;
    draw_whole_frame(skipped_);
  }
  SDL_Rect vp;
  float sx = 1, sy = 1;
  int lw = 0, lh = 0, ow = 0, oh = 0;
  SDL_RenderGetViewport(renderer_, &vp);
  SDL_RenderGetScale(renderer_, &sx, &sy);
  SDL_RenderGetLogicalSize(renderer_, &lw, &lh);
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  SDL_Rect area{static_cast<int>(std::lround(vp.x * sx)), static_cast<int>(std::lround(vp.y * sy)),
                static_cast<int>(std::lround(vp.w * sx)), static_cast<int>(std::lround(vp.h * sy))};
  const SDL_Rect output{0, 0, ow, oh};
  if (!SDL_IntersectRect(&area, &output, &area)) {
    error = "nothing drawn to read";
    return nullptr;
  }
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, area.w, area.h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) {
    error = SDL_GetError();
    return nullptr;
  }
  // Read in output pixels: without the logical scaling the rectangle means what it says.
  if (lw > 0) SDL_RenderSetLogicalSize(renderer_, 0, 0);
  int rc;
  {
    const ForeignAllocations drivers_drawing;
    rc = SDL_RenderReadPixels(renderer_, &area, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch);
  }
  if (lw > 0) SDL_RenderSetLogicalSize(renderer_, lw, lh);
  if (rc != 0) {
    error = std::string("cannot read pixels: ") + SDL_GetError();
    SDL_FreeSurface(s);
    return nullptr;
  }
  return s;
}

bool SdlRenderer::save_png(const std::string& path, std::string& error) {
  SDL_Surface* s = read_pixels(error);
  if (!s) return false;
  // The screen's alpha means nothing in a picture of it.
  SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
  for (int y = 0; y < s->h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) row[x] |= 0xFF000000u;
  }
  // Encoded in memory, then written whole beside the old picture and renamed over it: a failed
  // or interrupted write leaves the old one.
  std::string png;
  SDL_RWops* sink = SDL_AllocRW();
  bool ok = sink != nullptr;
  if (ok) {
    sink->type = SDL_RWOPS_UNKNOWN;
    sink->hidden.unknown.data1 = &png;
    sink->size = [](SDL_RWops*) -> Sint64 { return -1; };
    sink->seek = [](SDL_RWops*, Sint64, int) -> Sint64 { return -1; };
    sink->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    sink->write = [](SDL_RWops* rw, const void* data, size_t size, size_t count) -> size_t {
      static_cast<std::string*>(rw->hidden.unknown.data1)->append(static_cast<const char*>(data), size * count);
      return count;
    };
    sink->close = [](SDL_RWops* rw) -> int {
      SDL_FreeRW(rw);
      return 0;
    };
    ok = IMG_SavePNG_RW(s, sink, 1) == 0;
    if (!ok) error = "cannot encode " + path + ": " + IMG_GetError();
  } else {
    error = "cannot encode " + path + ": " + SDL_GetError();
  }
  SDL_FreeSurface(s);
  return ok && write_file(path, png, error);
}

void SdlRenderer::window_to_room(double wx, double wy, double& x, double& y) const {
  float lx = 0, ly = 0;
  SDL_RenderWindowToLogical(renderer_, static_cast<int>(std::lround(wx)), static_cast<int>(std::lround(wy)), &lx,
                            &ly);
  x = lx;
  y = ly;
}

}  // namespace vexo
