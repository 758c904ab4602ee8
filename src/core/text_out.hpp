#pragma once
// Text written in many short pieces (the lines of a level text) into a string: the pieces gather
// in a buffer that goes to the string whole, so a piece costs a copy and no call into the string.
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace vexo {

// A text of up to 16 characters held in a block of 16, which is copied whole.
struct ShortText {
  char text[16] = {};
  std::size_t size = 0;
  static bool fits(std::string_view s) { return s.size() <= sizeof text; }
  explicit ShortText(std::string_view s) : size(s.size()) { std::memcpy(text, s.data(), s.size() < 16 ? s.size() : 16); }
};

class TextOut {
 public:
  static constexpr std::size_t kBuffer = 8192;

  explicit TextOut(std::string& out) : out_(out) {}
  TextOut(const TextOut&) = delete;
  TextOut& operator=(const TextOut&) = delete;
  ~TextOut() { flush(); }

  // Room for n more characters (n <= kBuffer), written from the returned place on; commit() takes
  // them up to where the writing ended.
  char* room(std::size_t n) {
    if (kBuffer - used_ < n) flush();
    return buf_ + used_;
  }
  void commit(const char* end) { used_ = static_cast<std::size_t>(end - buf_); }

  void put(char c) { *room(1) = c, ++used_; }
  void put(std::string_view s) {
    if (kBuffer - used_ < s.size()) {
      flush();
      if (s.size() > kBuffer) {
        out_.append(s);
        return;
      }
    }
    std::memcpy(buf_ + used_, s.data(), s.size());
    used_ += s.size();
  }

  void put(const ShortText& s) {
    std::memcpy(room(sizeof s.text), s.text, sizeof s.text);
    used_ += s.size;
  }

  // Where the next character goes in the whole text.
  std::size_t position() const { return out_.size() + used_; }
  // n characters written from position `from` on, as one piece was written: wholly in the buffer
  // or wholly in the string. Valid until the next write.
  std::string_view written(std::size_t from, std::size_t n) const {
    return from >= out_.size() ? std::string_view(buf_ + (from - out_.size()), n) : std::string_view(out_).substr(from, n);
  }

  void flush() {
    out_.append(buf_, used_);
    used_ = 0;
  }

 private:
  std::string& out_;
  std::size_t used_ = 0;
  char buf_[kBuffer];
};

}  // namespace vexo
