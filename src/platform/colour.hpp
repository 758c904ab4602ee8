#pragma once
// The game's colour: an int from 0 to 16777215 with red in the low byte, green in the middle
// byte and blue in the high byte.

namespace vexo {

inline constexpr int kWhite = 16777215;
inline constexpr int kBlack = 0;

// Channels outside 0..255 are clamped.
int make_colour(int r, int g, int b);
int colour_red(int colour);
int colour_green(int colour);
int colour_blue(int colour);

// Colour from hue, saturation and value, each on a 0..255 scale; hue 0..255 goes once round the
// colour circle (0 red, 85 green, 170 blue) and wraps outside that range. Saturation and value
// are clamped.
int hue_colour(double h, double s, double v);

// Channel-wise blend: t = 0 gives a, t = 1 gives b; t is clamped to 0..1.
int merge_colour(int a, int b, double t);

}  // namespace vexo
