#include "storage/button_text.hpp"

#include <algorithm>

#include "platform/colour.hpp"
#include "platform/renderer.hpp"
#include "platform/services.hpp"
#include "play/readable_text.hpp"
#include "runtime/entity.hpp"
#include "runtime/scene.hpp"

namespace vexo {

namespace {
constexpr const char* kCaptionFont = "Impact12";
constexpr double kCaptionMargin = 6;      // pixels kept free round the caption, in all
constexpr double kSmallestCaption = 0.6;  // below this the letters stop reading
}  // namespace

void draw_button_caption(Entity& button, std::string_view text, int colour) {
  Renderer& r = button.services().renderer();
  // A button drawn smaller than its image shrinks its caption with it, so the words stay on it.
  const TextSize size = r.measure_text(text, kCaptionFont);
  double scale = 1;
  if (size.width > 0 && size.height > 0)
    scale = std::min({1.0, (button.display_width() - kCaptionMargin) / size.width,
                      (button.display_height() - kCaptionMargin) / size.height});
  scale = std::max(scale, kSmallestCaption);
  r.draw_text({.text = text, .font = kCaptionFont, .x = button.x, .y = button.y, .colour = colour, .xscale = scale,
               .yscale = scale, .halign = HAlign::center, .valign = VAlign::middle});
}

void ButtonNote::show(Entity& button, int timer, std::string note) {
  text = std::move(note);
  button.set_timer(timer, kSeconds * button.scene().room_speed());
}

void ButtonNote::draw(Entity& button) const {
  if (text.empty()) return;
  // Below the button's image, with a shadow so it reads on any background.
  draw_shadowed_text(button.services().renderer(),
                     {.text = text, .font = "font0", .x = button.x, .y = button.y + button.display_height() / 2 + 4,
                      .colour = kWhite, .halign = HAlign::center, .valign = VAlign::top},
                     1, 1);
}

}  // namespace vexo
