#pragma once
// Rows of a record type's key table: the key, its long form ("" for none), the member it reads
// and writes, and how its value text converts. One row drives both the get and the set of its
// key; root_parent.hpp tells how a type declares its table.
#include <cstddef>
#include <string>
#include <string_view>

#include "core/text_out.hpp"
#include "base/number_text.hpp"
#include "runtime/entity.hpp"

namespace vexo {

enum class RecordKind {
  number,   // double: decimal text, whole numbers without a point
  whole,    // int (colours, type numbers) or EntityId: decimal; read rounded down, held in range
  flag,     // bool: "1" / "0"; read as true above 0.5
  text,     // std::string, unchanged
  caption,  // std::string, every CR LF written as "/n" and every "/n" read back as CR LF
  custom,   // the row's own get and set functions
};

template <class T>
class RecordKey {
 public:
  using Get = std::string (*)(const T&);
  using Set = void (*)(T&, std::string_view);

  constexpr RecordKey(std::string_view key, std::string_view long_form, double T::*m, RecordKind kind)
      : key(key), long_form(long_form), kind(kind), member_(Member::number), number_(m) {}
  constexpr RecordKey(std::string_view key, std::string_view long_form, Tracked<double> T::*m, RecordKind kind)
      : key(key), long_form(long_form), kind(kind), member_(Member::tracked), tracked_(m) {}
  constexpr RecordKey(std::string_view key, std::string_view long_form, Tracked<double, Watch::appearance> T::*m,
                      RecordKind kind)
      : key(key), long_form(long_form), kind(kind), member_(Member::look_number), look_number_(m) {}
  constexpr RecordKey(std::string_view key, std::string_view long_form, Tracked<int, Watch::appearance> T::*m,
                      RecordKind kind)
      : key(key), long_form(long_form), kind(kind), member_(Member::look_whole), look_whole_(m) {}
  constexpr RecordKey(std::string_view key, std::string_view long_form, int T::*m, RecordKind kind)
      : key(key), long_form(long_form), kind(kind), member_(Member::whole), whole_(m) {}
  constexpr RecordKey(std::string_view key, std::string_view long_form, EntityId T::*m, RecordKind kind)
      : key(key), long_form(long_form), kind(kind), member_(Member::id), id_(m) {}
  constexpr RecordKey(std::string_view key, std::string_view long_form, bool T::*m, RecordKind kind)
      : key(key), long_form(long_form), kind(kind), member_(Member::flag), flag_(m) {}
  constexpr RecordKey(std::string_view key, std::string_view long_form, std::string T::*m, RecordKind kind)
      : key(key), long_form(long_form), kind(kind), member_(Member::text), text_(m) {}
  // A key with conversions of its own. Without a set it is written but never read back; a row
  // without a get does not compile. (That is not a test of get_ in fits(): the address of a
  // function made from a template is no constant when the sanitizers keep null checks.)
  constexpr RecordKey(std::string_view key, std::string_view long_form, Get get, Set set)
      : key(key), long_form(long_form), kind(RecordKind::custom), member_(Member::custom), get_(get), set_(set) {}
  RecordKey(std::string_view key, std::string_view long_form, std::nullptr_t, Set set) = delete;

  std::string_view key;
  std::string_view long_form;
  RecordKind kind;

  // Whether the kind is one the member's type can take (checked when the type is defined).
  constexpr bool fits() const {
    switch (member_) {
      case Member::number:
      case Member::tracked:
      case Member::look_number: return kind == RecordKind::number;
      case Member::whole:
      case Member::look_whole:
      case Member::id: return kind == RecordKind::whole;
      case Member::flag: return kind == RecordKind::flag;
      case Member::text: return kind == RecordKind::text || kind == RecordKind::caption;
      case Member::custom: return kind == RecordKind::custom;
    }
    return false;
  }
  bool read_back() const { return member_ != Member::custom || set_ != nullptr; }

  // The value text of a number or flag straight at `at`, which has room for kNumberTextRoom
  // characters; returns its end. Null for the other members, whose texts have no bound.
  char* write(const T& e, char* at) const {
    switch (member_) {
      case Member::number: return write_number_value(at, e.*number_);
      case Member::tracked: return write_number_value(at, (e.*tracked_).get());
      case Member::look_number: return write_number_value(at, (e.*look_number_).get());
      case Member::look_whole: return write_whole_value(at, (e.*look_whole_).get());
      case Member::whole: return write_whole_value(at, e.*whole_);
      case Member::id: return write_whole_value(at, e.*id_);
      case Member::flag: *at = e.*flag_ ? '1' : '0'; return at + 1;
      default: return nullptr;
    }
  }
  // Writes the member's value text to out.
  void put(const T& e, TextOut& out) const {
    switch (member_) {
      case Member::text:
        if (kind == RecordKind::caption) return out.put(caption_value(e.*text_));
        return out.put(e.*text_);
      case Member::custom: return out.put(get_(e));
      default: return out.commit(write(e, out.room(kNumberTextRoom)));
    }
  }
  void set(T& e, std::string_view value) const {
    switch (member_) {
      case Member::number: e.*number_ = read_number_value(value); return;
      case Member::tracked: e.*tracked_ = read_number_value(value); return;
      case Member::look_number: e.*look_number_ = read_number_value(value); return;
      case Member::look_whole: e.*look_whole_ = read_whole_value(value); return;
      case Member::whole: e.*whole_ = read_whole_value(value); return;
      case Member::id: e.*id_ = read_id_value(value); return;
      case Member::flag: e.*flag_ = read_flag_value(value); return;
      case Member::text:
        if (kind == RecordKind::caption) e.*text_ = read_caption_value(value);
        else (e.*text_).assign(value);
        return;
      case Member::custom:
        if (set_) set_(e, value);
        return;
    }
  }

 private:
  enum class Member { number, tracked, look_number, whole, look_whole, id, flag, text, custom };
  Member member_;
  union {
    double T::*number_;
    Tracked<double> T::*tracked_;
    Tracked<double, Watch::appearance> T::*look_number_;
    Tracked<int, Watch::appearance> T::*look_whole_;
    int T::*whole_;
    EntityId T::*id_;
    bool T::*flag_;
    std::string T::*text_;
    Get get_;
  };
  Set set_ = nullptr;
};

}  // namespace vexo
