#pragma once
// The services the runtime passes down to every entity. Non-owning: whoever builds the game
// (the program or the test harness, through Host) owns the adapters. Every service is there by
// construction, so game code never checks for one; headless runs get the null adapters.
namespace vexo {

class Renderer;
class Physics;
class Input;
class Audio;
class Http;
class Clipboard;
class Files;
class Clock;
class Random;
class Log;
class SpriteCatalog;
class Settings;

class Services {
 public:
  struct Adapters {
    Renderer& renderer;
    Physics& physics;
    Input& input;
    Audio& audio;
    Http& http;
    Clipboard& clipboard;
    Files& files;
    Clock& clock;
    Random& random;
    Log& log;
    SpriteCatalog& sprites;
    Settings& settings;
  };
  explicit Services(const Adapters& a)
      : renderer_(&a.renderer), physics_(&a.physics), input_(&a.input), audio_(&a.audio), http_(&a.http),
        clipboard_(&a.clipboard), files_(&a.files), clock_(&a.clock), random_(&a.random), log_(&a.log),
        sprites_(&a.sprites), settings_(&a.settings) {}

  Renderer& renderer() const { return *renderer_; }
  Physics& physics() const { return *physics_; }
  Input& input() const { return *input_; }
  Audio& audio() const { return *audio_; }
  Http& http() const { return *http_; }
  Clipboard& clipboard() const { return *clipboard_; }
  Files& files() const { return *files_; }
  Clock& clock() const { return *clock_; }
  Random& random() const { return *random_; }
  Log& log() const { return *log_; }
  SpriteCatalog& sprites() const { return *sprites_; }
  // The player's volume, mute and fullscreen choices.
  Settings& settings() const { return *settings_; }

  // The renderer is the one service that may change while the game runs (a window that opens
  // or closes); Host::set_renderer is the way to do it.
  void set_renderer(Renderer& r) { renderer_ = &r; }
  // A replay played into the running game reads frame time for its length (runtime/input_replay.hpp).
  void set_clock(Clock& c) { clock_ = &c; }

 private:
  Renderer* renderer_;
  Physics* physics_;
  Input* input_;
  Audio* audio_;
  Http* http_;
  Clipboard* clipboard_;
  Files* files_;
  Clock* clock_;
  Random* random_;
  Log* log_;
  SpriteCatalog* sprites_;
  Settings* settings_;
};

}  // namespace vexo
