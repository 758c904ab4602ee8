#pragma once
// What game code registers with the runtime from static initialisers: its one globals type and
// the room creation codes that room files name.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vexo {

class Scene;

// The game's globals, owned by the scene so that they live as long as the game.
class GameGlobals {
 public:
  virtual ~GameGlobals() = default;
  // Name/value pairs for debugging dumps, in a fixed order.
  virtual void dump(std::vector<std::pair<std::string, std::string>>& out) const {}
};

struct GlobalsRegistrar {
  explicit GlobalsRegistrar(std::unique_ptr<GameGlobals> (*make)());
};
// The registered globals type's fresh object; a plain GameGlobals when none is registered.
std::unique_ptr<GameGlobals> make_game_globals();

// Room creation code, run after the room's placed entities are created and before the room
// start hooks. Registered by name; a room file names it with "code NAME".
using RoomCode = void (*)(Scene&);
struct RoomCodeRegistrar {
  RoomCodeRegistrar(const char* name, RoomCode code);
};
RoomCode find_room_code(std::string_view name);

}  // namespace vexo
