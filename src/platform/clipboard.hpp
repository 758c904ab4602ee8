#pragma once
// The system clipboard's text.
#include <string>
#include <string_view>
#include <utility>

namespace vexo {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual bool has_text() const = 0;
  // The clipboard's text; empty when it holds none.
  virtual std::string get_text() const = 0;
  virtual void set_text(std::string_view text) = 0;
};

// The desktop clipboard through SDL. It needs SDL's video subsystem, which the window owner
// starts; without it the clipboard reads as empty and ignores sets rather than starting video
// behind the owner's back (which would open a display connection in headless runs).
class SdlClipboard final : public Clipboard {
 public:
  bool has_text() const override;
  std::string get_text() const override;
  void set_text(std::string_view text) override;
};

// In-memory clipboard for tests and headless runs.
class MemoryClipboard final : public Clipboard {
 public:
  explicit MemoryClipboard(std::string text = {}) : text_(std::move(text)) {}
  bool has_text() const override { return !text_.empty(); }
  std::string get_text() const override { return text_; }
  void set_text(std::string_view text) override { text_ = text; }

 private:
  std::string text_;
};

}  // namespace vexo
