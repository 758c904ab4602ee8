#pragma once
// The services the runtime passes down to every entity. Non-owning: whoever builds the game
// (the program or the test harness) owns the adapters.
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

struct Services {
  Renderer* renderer = nullptr;
  Physics* physics = nullptr;
  Input* input = nullptr;
  Audio* audio = nullptr;
  Http* http = nullptr;
  Clipboard* clipboard = nullptr;
  Files* files = nullptr;
  Clock* clock = nullptr;
  Random* random = nullptr;
  Log* log = nullptr;
  SpriteCatalog* sprites = nullptr;
  // Hides or shows the system's own mouse pointer.
  void (*show_system_pointer)(bool show) = nullptr;
};

}  // namespace vexo
