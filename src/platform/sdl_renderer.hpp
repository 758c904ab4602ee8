#pragma once
// The SDL_Renderer back end: a resizable window whose logical size is the room's (aspect kept,
// letterboxed), or an off-screen surface drawn by SDL's software renderer (no video needed:
// tests and benchmarks). Images come from the rasterised PNGs, one file per frame:
// NAME.png for a single-frame image, NAME_0.png, NAME_1.png ... otherwise. Textures and text
// are cached, so a steady scene allocates nothing per frame. The draws of a frame are kept in a
// list and issued at its end: draws wholly outside the room are left out, and what stayed the
// same since the last frames comes from one texture (sdl_renderer_cache.hpp), pixel for pixel as
// if drawn again.
#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <SDL.h>

#include "platform/particles.hpp"
#include "platform/renderer.hpp"
#include "platform/sdl_renderer_cache.hpp"

namespace vexo {

struct SpriteInfo;

// The rasterised images: the sprites folder of the game's data, beside its rooms.
std::string default_image_dir();

class SdlRenderer final : public Renderer {
 public:
  static constexpr int kTextImageZoom = 2;
  // Opens the window for a width × height room. Null with a message when there is no video, or
  // when there is no display and `hidden_ok` is false (SDL would draw into a hidden window).
  static std::unique_ptr<SdlRenderer> open_window(const char* title, int width, int height, std::string image_dir,
                                                  std::string& error, bool hidden_ok = false);
  // Draws into a width × height surface.
  static std::unique_ptr<SdlRenderer> open_offscreen(int width, int height, std::string image_dir,
                                                     std::string& error);
  ~SdlRenderer() override;
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  SDL_Window* window() const { return window_; }
  SDL_Renderer* sdl() const { return renderer_; }

  // Shows the drawn frame (windows only; read pixels before this). False when there was none to
  // show: every frame since the last one shown drew what that one drew (see set_skip_unchanged).
  bool present();
  // The game area of the frame drawn last (letterbox bars left out) as ARGB8888; the caller
  // frees it. Null with a message on failure.
  SDL_Surface* read_pixels(std::string& error);
  bool save_png(const std::string& path, std::string& error);
  // Window pixels to room coordinates: the letterbox and the window's scale taken out.
  void window_to_room(double wx, double wy, double& x, double& y) const;

  // True when the multiplying blend is exact; otherwise SDL's colour modulation stands in
  // (alpha then stays the destination's).
  bool exact_multiply() const { return exact_multiply_; }
  std::size_t cached_texts() const { return texts_.size(); }
  // Texts rendered into textures so far (cache misses).
  std::size_t text_renders() const { return text_renders_; }
  std::size_t loaded_images() const { return images_.size(); }
  // Every texture the renderer holds now: image frames, made images, cached texts, its own
  // (the particle dot, the frame cache's).
  std::size_t texture_count() const;
  const ParticleSystem& particles() const { return particles_; }
  // Caps of the text cache: entries and texture bytes; the least recently drawn go first. Each
  // text is rendered once and drawn from its texture until it changes or is pushed out: the
  // entries cap lies above the labels a level may hold, the bytes cap above what the text caps
  // of a level let its labels need (level_text.hpp), so a steady frame renders no text.
  void set_text_cache_limits(std::size_t entries, std::size_t bytes);
  // The texture of unchanged draws; off, every frame is drawn whole (same pixels either way).
  void set_frame_cache(bool on) { cache_.set_enabled(on && cache_exact_); }
  const FrameCache& frame_cache() const { return cache_; }
  // A frame that draws exactly what the last drawn one drew is neither drawn nor shown: the
  // output keeps the last one (on for windows). Still drawn: the first frame, any after a change
  // of the logical or output size, a window exposed, resized or shown again, a lost device, or
  // draws issued outside a frame. Reading pixels draws a skipped frame first.
  void set_skip_unchanged(bool on);
  // Frames ended so far, and those of them left undrawn.
  std::uint64_t frames_ended() const { return frames_ended_; }
  std::uint64_t frames_skipped() const { return frames_skipped_; }

  void set_catalog(SpriteCatalog* catalog) override;
  void begin_frame(const FrameInfo& frame) override;
  void show_system_pointer(bool show) override;
  void end_frame() override;
  void draw_sprite(const SpriteDraw& d) override;
  void draw_line(const LineDraw& d) override;
  void draw_rectangle(const RectangleDraw& d) override;
  void draw_circle(const CircleDraw& d) override;
  void draw_text(const TextDraw& d) override;
  void draw_text_copies(const TextDraw& d, const TextCopy* copies, std::size_t n) override;
  void set_blend_mode(BlendMode mode) override;
  void effect(const EffectDraw& d) override;
  int create_text_image(const TextImageDesc& desc) override;
  int create_png_image(std::string_view png) override;
  void free_image(int sprite) override;

 private:
  SdlRenderer(SDL_Window* window, SDL_Renderer* renderer, SDL_Surface* target, std::string image_dir, bool video);
  struct Image {
    std::vector<SDL_Texture*> frames;
    bool reported = false;
  };
  struct Text {
    std::uint64_t hash;
    int font;
    HAlign align;
    std::string text;
    std::string copies;  // the copies' offsets and colours, for a text drawn with its copies
    SDL_Texture* texture;
    int w, h;
    int left = 0, top = 0;      // where the text's own box lies in the texture (copies)
    int text_w = 0, text_h = 0;
  };

  void init_resources();
  Image& image(const SpriteInfo& info);
  SDL_Texture* texture_from(SDL_Surface* surface);
  // The text's texture from the cache, rendered on a miss; with copies, one texture of them all.
  const Text* text_texture(std::string_view text, int font, HAlign align, const TextCopy* copies = nullptr,
                           std::size_t n = 0, int zoom = 1);
  int text_zoom(const TextDraw& d) const;
  void trim_text_cache();
  // Draws texture so that the point (ox, oy) of its w × h box (box units) lands on (x, y), scaled
  // and turned counter-clockwise by angle about that point.
  void blit(SDL_Texture* texture, double x, double y, double ox, double oy, double w, double h, double xscale,
            double yscale, double angle, int colour, double alpha, SDL_BlendMode blend);
  // Takes a draw into the frame's list; one wholly outside the room is dropped.
  void add_draw(const DrawOp& op, const SDL_FPoint* points = nullptr, const SDL_Vertex* vertices = nullptr);
  void shape(DrawOp::Kind kind, int colour, double alpha, const SDL_FRect& rect);
  // A line strip through the first n of points_.
  void lines(int colour, double alpha, int n);
  static int watch_events(void* self, SDL_Event* e);
  // Issues the listed draws (those drawn outside a frame at once, so they are not kept waiting).
  void flush();
  // Draws a frame's list (taken) and notes the sizes it was drawn at.
  void draw_whole_frame(DrawList& frame);
  // Destroys a texture once no listed draw needs it.
  void retire(SDL_Texture* texture);
  void draw_placeholder(const SpriteInfo& info, const SpriteDraw& d);
  void draw_background(const BackgroundLayer& layer);
  void draw_particles(bool above);
  SDL_BlendMode sdl_blend() const;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* target_ = nullptr;  // off-screen only
  bool video_ = false;
  std::string image_dir_;
  int width_ = 0, height_ = 0;     // logical size now set
  SDL_BlendMode multiply_mode_ = SDL_BLENDMODE_MOD;  // what stands for BlendMode::multiply
  bool exact_multiply_ = false;

  std::unordered_map<int, Image> images_;
  std::list<Text> text_lru_;       // most recently drawn first
  std::unordered_map<std::uint64_t, std::list<Text>::iterator> texts_;
  std::size_t text_renders_ = 0;
  std::string copies_key_;  // reused
  std::size_t text_bytes_ = 0, text_max_entries_ = 16384, text_max_bytes_ = 48u << 20;

  ParticleSystem particles_;
  SDL_Texture* dot_ = nullptr;     // soft round particle
  std::vector<SDL_FPoint> points_;  // reused vertex buffers
  std::vector<SDL_Vertex> vertices_;

  DrawList frame_;  // this frame's draws, not yet issued
  bool in_frame_ = false;     // between begin_frame and end_frame
  bool whole_frame_ = false;  // the list starts with a frame's clear
  std::vector<SDL_Texture*> retired_;
  FrameCache cache_;
  bool cache_exact_ = true;  // false when the output is not 8 bits a channel
  std::atomic<bool> device_lost_{false};  // heard from the event queue's thread
  std::atomic<bool> redraw_{true};  // the output lost what it showed (also heard from there)
  bool skip_unchanged_ = false;
  DrawList skipped_;             // the frame left undrawn, drawn when its pixels are read
  bool skipped_pending_ = false;
  bool drawn_unshown_ = false;   // drawn since the last present
  int drawn_w_ = 0, drawn_h_ = 0, drawn_ow_ = 0, drawn_oh_ = 0;  // logical and output size drawn at
  std::uint64_t frames_ended_ = 0, frames_skipped_ = 0;
  float slack_ = 2;  // room units a draw may reach past its shape
  float output_scale_ = 1;  // output pixels per room pixel
};

}  // namespace vexo
