#pragma once
// Play tests of the mini-games: the play kit's images plus those of the aliens, shots, chase
// balls, yams, ghosts and the two level choosers, at their game sizes.
#include "platform/clock.hpp"
#include "play/play_game.hpp"

namespace vexo::test {

class MiniGame : public PlayGame {
 public:
  MiniGame() {
    add_sprite("spr_SpaceInvaders_alien1", 900, 32, 24, 16, 12, 2);
    add_sprite("spr_SI_alienshot", 901, 8, 16, 4, 8);
    add_sprite("spr_o_button_LevelChoose_SpaceInvader", 902, 48, 48, 24, 24);
    add_sprite("spr_Pac_PacMan_GrabAction", 903, 32, 32, 16, 16);
    add_sprite("spr_pac_yam", 904, 24, 24, 12, 12);
    add_sprite("spr_Pac_Ghost", 905, 32, 32, 16, 16);
    add_sprite("spr_o_button_LevelChoose_Pacman", 906, 48, 48, 24, 24);
  }
};

// A clock the test sets by hand.
class SetClock final : public Clock {
 public:
  double t = 0;

 protected:
  double source_ms() const override { return t; }
};

}  // namespace vexo::test
