#pragma once
// Hostile levels that stack their bodies at one point, the worst a room or level text can ask of
// the physics under the body limit: a room file of 216 bricks in a cage that holds one, and level
// texts of 3000 metal rings and of 2476 bubbles in a closed box, so that nothing leaves by falling out.
// The tests play them and the benchmark (bench/pile_bench.cpp) times them.
#include <string>

namespace vexo::test {

// Level text records: one placeholder at (x, y) of scale (xs, ys).
inline std::string pile_record(const std::string& type, double x, double y, double xs, double ys, int id) {
  auto num = [](double v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s;
  };
  return "S2TXT_object_type=" + type + "\r\nx=" + num(x) + "\r\ny=" + num(y) + "\r\nia=0\r\nal=1\r\nib=16777215\r\nxs=" +
         num(xs) + "\r\nys=" + num(ys) + "\r\nmid=" + std::to_string(id) + "\r\n";
}

// A box of four solids around the 1000 x 720 level area, then n placeholders at its centre.
inline std::string pile_level(const std::string& type, int n) {
  std::string text = pile_record("WRAP_Vexo_Solid_square", 500, 688, 15.625, 1, 1) +
                     pile_record("WRAP_Vexo_Solid_square", 500, 32, 15.625, 1, 2) +
                     pile_record("WRAP_Vexo_Solid_square", 32, 360, 1, 9.25, 3) +
                     pile_record("WRAP_Vexo_Solid_square", 968, 360, 1, 9.25, 4);
  for (int i = 0; i < n; ++i) text += pile_record(type, 500, 360, 1, 1, 5 + i);
  return text;
}

inline std::string ring_pile_level() { return pile_level("WRAP_Vexo_MetalRing", 3000); }
inline std::string bubble_pile_level() { return pile_level("WRAP_Vexo_Bubble", 2476); }

// An 800 x 600 room with 216 bricks placed at one point, in a cage of solids that holds one.
inline std::string brick_pile_room() {
  std::string text =
      "room L_Brick_Pile\nsize 800 600\nentity Vexo_Solved_Test 40 40\n"
      "entity Vexo_Solid_square 400 332 image_xscale=2 image_yscale=0.5\n"
      "entity Vexo_Solid_square 400 268 image_xscale=2 image_yscale=0.5\n"
      "entity Vexo_Solid_square 352 300 image_xscale=0.5 image_yscale=1.5\n"
      "entity Vexo_Solid_square 448 300 image_xscale=0.5 image_yscale=1.5\n";
  for (int i = 0; i < 216; ++i) text += "entity Vexo_Brick 400 300\n";
  return text;
}

}  // namespace vexo::test
