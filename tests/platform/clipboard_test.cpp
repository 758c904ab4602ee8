/*
 * Checks the in-memory clipboard and the SDL one, which holds text only while SDL's video
 * subsystem runs.
 */
#include "platform/clipboard.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

namespace vexo {
namespace {

TEST(Clipboard, MemoryClipboard) {
  MemoryClipboard clip;
  EXPECT_FALSE(clip.has_text());
  clip.set_text("S2TXT_object_type=1\r\n");
  EXPECT_TRUE(clip.has_text());
  EXPECT_EQ(clip.get_text(), "S2TXT_object_type=1\r\n");
  clip.set_text("");
  EXPECT_FALSE(clip.has_text());
}

TEST(Clipboard, SdlClipboardWithoutVideoIsEmpty) {
  // A precondition: with video already running, the text set below could be kept.
  ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  SdlClipboard clip;
  clip.set_text("ignored");
  EXPECT_FALSE(clip.has_text());
  EXPECT_EQ(clip.get_text(), "");
}

TEST(Clipboard, SdlClipboardRoundTripOnDummyVideo) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SdlClipboard clip;
  clip.set_text("Zeile 1\r\nZeile 2 \xc3\xa4");
  EXPECT_TRUE(clip.has_text());
  EXPECT_EQ(clip.get_text(), "Zeile 1\r\nZeile 2 \xc3\xa4");
  // Shutting video down again also restores the state that the test above requires, should the
  // tests repeat.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  EXPECT_EQ(clip.get_text(), "");
}

}  // namespace
}  // namespace vexo
