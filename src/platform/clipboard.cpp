#include "platform/clipboard.hpp"

#include <SDL.h>

namespace vexo {

namespace {

bool video_ready() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

}  // namespace

bool SdlClipboard::has_text() const { return video_ready() && SDL_HasClipboardText() == SDL_TRUE; }

std::string SdlClipboard::get_text() const {
  if (!video_ready()) return {};
  char* text = SDL_GetClipboardText();
  if (text == nullptr) return {};
  std::string out(text);
  SDL_free(text);
  return out;
}

void SdlClipboard::set_text(std::string_view text) {
  if (!video_ready()) return;
  // SDL takes a NUL-terminated string, so text stops at an embedded NUL.
  const std::string copy(text);
  SDL_SetClipboardText(copy.c_str());
}

}  // namespace vexo
