/*
 * Keeps what static initialisers register, one globals factory and a table of room codes by name,
 * and hands it out on request.
 */
#include "runtime/registrars.hpp"

#include <cstdio>
#include <cstdlib>
#include <unordered_map>

namespace vexo {

namespace {
std::unique_ptr<GameGlobals> (*g_make_globals)() = nullptr;

// Built on first use, so registrars in other source files can run in any order.
std::unordered_map<std::string, RoomCode>& room_codes() {
  static std::unordered_map<std::string, RoomCode> m;
  return m;
}
}  // namespace

GlobalsRegistrar::GlobalsRegistrar(std::unique_ptr<GameGlobals> (*make)()) {
  if (g_make_globals) {
    std::fprintf(stderr, "two game globals types registered\n");
    std::abort();
  }
  g_make_globals = make;
}

std::unique_ptr<GameGlobals> make_game_globals() {
  return g_make_globals ? g_make_globals() : std::make_unique<GameGlobals>();
}

// A name registered twice keeps the later code.
RoomCodeRegistrar::RoomCodeRegistrar(const char* name, RoomCode code) { room_codes()[name] = code; }

RoomCode find_room_code(std::string_view name) {
  auto it = room_codes().find(std::string(name));
  return it == room_codes().end() ? nullptr : it->second;
}

}  // namespace vexo
