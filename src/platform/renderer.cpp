/*
 * Gives renderers their shared text measuring and the catalogue entries of images made at run
 * time. Both create methods check the size before taking a number, then add an entry with name,
 * size and origin but no pixels; SdlRenderer's overrides call these first and attach a texture
 * under the returned number.
 */
#include "platform/renderer.hpp"

#include <cmath>
#include <cstdint>

#include "platform/fonts.hpp"
#include "platform/sprites.hpp"

namespace vexo {

TextSize Renderer::measure_text(std::string_view text, std::string_view font, double xscale, double yscale) {
  return FontLibrary::shared().measure(text, font_or_current(font), xscale, yscale);
}

// Skips numbers the catalogue already holds. next_image_ only grows, so a freed number is not
// handed out again.
int Renderer::allocate_image_number() {
  while (catalog_ && catalog_->get(next_image_)) ++next_image_;
  return next_image_++;
}

int Renderer::create_text_image(const TextImageDesc& desc) {
  if (!catalog_) return -1;
  const TextSize size = measure_text(desc.text, desc.font);
  // Fractions round up so the image covers the whole text: a width of 40.2 gives 41.
  const int w = static_cast<int>(std::ceil(size.width)), h = static_cast<int>(std::ceil(size.height));
  if (w <= 0 || h <= 0) return -1;
  const int number = allocate_image_number();
  SpriteInfo info;
  info.name = "text_image_" + std::to_string(number);
  info.number = number;
  info.width = w;
  info.height = h;
  info.xorigin = desc.centre_origin ? w / 2.0 : 0;
  info.yorigin = desc.centre_origin ? h / 2.0 : 0;
  catalog_->add(std::move(info));
  return number;
}

int Renderer::create_png_image(std::string_view png) {
  // The size is in the header chunk, which comes first.
  static constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
  // 24 bytes reach just past the height, which starts at byte 20.
  if (!catalog_ || png.size() < 24 || png.substr(0, 8) != kSignature || png.substr(12, 4) != "IHDR") return -1;
  const auto be32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    // The cast keeps bytes above 127 from sign-extending; 00 00 01 2C gives 300.
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(png[at + i]);
    return v;
  };
  const std::uint32_t w = be32(16), h = be32(20);
  if (w == 0 || h == 0 || w > 8192 || h > 8192) return -1;
  const int number = allocate_image_number();
  SpriteInfo info;
  info.name = "png_image_" + std::to_string(number);
  info.number = number;
  info.width = static_cast<int>(w);
  info.height = static_cast<int>(h);
  catalog_->add(std::move(info));
  return number;
}

void Renderer::free_image(int sprite) {
  if (sprite >= kFirstMadeImage && catalog_) catalog_->remove(sprite);
}

}  // namespace vexo
