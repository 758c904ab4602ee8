#include "storage/button_text.hpp"

#include "platform/colour.hpp"
#include "platform/renderer.hpp"
#include "platform/services.hpp"
#include "play/readable_text.hpp"
#include "runtime/entity.hpp"
#include "runtime/scene.hpp"

namespace vexo {

void draw_button_caption(Entity& button, std::string_view text, int colour) {
  button.services().renderer().draw_text({.text = text, .font = "Impact12", .x = button.x, .y = button.y,
                                          .colour = colour, .halign = HAlign::center, .valign = VAlign::middle});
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
