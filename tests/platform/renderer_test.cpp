// What the game sees of drawing: recorded calls in draw order, text measurement without a
// window, and the SDL renderer's pixels (software renderer off-screen, and a real window under
// SDL's "offscreen" video driver).
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/colour.hpp"
#include "platform/files.hpp"
#include "platform/fonts.hpp"
#include "app/host.hpp"
#include "support/recording_renderer.hpp"
#include "runtime/scene.hpp"
#include "platform/sdl_input.hpp"
#include "platform/sdl_renderer.hpp"
#include "platform/sprites.hpp"
#include "platform/text_image.hpp"
#include "support/harness.hpp"

namespace vexo {
namespace {

// ---- recorded calls through a scene

class rr_tinted : public Entity {
  VEXO_ENTITY(rr_tinted, Entity)
};
// The last argument names the sprite that new entities get. The tests register rr_box as number 7,
// and the inherited drawing shows up as draws of sprite 7.
VEXO_DEFINE_TYPE(rr_tinted, 100301, "rr_tinted", "rr_box")

class rr_caption : public Entity {
  VEXO_ENTITY(rr_caption, Entity)
 public:
  std::string my_text = "caption";
  // Draws the entity's own sprite first and the text second, so one caption leaves two recorded
  // calls in that order.
  void on_draw() override {
    draw_self();
    services().renderer().draw_text({.text = my_text, .font = "Impact20", .x = x, .y = y, .colour = image_blend,
                                    .alpha = image_alpha, .xscale = 2, .yscale = 2, .angle = 30,
                                    .halign = HAlign::center, .valign = VAlign::middle});
  }
};
// The key table lets a room line set the member by name, as my_text="Hello" does below.
constexpr Key<rr_caption> kRrCaptionKeys[] = {{.member = VEXO_MEMBER(my_text)}};
VEXO_DEFINE_TYPE(rr_caption, 100302, "rr_caption", "rr_box", kRrCaptionKeys)

TEST(RecordingRenderer, TheHostSwapsTheRendererWhileTheGameRuns) {
  test::TestGame game;
  game.add_sprite("rr_box", 7, 40, 20, 20, 10);
  game.add_room("entity rr_tinted 10 20\n");
  game.step();
  auto owned = std::make_unique<RecordingRenderer>();
  // Kept because ownership moves to the host on the next line. The pointer stays valid until
  // set_renderer(nullptr) destroys the recorder.
  RecordingRenderer* rec = owned.get();
  game.host.set_renderer(std::move(owned));
  EXPECT_EQ(&game.scene().services().renderer(), rec);
  // The swap must also hand over the host's sprite catalogue, or the new renderer could not look
  // up sprite numbers.
  EXPECT_EQ(rec->catalog(), &game.host.sprites);
  game.step();
  ASSERT_EQ(rec->find_sprite(7).size(), 1u);
  // Back to drawing nowhere: the recording renderer is gone and nothing still draws into it.
  game.host.set_renderer(nullptr);
  // Setting null installs a NullRenderer, so the scene still has something to draw into. The step
  // after it would reach the destroyed recorder if anything had kept the old pointer.
  EXPECT_NE(dynamic_cast<NullRenderer*>(&game.scene().services().renderer()), nullptr);
  game.step();
}

TEST(RecordingRenderer, SceneDrawsByDepthWithTintTextAndBackground) {
  test::TestGame game;
  // Size 40 × 20, origin 20,10 and 3 frames; the third entity's image_index=2 is the last of these
  // frames.
  game.add_sprite("rr_box", 7, 40, 20, 20, 10, 3);
  game.add_sprite("rr_sky", 8, 64, 64);
  auto* rec = new RecordingRenderer();
  // The host owns the recorder from here on; rec is a plain pointer for reading the calls.
  game.host.renderer.reset(rec);
  game.add_room(
      "size 320 240\n"
      "background colour=255 image=rr_sky tint=65280 htiled=1\n"
      "entity rr_tinted 10 20 image_blend=255 depth=-5 image_alpha=0.5 image_xscale=-1 image_angle=45\n"
      "entity rr_caption 100 50 my_text=\"Hello\" image_blend=16711680 depth=10\n"
      "entity rr_tinted 30 40 image_index=2\n");
  game.step();
  const auto& calls = rec->last();
  // The caption gives two calls and the two rr_tinted entities one each. The background is not
  // among them: it travels in the frame's info, checked further down.
  ASSERT_EQ(calls.size(), 4u);
  // Depth 10 first, then the two at depth 0 and -5 in that order: lower depth is in front.
  EXPECT_EQ(calls[0].kind, DrawKind::sprite);
  EXPECT_EQ(calls[1].kind, DrawKind::text);
  EXPECT_EQ(calls[2].kind, DrawKind::sprite);
  EXPECT_EQ(calls[2].x, 30);
  EXPECT_EQ(calls[2].frame, 2);
  const DrawCall& front = calls[3];
  EXPECT_EQ(front.sprite_index, 7);
  // Colours keep red in the low byte: 255 is red, 65280 (0x00FF00) green and 16711680 (0xFF0000)
  // blue.
  EXPECT_EQ(front.colour, 255);
  EXPECT_EQ(front.alpha, 0.5);
  EXPECT_EQ(front.xscale, -1);
  EXPECT_EQ(front.angle, 45);
  const DrawCall& text = calls[1];
  EXPECT_EQ(text.text, "Hello");
  EXPECT_EQ(text.font, "Impact20");
  EXPECT_EQ(text.colour, 16711680);
  EXPECT_EQ(text.xscale, 2);
  EXPECT_EQ(text.angle, 30);
  EXPECT_EQ(text.halign, HAlign::center);
  EXPECT_EQ(rec->index_of_text("Hello"), 1);

  const auto* frame = rec->last_frame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->info.width, 320);
  EXPECT_EQ(frame->background.sprite, 8);
  EXPECT_EQ(frame->background.tint, 65280);
  EXPECT_TRUE(frame->background.htiled);

  // Blend changes are recorded where they happen and mark the calls after them.
  rec->set_blend_mode(BlendMode::multiply);
  rec->draw_line({.x1 = 0, .y1 = 0, .x2 = 5, .y2 = 5, .colour = 0});
  rec->set_blend_mode(BlendMode::normal);
  // After the four scene calls come blend, line, blend at indices 4, 5 and 6. A blend call already
  // carries the mode it sets, so index 6 reads normal.
  EXPECT_EQ(rec->last()[4].kind, DrawKind::blend);
  EXPECT_EQ(rec->last()[5].blend, BlendMode::multiply);
  EXPECT_EQ(rec->last()[6].blend, BlendMode::normal);
}

TEST(RecordingRenderer, TextImagesGetCatalogueEntriesOfTheMeasuredSize) {
  SpriteCatalog catalog;
  RecordingRenderer rec;
  rec.set_catalog(&catalog);
  TextImageDesc desc;
  desc.text = "Two\r\nlines";
  desc.centre_origin = true;
  const int n = rec.create_text_image(desc);
  ASSERT_GE(n, kFirstMadeImage);
  const SpriteInfo* info = catalog.get(n);
  ASSERT_NE(info, nullptr);
  const TextSize size = rec.measure_text(desc.text, "font0");
  // The catalogue holds whole pixels while measuring gives fractions, so sizes are rounded up and
  // no part of a glyph is cut off.
  EXPECT_EQ(info->width, static_cast<int>(std::ceil(size.width)));
  EXPECT_EQ(info->height, static_cast<int>(std::ceil(size.height)));
  EXPECT_DOUBLE_EQ(info->xorigin, info->width / 2.0);
  EXPECT_NE(rec.create_text_image(desc), n);  // each call makes a new image
  rec.free_image(n);
  EXPECT_EQ(catalog.get(n), nullptr);
  desc.text = "";
  // Empty text has nothing to draw, so no image is made and -1 is returned in place of a number.
  EXPECT_EQ(rec.create_text_image(desc), -1);
}

// ---- the art manifest and the rasterised art

TEST(SpriteManifest, ReadsLinesAndNamesTheBadOne) {
  SpriteCatalog c;
  std::string error;
  // Blank lines and anything after # are skipped. The columns follow the order in the header line:
  // spr_a is image 3, 64 × 32, with its origin at 32,16 and one frame.
  ASSERT_TRUE(c.load_text("# name number width height xorigin yorigin frames\n\n"
                          "spr_a 3 64 32 32 16 1  # a comment\nspr_b 4 8 8 0 0 2\n",
                          error))
      << error;
  ASSERT_NE(c.find("spr_a"), nullptr);
  EXPECT_EQ(c.find("spr_a")->height, 32);
  EXPECT_EQ(c.find("spr_a")->xorigin, 32);
  EXPECT_EQ(c.number("spr_b"), 4);
  EXPECT_EQ(c.get(4)->frames, 2);
  EXPECT_EQ(c.number("spr_c"), -1);
  // In turn: a column too few, a number that is not one, a negative width, no frames, two image
  // numbers beyond the accepted range, and too many frames.
  for (const char* bad : {"spr 1 2 3 4 5", "spr x 2 3 4 5 1", "spr 1 -2 3 4 5 1", "spr 1 2 3 4 5 0",
                          "spr 1e30 2 3 4 5 1", "spr 60000 2 3 4 5 1", "spr 1 2 3 4 5 100000000"}) {
    SpriteCatalog d;
    EXPECT_FALSE(d.load_text(std::string("ok 1 2 3 4 5 1\n") + bad + "\n", error)) << bad;
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
  }
}

TEST(SpriteManifest, EveryImageOfTheGameHasItsRasterisedFrames) {
  SpriteCatalog c;
  std::string error;
  // Compares the manifest with the image directory on disk, so the art must have been rasterised
  // before this test runs.
  ASSERT_TRUE(c.load_file(assets_dir() + "/sprites/manifest.txt", error)) << error;
  const auto exists = [](const std::string& file) { return std::filesystem::exists(default_image_dir() + "/" + file); };
  for (const SpriteInfo& s : c.all())
    for (int i = 0; i < s.frames; ++i) {
      const std::string framed = s.name + "_" + std::to_string(i) + ".png", plain = s.name + ".png";
      // The renderer takes NAME_0 for a single image and NAME for frame 0 of a strip.
      const bool found = s.frames == 1 ? exists(plain) || exists(framed) : exists(framed) || (i == 0 && exists(plain));
      EXPECT_TRUE(found) << framed << " for " << s.name << ": is its SVG in assets/sprites?";
    }
}

// ---- text measurement, headless

TEST(Fonts, EveryGameFontOpensAndMeasuresLinesAndScales) {
  FontLibrary& fonts = FontLibrary::shared();
  int previous_height = 0;
  for (const char* name : {"Impact12", "Impact20", "Impact24_ABC"}) {
    const int i = FontLibrary::index(name);
    ASSERT_NE(fonts.face(i), nullptr) << name << ": " << fonts.error();
    // Whatever the game calls its fonts, the faces opened come from the DejaVu family.
    EXPECT_NE(fonts.family(i).find("DejaVu"), std::string::npos) << fonts.family(i);
    // The names are listed from small to large, and each line height must exceed the one before.
    EXPECT_GT(fonts.line_height(i), previous_height) << name;
    previous_height = fonts.line_height(i);
  }
  ASSERT_NE(fonts.face(0), nullptr) << fonts.error();
  // Widths are remembered by face and line: the same line in a larger face is wider, each time.
  const int small = FontLibrary::index("Impact12"), large = FontLibrary::index("Impact24_ABC");
  // The second round asks for the same widths again, so it gets remembered values. A table keyed
  // by text alone would return one width for both faces.
  for (int round = 0; round < 2; ++round) {
    EXPECT_LT(fonts.line_width(small, "Wide line"), fonts.line_width(large, "Wide line"));
    EXPECT_LT(fonts.line_width(large, "Wide"), fonts.line_width(large, "Wide line"));
  }

  NullRenderer r;
  const TextSize one = r.measure_text("Wide line", "font0");
  const TextSize narrow = r.measure_text("W", "font0");
  EXPECT_GT(one.width, narrow.width);
  EXPECT_EQ(one.height, fonts.line_height(0));
  const double skip = fonts.line_skip(0);
  struct Case {
    const char* text;
    int lines;
  };
  // A CR LF pair, a lone LF and a lone CR each count as one break. A break at the end opens one
  // more, empty line: "W\rWide line\r\n" has three.
  for (const Case& c : {Case{"Wide line\r\nW", 2}, Case{"W\nWide line", 2}, Case{"W\rWide line\r\n", 3},
                        Case{"Wide line\r\n\r\nW", 3}}) {
    const TextSize s = r.measure_text(c.text, "font0");
    EXPECT_EQ(s.width, one.width) << c.text;  // the widest line
    // The first line counts with its full height and each further line adds one skip, so three
    // lines measure height + 2 × skip.
    EXPECT_EQ(s.height, one.height + (c.lines - 1) * skip) << c.text;
  }
  const TextSize scaled = r.measure_text("Wide line\r\nW", "", 2, -0.5);  // "" is the current font
  // A mirrored scale still gives a positive size: yscale -0.5 halves the height instead of
  // negating it.
  EXPECT_EQ(scaled.width, one.width * 2);
  EXPECT_EQ(scaled.height, (one.height + skip) * 0.5);
  EXPECT_EQ(r.measure_text("", "font0").width, 0);
  EXPECT_EQ(r.measure_text("W", "no such font").width, narrow.width);  // falls back to font0
  EXPECT_GT(r.measure_text("W", "Impact24_ABC").height, one.height);
}

// Widths are kept per face: each face answers with its own, as SDL_ttf measures it, also after
// many distinct texts have filled and emptied the table.
TEST(Fonts, KeptWidthsAreEachFacesOwnAndStayRightAfterManyTexts) {
  FontLibrary& fonts = FontLibrary::shared();
  const int small = FontLibrary::index("Impact12"), large = FontLibrary::index("Impact20");
  ASSERT_NE(fonts.face(small), nullptr) << fonts.error();
  ASSERT_NE(fonts.face(large), nullptr) << fonts.error();
  const auto measured = [&](int face, const std::string& text) {
    int w = 0, h = 0;
    // Asks SDL_ttf directly, past the width table, to get the reference value.
    TTF_SizeUTF8(fonts.face(face), text.c_str(), &w, &h);
    return w;
  };
  const int small_width = fonts.line_width(small, "1234");
  EXPECT_EQ(small_width, measured(small, "1234"));
  EXPECT_EQ(fonts.line_width(large, "1234"), measured(large, "1234"));
  EXPECT_LT(small_width, fonts.line_width(large, "1234"));
  // Makes 10000 distinct texts, W0, W7, W14 up to W69993, to push the table past what it holds.
  // Every 997th is compared, which is eleven checks; the others just fill the table.
  for (int i = 0; i < 10000; ++i) {
    std::string text("W");
    text += std::to_string(i * 7);
    if (i % 997 == 0) EXPECT_EQ(fonts.line_width(small, text), measured(small, text)) << text;
    else fonts.line_width(small, text);
  }
  // Asked again after the flood, so the answer is right whether it was kept or had to be measured
  // anew.
  EXPECT_EQ(fonts.line_width(small, "1234"), small_width);
  EXPECT_EQ(fonts.line_width(small, "W7"), measured(small, "W7"));
}

// ---- pixels of the SDL renderer

struct Rgb {
  int r, g, b;
};
// Expects a 32-bit surface with red in bits 16 to 23, and x,y inside it, as there is no bounds
// check. Rows are stepped by pitch, in bytes, because they may be padded. 0xFFFF0000 gives
// 255,0,0.
Rgb pixel(SDL_Surface* s, int x, int y) {
  const Uint32 v = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x];
  return {static_cast<int>((v >> 16) & 255), static_cast<int>((v >> 8) & 255), static_cast<int>(v & 255)};
}
// Compares channel by channel; the default of 3 absorbs the rounding of blending and scaling.
bool near(Rgb a, Rgb b, int tolerance = 3) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}
std::string str(Rgb c) { return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b); }

// Columns below w / 2 get the left colour: at width 20 these are x 0 to 9. The function returns
// void because ASSERT_EQ needs that.
void save_solid_png(const std::string& path, int w, int h, Uint32 left_argb, Uint32 right_argb) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] = x < w / 2 ? left_argb : right_argb;
  ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0) << IMG_GetError();
  SDL_FreeSurface(s);
}

// These pixel values hide the drawing colours of the same name, so draw calls in this namespace
// write vexo::kWhite and vexo::kBlack in full.
constexpr Rgb kRed{255, 0, 0}, kBlue{0, 0, 255}, kBlack{0, 0, 0}, kWhite{255, 255, 255}, kGreen{0, 255, 0},
    kMagenta{255, 0, 255};

// A label's caption as the game draws it: a light and a dark rim, then the text.
void draw_outlined(Renderer& d, const std::string& text) {
  // Copies are drawn in array order, so the red text at offset 0,0 comes last and lies over both
  // rims.
  const TextCopy copies[] = {{.dx = -1, .dy = -1}, {.dx = 1, .dy = 1, .colour = vexo::kBlack}, {.colour = 255}};
  d.draw_text_copies({.text = text, .font = "font0", .x = 50, .y = 50}, copies, 3);
}

// The image files are written once for the suite, while each test gets a new renderer and
// catalogue. A test calls frame() with its drawing and then reads pixels with at(). The fixture
// owns the surface in shot and frees it on the next frame or in TearDown.
class SdlRendererTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = test::scratch_path("renderer_images");
    std::filesystem::create_directories(dir_);
    // A 20 × 10 image, red left half, blue right half; a two-frame strip; a single image stored
    // as a frame file.
    save_solid_png(dir_ + "/rq_quad.png", 20, 10, 0xFFFF0000, 0xFF0000FF);
    save_solid_png(dir_ + "/rq_strip_0.png", 8, 8, 0xFF00FF00, 0xFF00FF00);
    save_solid_png(dir_ + "/rq_strip_1.png", 8, 8, 0xFFFFFFFF, 0xFFFFFFFF);
    save_solid_png(dir_ + "/rq_framed_0.png", 8, 8, 0xFFFFFFFF, 0xFFFFFFFF);
  }
  static void add_images(SpriteCatalog& c) {
    // Fields are name, number, width, height, x origin, y origin and frames. The origin 10,5 is
    // the centre of rq_quad, so it turns and mirrors in place.
    c.add({"rq_quad", 1, 20, 10, 10, 5, 1});
    c.add({"rq_strip", 2, 8, 8, 0, 0, 2});
    // No file is written under this name, which is what makes the renderer fall back to its box.
    c.add({"rq_missing", 3, 30, 20, 0, 0, 1});
    c.add({"rq_framed", 4, 8, 8, 0, 0, 1});
  }
  void SetUp() override {
    add_images(catalog);
    std::string error;
    // The target is as large as the 100 × 100 room that frame() declares, so room coordinates and
    // pixel coordinates are the same in these tests.
    r = SdlRenderer::open_offscreen(100, 100, dir_, error);
    ASSERT_TRUE(r) << error;
    r->set_catalog(&catalog);
  }
  void TearDown() override {
    if (shot) SDL_FreeSurface(shot);
  }
  // Draws one frame: background, then `draw`; keeps its pixels in `shot`.
  template <class F>
  void frame(F&& draw, const BackgroundLayer* layer = nullptr) {
    FrameInfo info{100, 100, layer};
    r->begin_frame(info);
    draw(*r);
    r->end_frame();
    // The previous picture is released before the pointer is overwritten. A test that wants to
    // keep one must take shot and set it to null first.
    if (shot) SDL_FreeSurface(shot);
    std::string error;
    shot = r->read_pixels(error);
    ASSERT_NE(shot, nullptr) << error;
  }
  Rgb at(int x, int y) const { return pixel(shot, x, y); }
  // Two 100 × 100 renderers of the test images, each with its own catalogue.
  static void open_pair(std::unique_ptr<SdlRenderer>& a, std::unique_ptr<SdlRenderer>& b, SpriteCatalog (&catalogs)[2]) {
    std::string error;
    for (auto* d : {&a, &b}) {
      *d = SdlRenderer::open_offscreen(100, 100, dir_, error);
      ASSERT_TRUE(*d) << error;
      // The comparison d == &b yields 0 or 1 and so picks the catalogue. Separate ones are needed
      // because images made by a renderer are entered in its catalogue.
      add_images(catalogs[d == &b]);
      (*d)->set_catalog(&catalogs[d == &b]);
    }
  }

  static inline std::string dir_;
  // Declared before the renderer that points to it, so it is destroyed after it.
  SpriteCatalog catalog;
  std::unique_ptr<SdlRenderer> r;
  SDL_Surface* shot = nullptr;
};

TEST_F(SdlRendererTest, ImagesAreTintedMirroredScaledAndTurnedAboutTheirOrigin) {
  struct Case {
    const char* what;
    double xscale, yscale, angle;
    int colour;
    double alpha;
    std::vector<std::pair<SDL_Point, Rgb>> expect;
  };
  // Red at alpha 0.5 over the black target: 255 × 0.5 is about 128.
  const Rgb half_red{128, 0, 0};
  // Drawn at 50,50 the plain image covers x 40 to 59 and y 45 to 54, so 50,44 lies just above it.
  // Scaled by 2 and 3 it covers x 30 to 69 and y 35 to 64, which puts y 36 inside and y 33
  // outside. A quarter turn counter-clockwise brings the blue right half to the top.
  const std::vector<Case> cases = {
      {"plain", 1, 1, 0, vexo::kWhite, 1, {{{45, 50}, kRed}, {{55, 50}, kBlue}, {{50, 44}, kBlack}}},
      {"tint red (low byte)", 1, 1, 0, 255, 1, {{{45, 50}, kRed}, {{55, 50}, kBlack}}},
      {"mirrored", -1, 1, 0, vexo::kWhite, 1, {{{45, 50}, kBlue}, {{55, 50}, kRed}}},
      {"scaled", 2, 3, 0, vexo::kWhite, 1, {{{32, 50}, kRed}, {{68, 50}, kBlue}, {{45, 36}, kRed}, {{45, 33}, kBlack}}},
      {"turned 90 counter-clockwise", 1, 1, 90, vexo::kWhite, 1,
       {{{50, 43}, kBlue}, {{50, 57}, kRed}, {{43, 50}, kBlack}}},
      {"half alpha", 1, 1, 0, vexo::kWhite, 0.5, {{{45, 50}, half_red}}},
  };
  for (const Case& c : cases) {
    frame([&](Renderer& d) { d.draw_sprite({.sprite = 1, .x = 50, .y = 50, .xscale = c.xscale, .yscale = c.yscale,
                                            .angle = c.angle, .colour = c.colour, .alpha = c.alpha}); });
    for (const auto& [p, want] : c.expect)
      EXPECT_TRUE(near(at(p.x, p.y), want)) << c.what << " at " << p.x << "," << p.y << ": " << str(at(p.x, p.y));
  }
}

TEST_F(SdlRendererTest, APngsBytesBecomeAnImageOfItsSize) {
  std::string png;
  ASSERT_TRUE(read_file(dir_ + "/rq_quad.png", png));
  const int n = r->create_png_image(png);
  // Made images are numbered from kFirstMadeImage up, apart from the numbers the manifest uses.
  ASSERT_GE(n, kFirstMadeImage);
  const SpriteInfo* info = catalog.get(n);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->width, 20);
  EXPECT_EQ(info->height, 10);
  frame([&](Renderer& d) { d.draw_sprite({.sprite = n, .x = 40, .y = 40}); });  // its top-left corner there
  EXPECT_TRUE(near(at(45, 45), kRed)) << str(at(45, 45));
  EXPECT_TRUE(near(at(55, 45), kBlue)) << str(at(55, 45));
  r->free_image(n);
  EXPECT_EQ(catalog.get(n), nullptr);
  // No bytes, bytes of another format, and a PNG cut off inside its header are each refused with
  // -1.
  for (const std::string& bad : {std::string(), std::string("<svg/>"), png.substr(0, 20)}) EXPECT_EQ(r->create_png_image(bad), -1);
}

TEST_F(SdlRendererTest, FramesWrapAndMissingArtShowsAMagentaBox) {
  frame([](Renderer& d) {
    d.draw_sprite({.sprite = 2, .x = 0, .y = 0});
    d.draw_sprite({.sprite = 2, .frame = 3, .x = 10, .y = 0});   // wraps to frame 1
    d.draw_sprite({.sprite = 2, .frame = -1, .x = 20, .y = 0});  // so does -1
    d.draw_sprite({.sprite = 4, .x = 30, .y = 0});   // one image stored as NAME_0.png
    // The box takes its size from the catalogue: 30 × 20 at 10,40 spans x 10 to 40 and y 40 to 60.
    d.draw_sprite({.sprite = 3, .x = 10, .y = 40});
    d.draw_sprite({.sprite = 99, .x = 10, .y = 80});  // not in the catalogue: nothing
  });
  EXPECT_TRUE(near(at(4, 4), kGreen));
  EXPECT_TRUE(near(at(14, 4), kWhite));
  EXPECT_TRUE(near(at(24, 4), kWhite));
  EXPECT_TRUE(near(at(34, 4), kWhite));
  EXPECT_TRUE(near(at(10, 50), kMagenta)) << str(at(10, 50));  // left edge of the 30 × 20 box
  // The right edge may fall on column 39 or 40, depending on how the line is rasterised, so either
  // will do.
  EXPECT_TRUE(near(at(40, 50), kMagenta) || near(at(39, 50), kMagenta));  // right edge
  EXPECT_TRUE(near(at(25, 50), kBlack));                        // an outline only
  EXPECT_TRUE(near(at(12, 82), kBlack));
}

TEST_F(SdlRendererTest, ShapesAndOddInputsDrawWithoutFault) {
  frame([](Renderer& d) {
    // Both corners belong to the rectangle: 10 to 19 is ten pixels wide.
    d.draw_rectangle({.x1 = 10, .y1 = 10, .x2 = 19, .y2 = 19, .colour = 255});
    d.draw_rectangle({.x1 = 30, .y1 = 10, .x2 = 39, .y2 = 19, .colour = 65280, .outline = true});
    d.draw_line({.x1 = 0, .y1 = 60, .x2 = 99, .y2 = 60});
    d.draw_circle({.x = 70, .y = 80, .radius = 10, .colour = 16711680, .outline = true});
    // 1e300 × 10 overflows a double and gives infinity.
    const double nan = std::nan(""), inf = 1e300 * 10;
    d.draw_sprite({.sprite = 1, .frame = nan, .x = nan, .y = 50});
    d.draw_sprite({.sprite = 1, .frame = 1e20, .x = 50, .y = 50, .xscale = inf, .yscale = 1e6, .angle = nan,
                   .alpha = nan});
    d.draw_sprite({.sprite = 3, .x = 50, .y = 50, .xscale = 1e9});
    d.draw_line({.x1 = -inf, .y1 = 0, .x2 = inf, .y2 = nan, .colour = 0});
    // Taken literally, this black rectangle and the circle after it would cover the whole room.
    // The checks below still expect the earlier shapes, so coordinates this extreme must leave the
    // picture as it was.
    d.draw_rectangle({.x1 = -1e30, .y1 = -1e30, .x2 = 1e30, .y2 = 1e30, .colour = 0});
    d.draw_circle({.x = 0, .y = 0, .radius = 1e300, .colour = 0});
    d.draw_text({.text = "text", .font = "font0", .x = nan, .y = inf, .colour = 0, .xscale = nan, .yscale = 0,
                 .angle = inf});
  });
  EXPECT_TRUE(near(at(15, 15), kRed));
  EXPECT_TRUE(near(at(19, 19), kRed));  // both corners are inside
  EXPECT_TRUE(near(at(30, 15), kGreen));
  EXPECT_TRUE(near(at(35, 15), kBlack));
  EXPECT_TRUE(near(at(50, 60), kWhite));
  // The topmost point of the circle, 80 - 10 = 70. The outline is thin and may not fill the pixel,
  // hence the wide tolerance.
  EXPECT_TRUE(near(at(70, 70), kBlue, 60)) << str(at(70, 70));
  EXPECT_TRUE(near(at(70, 80), kBlack));
}

TEST_F(SdlRendererTest, BackgroundLayerTilesStretchesAndTints) {
  BackgroundLayer layer;
  layer.sprite = 1;
  layer.colour = 65280;
  frame([](Renderer&) {}, &layer);  // drawn once at the offset, clear colour around it
  EXPECT_TRUE(near(at(5, 5), kRed));
  EXPECT_TRUE(near(at(15, 5), kBlue));
  EXPECT_TRUE(near(at(25, 5), kGreen));
  EXPECT_TRUE(near(at(5, 15), kGreen));

  layer.htiled = layer.vtiled = true;
  layer.x = 5;
  frame([](Renderer&) {}, &layer);
  // With the offset at 5, the tile before it spans x -15 to 4 and its blue half x -5 to 4, so
  // column 0 is blue.
  EXPECT_TRUE(near(at(0, 95), kBlue));  // the tile left of the offset shows its right half
  EXPECT_TRUE(near(at(5, 95), kRed));
  // 90 - 5 = 85, and 85 modulo the tile width of 20 is 5, which is in the red half.
  EXPECT_TRUE(near(at(90, 3), kRed));

  layer.xscale = layer.yscale = 2;
  layer.htiled = false;
  layer.x = 0;
  frame([](Renderer&) {}, &layer);
  // Doubled, the tile is 40 wide and repeats downwards but no longer sideways: x 30 is in its blue
  // half, and x 45 is past it and shows the clear colour.
  EXPECT_TRUE(near(at(30, 95), kBlue));
  EXPECT_TRUE(near(at(45, 95), kGreen));

  layer.stretch = true;
  layer.tint = 255;
  frame([](Renderer&) {}, &layer);
  // Stretched over the whole room, the image puts red in columns 0 to 49 and blue in the rest,
  // whatever the scale and tiling set before.
  EXPECT_TRUE(near(at(25, 50), kRed));
  EXPECT_TRUE(near(at(75, 50), kBlack));  // blue under a red tint

  layer.visible = false;
  frame([](Renderer&) {}, &layer);
  // Hiding the layer drops its image but not its colour, which still clears the room.
  EXPECT_TRUE(near(at(25, 50), kGreen));
}

TEST_F(SdlRendererTest, MultiplyBlendMultipliesTheDestination) {
  BackgroundLayer grey;
  grey.colour = 0x808080;
  frame(
      [](Renderer& d) {
        d.set_blend_mode(BlendMode::multiply);
        d.draw_sprite({.sprite = 1, .x = 50, .y = 50});
        d.draw_rectangle({.x1 = 0, .y1 = 0, .x2 = 9, .y2 = 9});  // white keeps the destination
        d.set_blend_mode(BlendMode::normal);
        d.draw_sprite({.sprite = 1, .x = 50, .y = 80});
      },
      &grey);
  // Each channel is source × destination / 255: red over grey gives 255 × 128 / 255 = 128 in red
  // and 0 in the others.
  EXPECT_TRUE(near(at(45, 50), {128, 0, 0})) << str(at(45, 50));
  EXPECT_TRUE(near(at(55, 50), {0, 0, 128})) << str(at(55, 50));
  EXPECT_TRUE(near(at(5, 5), {128, 128, 128})) << str(at(5, 5));
  // Drawn after the return to normal blending, so the grey beneath no longer darkens it.
  EXPECT_TRUE(near(at(45, 80), kRed));
  EXPECT_EQ(r->blend_mode(), BlendMode::normal);
}

// Bounding box of the pixels that differ from black.
SDL_Rect lit_box(SDL_Surface* s) {
  // The bounds start inside out, so the first lit pixel sets all four. If none is found x1 stays
  // -1 and the box is empty. Both ends are inclusive: columns 3 to 5 make a width of 3. The
  // threshold of 40 passes over faint edge pixels.
  int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x)
      if (!near(pixel(s, x, y), kBlack, 40)) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
  if (x1 < 0) return {0, 0, 0, 0};
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

TEST_F(SdlRendererTest, TextLandsWhereItsAlignmentAndTurnSay) {
  const TextSize size = r->measure_text("Ab", "font0");
  struct Case {
    HAlign h;
    VAlign v;
    double angle, xscale;
    bool left_of_anchor, above_anchor;
  };
  // Turning left-top text by 180 degrees moves it left of and above the anchor, as right-bottom
  // alignment does. Mirroring by xscale -1 moves it left but leaves it below.
  for (const Case& c : {Case{HAlign::left, VAlign::top, 0, 1, false, false},
                        Case{HAlign::right, VAlign::bottom, 0, 1, true, true},
                        Case{HAlign::left, VAlign::top, 180, 1, true, true},
                        Case{HAlign::left, VAlign::top, 0, -1, true, false}}) {
    frame([&](Renderer& d) { d.draw_text({.text = "Ab", .font = "font0", .x = 50, .y = 50, .colour = 255,
                                          .xscale = c.xscale, .angle = c.angle, .halign = c.h, .valign = c.v}); });
    const SDL_Rect box = lit_box(shot);
    // An empty box would lie at 0,0 and pass as left of and above the anchor, so something must
    // have been drawn first.
    ASSERT_GT(box.w, 0);
    EXPECT_LE(box.w, size.width + 2);
    // The anchor is at 50; comparing with 51 allows one pixel of overhang from smoothing.
    EXPECT_EQ(box.x + box.w <= 51, c.left_of_anchor) << box.x << "+" << box.w;
    EXPECT_EQ(box.y + box.h <= 51, c.above_anchor) << box.y << "+" << box.h;
    EXPECT_TRUE(near(at(box.x + box.w / 2, box.y + box.h / 2), kBlack, 40) ||
                at(box.x + box.w / 2, box.y + box.h / 2).g == 0);  // drawn in red only
  }
  // Two lines: twice as tall, less than twice the line skip apart.
  frame([&](Renderer& d) { d.draw_text({.text = "Ab\r\nAb", .font = "font0", .x = 10, .y = 10}); });
  EXPECT_GT(lit_box(shot).h, size.height);
  // Much enlarged text comes from a bigger face: about the measured size times the scale.
  frame([&](Renderer& d) { d.draw_text({.text = "Ab", .font = "font0", .x = 2, .y = 2, .xscale = 3, .yscale = 3}); });
  const SDL_Rect big = lit_box(shot);
  // The lit pixels are somewhat narrower than the measured width, which includes the space around
  // the glyphs. The lower bound is therefore looser than three times the size.
  EXPECT_GT(big.w, 2.5 * size.width - 6);
  EXPECT_LE(big.w, 3 * size.width + 6);
}

TEST_F(SdlRendererTest, TextTexturesAreCachedAndTheLeastRecentlyDrawnGoFirst) {
  const auto draw = [&](const char* text, int colour = vexo::kWhite) {
    frame([&](Renderer& d) { d.draw_text({.text = text, .font = "font0", .x = 0, .y = 0, .colour = colour}); });
  };
  draw("A");
  draw("A", 255);  // colour is applied when drawing, not baked in
  draw("A");
  // Three draws of one text in two colours cost a single rendering.
  EXPECT_EQ(r->text_renders(), 1u);
  // The second limit is set so high that the count of two texts alone decides what is dropped.
  r->set_text_cache_limits(2, 1u << 30);
  draw("B");
  draw("A");
  // Drawing A after B made B the older one, so the cache now holds A and C. Renderings so far are
  // A, B and C: three.
  draw("C");  // evicts B, the least recently drawn
  EXPECT_EQ(r->cached_texts(), 2u);
  EXPECT_EQ(r->text_renders(), 3u);
  draw("A");
  EXPECT_EQ(r->text_renders(), 3u);
  // B was dropped, so it has to be rendered again, which makes four.
  draw("B");
  EXPECT_EQ(r->text_renders(), 4u);
  // A text too large for any texture is not drawn, and nothing breaks.
  std::string huge(200000, 'W');
  draw(huge.c_str());
  EXPECT_EQ(r->text_renders(), 4u);
}

TEST_F(SdlRendererTest, ACaptionWithItsRimIsOneImageWithTheSamePixels) {
  const TextCopy rim[] = {{.dx = -1, .dy = -1, .colour = vexo::kWhite},
                          {.dx = 1, .dy = 1, .colour = vexo::kBlack, .alpha = 0.8},
                          {.colour = 255}};
  const TextDraw caption{.text = "Rim\r\nAb", .font = "font0", .x = 50, .y = 50, .halign = HAlign::center,
                         .valign = VAlign::middle};
  BackgroundLayer grey;
  // On grey both the white and the black rim stand out, and the black copy's alpha of 0.8 has
  // something to blend with. On black the dark rim would be invisible.
  grey.colour = 0x808080;
  // Drawn copy by copy, then from one image made of them: the same pixels.
  frame([&](Renderer& x) { x.Renderer::draw_text_copies(caption, rim, 3); }, &grey);
  // Takes the surface over from the fixture; without the null below, the next frame() would free
  // it. It is released at the end of the test.
  SDL_Surface* apart = shot;
  shot = nullptr;
  const std::size_t renders = r->text_renders();
  frame([&](Renderer& x) { x.draw_text_copies(caption, rim, 3); }, &grey);
  frame([&](Renderer& x) { x.draw_text_copies(caption, rim, 3); }, &grey);
  // The image with its three copies counts as one rendering, and the second frame adds none.
  EXPECT_EQ(r->text_renders(), renders + 1);  // once, then from the cache
  int lit = 0, differ = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      // Counts pixels that differ from the background, so two blank pictures cannot pass as equal.
      lit += !near(at(x, y), Rgb{128, 128, 128}, 2);
      differ += !near(pixel(apart, x, y), at(x, y), 2);
    }
  EXPECT_GT(lit, 100);
  EXPECT_EQ(differ, 0);
  SDL_FreeSurface(apart);
}

TEST_F(SdlRendererTest, EveryLabelOfALevelStaysCachedAndAnUndrawableTextIsTriedOnce) {
  std::vector<std::string> labels;
  for (int i = 0; i < 3000; ++i) labels.push_back(std::to_string(i));
  const std::string huge(200000, 'W');
  const auto draw_all = [&] {
    frame([&](Renderer& d) {
      for (const std::string& t : labels) draw_outlined(d, t);
      d.draw_text({.text = huge, .font = "font0"});
    });
  };
  draw_all();
  const std::size_t renders = r->text_renders(), cached = r->cached_texts();
  // Each label counts once although it is drawn as three copies, and the text too large for a
  // texture adds nothing to the count.
  EXPECT_EQ(renders, labels.size());
  draw_all();
  // A second identical frame must find each of the 3000 labels in the cache. With too small a
  // limit, early labels would have been dropped by the later ones and rendered again.
  EXPECT_EQ(r->text_renders(), renders);
  EXPECT_EQ(r->cached_texts(), cached);
}

TEST_F(SdlRendererTest, TextImagesRemoveTheirBackgroundAndSmoothTheEdges) {
  TextImageDesc desc;
  desc.text = "Vexo";
  desc.colour = vexo::kWhite;
  // 32768 is 0x008000, a half-bright green. The text is white, so any green excess found below
  // comes from this background.
  desc.background = 32768;
  desc.background_alpha = 1;
  desc.remove_background = true;
  // Renders the description with or without smoothing and counts two things: pixels that are
  // partly transparent, and visible pixels whose green exceeds red by more than 8. The surface
  // belongs to the caller and is freed here.
  const auto scan = [&](bool smooth, int& partial, int& greenish) {
    desc.smooth = smooth;
    SDL_Surface* s = render_text_image(desc);
    ASSERT_NE(s, nullptr);
    partial = greenish = 0;
    // The first pixel of the bottom row lies outside the letters, so its alpha must be 0 once the
    // background is removed.
    const Uint32 corner = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + (s->h - 1) * s->pitch)[0];
    EXPECT_EQ(corner >> 24, 0u);
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x) {
        const Uint32 v = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x];
        const int a = v >> 24;
        const Rgb c = pixel(s, x, y);
        if (a > 0 && a < 255) ++partial;
        if (a > 0 && c.g > c.r + 8) ++greenish;
      }
    SDL_FreeSurface(s);
  };
  int partial = 0, hard_fringe = 0, smooth_fringe = 0;
  scan(false, partial, hard_fringe);
  // Without smoothing a pixel is either kept whole or removed, so no alpha lies between 0 and 255.
  EXPECT_EQ(partial, 0);
  EXPECT_GT(hard_fringe, 10);  // hard edges keep their green fringe
  scan(true, partial, smooth_fringe);
  EXPECT_GT(partial, 10);
  EXPECT_LT(smooth_fringe, hard_fringe / 4);  // smoothing turns the outer fringe into transparency

  // Drawn as an image: the catalogue knows it, the window draws it, freeing forgets it.
  desc.centre_origin = true;
  const int n = r->create_text_image(desc);
  ASSERT_GE(n, kFirstMadeImage);
  frame([&](Renderer& d) { d.draw_sprite({.sprite = n, .x = 50, .y = 50, .colour = 255}); });
  const SDL_Rect box = lit_box(shot);
  // The origin is the centre of the image while the box encloses just the lit letters, so the two
  // centres may differ by a few pixels.
  EXPECT_NEAR(box.x + box.w / 2.0, 50, 3);
  EXPECT_NEAR(box.y + box.h / 2.0, 50, 4);
  r->free_image(n);
  EXPECT_EQ(catalog.get(n), nullptr);
  frame([&](Renderer& d) { d.draw_sprite({.sprite = n, .x = 50, .y = 50, .colour = 255}); });
  // The number of a freed image is unknown to the catalogue, and drawing it leaves the room black.
  EXPECT_EQ(lit_box(shot).w, 0);
}

TEST_F(SdlRendererTest, EffectsPlayOutAboveOrBelowTheEntities) {
  EXPECT_EQ(r->particles().count(), 0u);
  std::size_t counts[3];
  for (int size = 0; size < 3; ++size) {
    r->effect({.kind = EffectKind::explosion, .size = double(size), .x = 50, .y = 50, .colour = 255});
    // Counted before a frame runs, while the particles the effect has just made are still there.
    counts[size] = r->particles().count();
    frame([](Renderer&) {});
    // Effects advance with the frames drawn, so 120 more empty frames give the longest of them
    // time to end.
    for (int i = 0; i < 120; ++i) frame([](Renderer&) {});
    EXPECT_EQ(r->particles().count(), 0u) << "an effect ends by itself";
  }
  EXPECT_LT(counts[0], counts[1]);
  EXPECT_LT(counts[1], counts[2]);
  // A 20 × 10 image over the effect's centre hides an effect below it, not one above it.
  const auto centre_after = [&](EffectKind kind, bool above) {
    r->effect({.kind = kind, .size = effect_size::large, .x = 50, .y = 50, .colour = 65280, .above = above});
    frame([](Renderer& d) { d.draw_sprite({.sprite = 1, .x = 50, .y = 50, .colour = 255}); });
    // Read before the frames that follow, which replace the picture. The point 48,50 is in the
    // image's left half, which stays red under the red tint.
    const Rgb c = at(48, 50);
    // Lets the effect run out, so the next call starts without leftover particles.
    for (int i = 0; i < 120; ++i) frame([](Renderer&) {});
    return c;
  };
  EXPECT_TRUE(near(centre_after(EffectKind::explosion, false), kRed));
  EXPECT_FALSE(near(centre_after(EffectKind::explosion, true), kRed, 20));
  EXPECT_FALSE(near(centre_after(EffectKind::spark, true), kRed, 20));
}

// ---- the frame cache: what stayed the same comes from one texture, pixel for pixel

bool same_pixels(SDL_Surface* a, SDL_Surface* b) {
  // Differs in size means not equal. The mask drops the top byte, so alpha is ignored and the
  // three colour channels must match exactly.
  if (a->w != b->w || a->h != b->h) return false;
  for (int y = 0; y < a->h; ++y)
    for (int x = 0; x < a->w; ++x)
      if ((reinterpret_cast<Uint32*>(static_cast<Uint8*>(a->pixels) + y * a->pitch)[x] & 0xFFFFFF) !=
          (reinterpret_cast<Uint32*>(static_cast<Uint8*>(b->pixels) + y * b->pitch)[x] & 0xFFFFFF))
        return false;
  return true;
}

// Every frame of a scene drawn by the fixture's renderer and by one with its cache off, compared
// whole: frame f is the background layer as layer(f) leaves it, then draw(renderer, f).
struct CachedScene {
  const char* what;
  std::function<void(SdlRenderer&, int f)> draw;
  // By default the layer stays as the previous frame left it; changes made in one frame carry over
  // to the next.
  std::function<void(int f, BackgroundLayer&)> layer = [](int, BackgroundLayer&) {};
  int width = 100, height = 100;  // the room's size from frame 30 on
};

TEST_F(SdlRendererTest, FrameCacheDrawsEveryFrameAsIfDrawnWhole) {
  // Keyed by renderer because each makes its own image, under a number from its own catalogue.
  std::map<SdlRenderer*, int> made;  // each renderer's made image
  // Still sprites of every kind on a tiled background, over and under what moves.
  const auto still = [](SdlRenderer& d, double x0) {
    // The six sprites differ in place, scale, angle, tint and alpha. The last one, i = 5, is at x0
    // + 70,65 with xscale 2.5, angle 75 and alpha 0.9.
    for (int i = 0; i < 6; ++i)
      d.draw_sprite({.sprite = 1, .x = x0 + 14.0 * i, .y = 20.0 + 9 * i, .xscale = 1 + 0.3 * i, .angle = 15.0 * i,
                     .colour = 0x30A0F0 + i, .alpha = 0.4 + 0.1 * i});
    d.draw_text({.text = "Vexo", .font = "font0", .x = 60, .y = 85});
    d.draw_circle({.x = 80, .y = 70, .radius = 9, .colour = 65280, .alpha = 0.7});
    d.draw_rectangle({.x1 = 5, .y1 = 60, .x2 = 30, .y2 = 75, .colour = 255, .outline = true});
  };
  const std::vector<CachedScene> scenes = {
      {"a still scene",
       [&](SdlRenderer& d, int) {
         still(d, 10);
         d.draw_sprite({.sprite = 2, .frame = 1, .x = 40, .y = 40});
       }},
      {"one sprite moving under still ones and another over them",
       [&](SdlRenderer& d, int f) {
         // Moves a whole pixel across and 0.37 down each frame, so positions between pixels are
         // compared as well.
         d.draw_sprite({.sprite = 1, .x = 10.0 + f, .y = 30.0 + 0.37 * f, .colour = 0xFF00FF});
         still(d, 10);
         d.draw_line({.x1 = 0, .y1 = 100.0 - f, .x2 = 99, .y2 = 50});
       }},
      {"a sprite that rests a while, then moves, then rests, then changes colour, alpha and scale",
       [&](SdlRenderer& d, int f) {
         // Moves from 0 to 9, rests at 10 from frame 10 to 29, moves 10, 12, 14, 16, 18, then
         // rests at 20 from frame 35. Colour changes at frame 40, alpha at 45 and scale at 50,
         // each while the position is still.
         const double x = f < 10 ? f : f < 30 ? 10 : f < 35 ? 10 + 2.0 * (f - 30) : 20;
         still(d, 5);
         d.draw_sprite({.sprite = 1, .x = 30 + x, .y = 50, .xscale = f < 50 ? 1.0 : 1.5,
                        .colour = f < 40 ? vexo::kWhite : 255, .alpha = f < 45 ? 1.0 : 0.5});
         still(d, 30);
       }},
      {"sprites that go and come, below and between still ones",
       [&](SdlRenderer& d, int f) {
         // Appearing at frame 30 beneath the others, it shifts each later draw one place down the
         // frame's list. The sprite between the still groups is gone from frame 20 to 40.
         if (f >= 30) d.draw_sprite({.sprite = 1, .x = 50, .y = 50, .xscale = 4, .yscale = 4, .colour = 65280});
         still(d, 10);
         if (f < 20 || f > 40) d.draw_sprite({.sprite = 2, .x = 45, .y = 45});
         still(d, 20);
       }},
      {"multiplying over still and moving sprites",
       [&](SdlRenderer& d, int f) {
         still(d, 10);
         // A multiplied draw depends on the pixels already beneath it, so its result cannot be
         // reused apart from what it covers.
         d.set_blend_mode(BlendMode::multiply);
         d.draw_sprite({.sprite = 1, .x = 50, .y = 50, .xscale = 3, .yscale = 3});
         d.draw_rectangle({.x1 = 0, .y1 = 0, .x2 = 40, .y2 = 40, .colour = 0x8080FF, .alpha = 0.5});
         if (f % 20 < 10) d.draw_sprite({.sprite = 1, .x = 20.0 + f, .y = 20});
         // Put back before the last group, which is to be drawn normally, and before the next
         // frame begins.
         d.set_blend_mode(BlendMode::normal);
         still(d, 30);
       }},
      {"sprites far outside the room, and one crossing its edge",
       [&](SdlRenderer& d, int f) {
         d.draw_sprite({.sprite = 1, .x = -500, .y = 50});
         d.draw_sprite({.sprite = 1, .x = 50, .y = 5000, .angle = 45});
         // Goes from x -12, wholly outside because the image reaches 10 to each side of its
         // origin, to 17.5 in the last frame, wholly inside.
         d.draw_sprite({.sprite = 1, .x = -12.0 + 0.5 * f, .y = 50});
         still(d, 10);
         d.draw_line({.x1 = -300, .y1 = -5, .x2 = 500, .y2 = -5});
       }},
      {"a background that scrolls, then rests, then changes its tint", [&](SdlRenderer& d, int) { still(d, 10); },
       [](int f, BackgroundLayer& layer) {
         // Scrolls for 20 frames and then rests at 20. The tint set at frame 40 remains in the
         // layer from then on.
         layer.x = f < 20 ? f : 20;
         if (f >= 40) layer.tint = 0x80FF80;
       }},
      {"an effect over a still scene",
       [&](SdlRenderer& d, int f) {
         // Explosions start at frames 5, 30 and 55 and sparks at 15 and 40. The comparison needs
         // both renderers to produce the same particles from the same calls.
         if (f % 25 == 5) d.effect({.kind = EffectKind::explosion, .size = 1, .x = 50, .y = 50, .colour = 255});
         still(d, 10);
         if (f % 25 == 15) d.effect({.kind = EffectKind::spark, .x = 30, .y = 30, .colour = 65280, .above = false});
       }},
      {"a made image drawn, freed, and another of its size made and drawn in its place",
       [&](SdlRenderer& d, int f) {
         int& image = made[&d];
         if (f == 0 || f == 30) {
           TextImageDesc desc;
           desc.text = "Vexo";
           desc.colour = f == 0 ? vexo::kWhite : 255;  // the new texture may come at the old one's address
           image = d.create_text_image(desc);
         }
         still(d, 10);
         d.draw_sprite({.sprite = image, .x = 20, .y = 20});
         // Freed after its draw but before end_frame, so frame 29 must still be drawn the same by
         // both renderers.
         if (f == 29) d.free_image(image);
       }},
      {"a room of another size, drawing the same",
       [&](SdlRenderer& d, int) {
         d.draw_sprite({.sprite = 1, .x = 30, .y = 20, .angle = 10});
         d.draw_text({.text = "Vexo", .font = "font0", .x = 5, .y = 25});
       },
       [](int, BackgroundLayer& layer) { layer.htiled = layer.vtiled = false; }, 80, 50},
  };
  for (const CachedScene& scene : scenes) {
    std::string error;
    SpriteCatalog catalogs[2];
    std::unique_ptr<SdlRenderer> cached, plain;
    // The assertions inside open_pair leave just that helper, so this wrapper is needed to stop
    // the test as well. The catalogues are declared before the renderers and so outlive them.
    ASSERT_NO_FATAL_FAILURE(open_pair(cached, plain, catalogs));
    plain->set_frame_cache(false);
    // Still frames are left undrawn; reading them draws them, from the cache's texture too.
    cached->set_skip_unchanged(true);
    BackgroundLayer layer;
    layer.sprite = 2;
    layer.htiled = layer.vtiled = true;
    layer.colour = 0x203040;
    for (int f = 0; f < 60; ++f) {
      scene.layer(f, layer);
      // The room takes the scene's own size from frame 30 on; for scenes that set none it stays
      // 100 × 100.
      const FrameInfo info{f < 30 ? 100 : scene.width, f < 30 ? 100 : scene.height, &layer};
      SDL_Surface* shots[2] = {};
      for (SdlRenderer* d : {cached.get(), plain.get()}) {
        d->begin_frame(info);
        scene.draw(*d, f);
        d->end_frame();
        // Index 0 is the renderer with the cache and 1 the plain one.
        SDL_Surface*& shot = shots[d == plain.get()];
        shot = d->read_pixels(error);
        ASSERT_NE(shot, nullptr) << error;
      }
      EXPECT_TRUE(same_pixels(shots[0], shots[1])) << scene.what << ", frame " << f;
      SDL_FreeSurface(shots[0]);
      SDL_FreeSurface(shots[1]);
    }
    // Equal pixels would prove nothing if the cache had never been used, so a minimum of hits is
    // required.
    EXPECT_GT(cached->frame_cache().hits(), 10u) << scene.what;
    EXPECT_EQ(plain->frame_cache().hits(), 0u);
  }
}

// A frame that draws what the last drawn one drew is left undrawn; anything else that shows is
// drawn at once. Each case draws a scene twice (the second time skipped), then once more with its
// change, and compares those last pixels with a renderer that draws every frame.
struct IdleCase {
  const char* what;
  bool drawn;  // the changed frame
  // Runs ahead of begin_frame of the third frame, so it can alter the room size or the layer, or
  // issue a draw between frames.
  std::function<void(SdlRenderer&, FrameInfo&, BackgroundLayer&)> before;  // may be empty
  std::function<void(SdlRenderer&, bool changed)> draw;                     // may be empty
};

TEST_F(SdlRendererTest, UnchangedFramesAreLeftUndrawnAndChangesDrawAtOnce) {
  const auto pointer = [](SdlRenderer& d, double x) { d.draw_sprite({.sprite = 2, .x = x, .y = 40}); };
  const std::vector<IdleCase> cases = {
      {"the same draws again", false, nullptr, nullptr},
      {"the game's pointer a tenth of a pixel on", true, nullptr,
       [&](SdlRenderer& d, bool changed) { pointer(d, changed ? 40.1 : 40); }},
      {"one draw more", true, nullptr,
       [](SdlRenderer& d, bool changed) {
         if (changed) d.draw_line({.x1 = 0, .y1 = 0, .x2 = 99, .y2 = 99});
       }},
      {"a draw's alpha", true, nullptr,
       [](SdlRenderer& d, bool changed) { d.draw_circle({.x = 70, .y = 70, .radius = 9, .alpha = changed ? 0.5 : 1}); }},
      {"a circle one vertex off", true, nullptr,
       [](SdlRenderer& d, bool changed) { d.draw_circle({.x = 70, .y = changed ? 70.01 : 70, .radius = 9}); }},
      {"the background's colour", true,
       [](SdlRenderer&, FrameInfo&, BackgroundLayer& layer) { layer.colour = 0x102030; }, nullptr},
      {"the room's size", true, [](SdlRenderer&, FrameInfo& info, BackgroundLayer&) { info.width = 80; }, nullptr},
      {"a draw issued between frames", true,
       [](SdlRenderer& d, FrameInfo&, BackgroundLayer&) {
         d.draw_rectangle({.x1 = 0, .y1 = 0, .x2 = 50, .y2 = 50, .colour = 255});
       },
       nullptr},
      {"an effect", true, nullptr,
       [](SdlRenderer& d, bool changed) {
         if (changed) d.effect({.kind = EffectKind::spark, .x = 30, .y = 30, .colour = 65280});
       }},
  };
  for (const IdleCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    SpriteCatalog catalogs[2];
    std::unique_ptr<SdlRenderer> idle, plain;
    ASSERT_NO_FATAL_FAILURE(open_pair(idle, plain, catalogs));
    // The idle renderer may leave frames out and the plain one may not; the plain one's last
    // picture is the reference.
    idle->set_skip_unchanged(true);
    plain->set_skip_unchanged(false);
    SDL_Surface* shots[2] = {};
    for (SdlRenderer* d : {idle.get(), plain.get()}) {
      // Made anew for each renderer, so a change by the case's before function does not reach the
      // second renderer's first frame.
      BackgroundLayer layer;
      layer.colour = 0x405060;
      for (int f = 0; f < 3; ++f) {
        FrameInfo info{100, 100, &layer};
        if (f == 2 && c.before) c.before(*d, info, layer);
        d->begin_frame(info);
        d->draw_sprite({.sprite = 1, .x = 20, .y = 20, .angle = 30});
        if (c.draw) c.draw(*d, f == 2);
        d->end_frame();
        if (d == idle.get() && f < 2) {
          // Frame 0 has nothing to repeat and is drawn, count 0; frame 1 repeats it and is
          // skipped, count 1.
          EXPECT_EQ(d->frames_skipped(), static_cast<unsigned>(f)) << "frame " << f;
        }
      }
      // If the last frame was skipped, reading has to produce its pixels all the same.
      shots[d == plain.get()] = d->read_pixels(error);
      ASSERT_NE(shots[d == plain.get()], nullptr) << error;
    }
    // Frame 1 is skipped in each case; the third frame adds a second skip when nothing changed.
    // Skipped frames still count as ended.
    EXPECT_EQ(idle->frames_skipped(), c.drawn ? 1u : 2u);
    EXPECT_EQ(idle->frames_ended(), 3u);
    EXPECT_EQ(plain->frames_skipped(), 0u);
    EXPECT_TRUE(same_pixels(shots[0], shots[1]));
    SDL_FreeSurface(shots[0]);
    SDL_FreeSurface(shots[1]);
  }
}

// ---- a real window, under SDL's off-screen video driver

// One frame of a 200 × 100 room in a window of the given size (0: the room's), saved as PNG and
// loaded back.
SDL_Surface* window_shot(int window_w, int window_h, double probe_x, double probe_y, RoomPoint& probed) {
  std::string error;
  auto r = SdlRenderer::open_window("test", 200, 100, test::scratch_path(""), error);
  EXPECT_TRUE(r) << error;
  // The function returns a value, which rules out ASSERT macros, so a failed expectation is
  // followed by a plain return. The caller must handle null and owns the surface otherwise.
  if (!r) return nullptr;
  SpriteCatalog catalog;
  r->set_catalog(&catalog);
  if (window_w > 0) {
    SDL_SetWindowSize(r->window(), window_w, window_h);
    SDL_PumpEvents();  // the renderer hears of the new size through its events
  }
  BackgroundLayer layer;
  layer.colour = 0x404040;
  FrameInfo info{200, 100, &layer};
  r->begin_frame(info);
  r->draw_rectangle({.x1 = 0, .y1 = 0, .x2 = 99, .y2 = 99, .colour = 255});
  r->draw_text({.text = "Vexo", .font = "Impact20", .x = 120, .y = 40});
  r->end_frame();
  const std::string path = test::scratch_path("window_shot.png");
  // Saved before present(), because SDL leaves the contents of the back buffer undefined after
  // presenting.
  EXPECT_TRUE(r->save_png(path, error)) << error;
  r->present();
  // Converted while the window has its final size, since the scale and the bars depend on it.
  r->window_to_room(probe_x, probe_y, probed.x, probed.y);
  SDL_Surface* png = IMG_Load(path.c_str());
  EXPECT_NE(png, nullptr) << IMG_GetError();
  if (!png) return nullptr;
  // A loaded PNG may come in another pixel layout, and pixel() reads 32-bit values with red in
  // bits 16 to 23.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(png);
  return s;
}

// A window shows a frame that repeats the last one by leaving it on screen; one uncovered must
// be drawn again, and a picture of a frame left undrawn is the frame.
TEST(SdlWindow, AnUnchangedFrameIsNotShownUnlessTheWindowLostIt) {
  // Must be set before the window is opened: SDL reads the variable when it starts its video part.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  std::string error;
  auto r = SdlRenderer::open_window("test", 200, 100, test::scratch_path(""), error);
  ASSERT_TRUE(r) << error;
  SpriteCatalog catalog;
  r->set_catalog(&catalog);
  BackgroundLayer layer;
  layer.colour = 0x404040;
  const auto frame = [&](double x) {
    r->begin_frame({200, 100, &layer});
    r->draw_rectangle({.x1 = x, .y1 = 10, .x2 = x + 50, .y2 = 60, .colour = 255});
    r->draw_text({.text = "Vexo", .font = "Impact20", .x = 120, .y = 40});
    r->end_frame();
  };
  // Returns the file's bytes, so two pictures can be compared byte for byte.
  const auto png = [&](const char* name) {
    const std::string path = test::scratch_path(name);
    EXPECT_TRUE(r->save_png(path, error)) << error;
    std::string bytes;
    EXPECT_TRUE(read_file(path, bytes));
    return bytes;
  };
  frame(10);
  const std::string first = png("idle_first.png");
  EXPECT_TRUE(r->present());
  frame(10);
  // The frame repeats the one on screen, so nothing is shown and present() returns false.
  EXPECT_FALSE(r->present());
  frame(10);
  EXPECT_EQ(png("idle_again.png"), first);  // drawn for the picture, so shown too
  EXPECT_TRUE(r->present());
  frame(11);  // the game's pointer moved
  EXPECT_TRUE(r->present());
  // The same as the first frame, but not as the one last drawn at x 11, so it is drawn.
  frame(10);
  EXPECT_TRUE(r->present());
  SDL_Event exposed{};
  exposed.type = SDL_WINDOWEVENT;
  exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
  // The event must carry this window's number to count as its own.
  exposed.window.windowID = SDL_GetWindowID(r->window());
  SDL_PushEvent(&exposed);
  frame(10);
  // Nothing in the drawing changed, yet the frame is shown because the window was uncovered. That
  // holds for one frame: the next repeat is left out again.
  EXPECT_TRUE(r->present());
  frame(10);
  EXPECT_FALSE(r->present());
  r->set_skip_unchanged(false);
  frame(10);
  EXPECT_TRUE(r->present());
  frame(10);
  EXPECT_TRUE(r->present());
  // Skipped are the second frame, the third, which was drawn afterwards for its picture, and the
  // one after the exposed frame. The two frames with skipping turned off add none.
  EXPECT_EQ(r->frames_skipped(), 3u);
  // Empties SDL's queue, which is shared by the whole process, so a later test does not receive
  // this one's events.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST(SdlWindow, DrawsAFrameLetterboxedAndSavesItAsPng) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  RoomPoint p;
  SDL_Surface* s = window_shot(0, 0, 50, 50, p);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->w, 200);
  EXPECT_EQ(s->h, 100);
  EXPECT_TRUE(near(pixel(s, 50, 50), kRed)) << str(pixel(s, 50, 50));
  EXPECT_TRUE(near(pixel(s, 150, 90), {64, 64, 64}));
  EXPECT_GT(lit_box(s).w, 100);  // text too: not one colour all over
  SDL_FreeSurface(s);

  // The off-screen driver's GL surface keeps its first size, so resizing is shown with the
  // software renderer.
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  // The scale is the smaller of 400 / 200 and 400 / 100, so 2: the room takes 400 × 200 with bars
  // of 100 above and below. Window point 200,200 is therefore room point 200 / 2, (200 - 100) / 2
  // = 100,50.
  s = window_shot(400, 400, 200, 200, p);  // twice as wide, four times as tall: bars above and below
  // The hint holds for the whole process, so it is cleared for windows opened later.
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->w, 400);  // the game area only, at the window's scale
  EXPECT_EQ(s->h, 200);
  // Picture coordinates are twice the room's: 100,100 is room point 50,50 in the red rectangle,
  // and 300,20 is 150,10 on the background.
  EXPECT_TRUE(near(pixel(s, 100, 100), kRed)) << str(pixel(s, 100, 100));
  EXPECT_TRUE(near(pixel(s, 300, 20), {64, 64, 64})) << str(pixel(s, 300, 20));
  SDL_FreeSurface(s);
  EXPECT_NEAR(p.x, 100, 1);
  EXPECT_NEAR(p.y, 50, 1);
}

}  // namespace
}  // namespace vexo
