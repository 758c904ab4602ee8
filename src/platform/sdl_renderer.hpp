#pragma once
// The SDL_Renderer back end: a resizable window whose logical size is the room's (aspect kept,
// letterboxed), or an off-screen surface drawn by SDL's software renderer (no video needed:
// tests and benchmarks). Images come from the rasterised PNGs, one file per frame:
// NAME.png for a single-frame image, NAME_0.png, NAME_1.png ... otherwise. Textures and text
// are cached, so a steady scene allocates nothing per frame.
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <SDL.h>

#include "platform/particles.hpp"
#include "platform/renderer.hpp"

namespace vexo {

struct SpriteInfo;

// Where the build put the rasterised images.
std::string default_image_dir();

class SdlRenderer final : public Renderer {
 public:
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

  // Shows the drawn frame (windows only; read pixels before this).
  void present();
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
  // Every texture the renderer holds now: image frames, made images, cached texts, its own.
  std::size_t texture_count() const;
  const ParticleSystem& particles() const { return particles_; }
  // Caps of the text cache: entries and texture bytes; the least recently drawn go first.
  void set_text_cache_limits(std::size_t entries, std::size_t bytes);

  void set_catalog(SpriteCatalog* catalog) override;
  void begin_frame(const FrameInfo& frame) override;
  void show_system_pointer(bool show) override;
  void end_frame() override;
  void draw_sprite(const SpriteDraw& d) override;
  void draw_line(const LineDraw& d) override;
  void draw_rectangle(const RectangleDraw& d) override;
  void draw_circle(const CircleDraw& d) override;
  void draw_text(const TextDraw& d) override;
  void set_blend_mode(BlendMode mode) override;
  void effect(const EffectDraw& d) override;
  int create_text_image(const TextImageDesc& desc) override;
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
    SDL_Texture* texture;
    int w, h;
  };

  void init_resources();
  Image& image(const SpriteInfo& info);
  SDL_Texture* texture_from(SDL_Surface* surface);
  const Text* text_texture(std::string_view text, int font, HAlign align);
  void trim_text_cache();
  // Draws texture so that the point (ox, oy) of its w × h box (box units) lands on (x, y), scaled
  // and turned counter-clockwise by angle about that point.
  void blit(SDL_Texture* texture, double x, double y, double ox, double oy, double w, double h, double xscale,
            double yscale, double angle, int colour, double alpha, SDL_BlendMode blend);
  void set_draw_colour(int colour, double alpha);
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
  std::size_t text_bytes_ = 0, text_max_entries_ = 512, text_max_bytes_ = 48u << 20;

  ParticleSystem particles_;
  SDL_Texture* dot_ = nullptr;     // soft round particle
  std::vector<SDL_FPoint> points_;  // reused vertex buffers
  std::vector<SDL_Vertex> vertices_;
};

}  // namespace vexo
