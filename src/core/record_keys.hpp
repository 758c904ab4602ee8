#pragma once
// How the record protocol reads and writes the value text of a key-table row (runtime/types.hpp):
// a member's value by the value type of its member, a key with conversions of its own by those.
//   number  double: decimal text, whole numbers without a point
//   whole   int (colours, type numbers) and id (EntityId): decimal; read rounded down, held in range
//   flag    bool: "1" / "0"; read as true above 0.5
//   text    std::string, unchanged; a caption writes every CR LF as "/n" and reads "/n" back as CR LF
// Each row gets code of its own (Rows[I] is known while compiling), so a key costs what a plain
// member access costs: no test of its kind and no call through the member's access at run time.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/number_text.hpp"
#include "core/text_out.hpp"
#include "runtime/entity.hpp"

namespace vexo::record_detail {

// A whole number, an id or a flag, as the value text reads for its value type.
template <ValueType V>
std::int64_t read_whole_of(std::string_view text) {
  if constexpr (V == ValueType::whole) return read_whole_value(text);
  if constexpr (V == ValueType::id) return read_id_value(text);
  return read_flag_value(text);
}

// The value text of a number or flag straight at `at`, which has room for kNumberTextRoom
// characters; returns its end. Null for other values, whose texts have no bound.
template <class T, const auto& Rows, std::size_t I>
char* write_key(const T& e, char* at) {
  constexpr const Key<T>& k = Rows[I];
  if constexpr (k.get != nullptr || !k.member.present) {
    return nullptr;
  } else if constexpr (k.member.type == ValueType::number) {
    constexpr auto value = k.member.access->number;
    return write_number_value(at, value(e));
  } else if constexpr (k.member.type == ValueType::flag) {
    constexpr auto value = k.member.access->whole;
    *at = value(e) ? '1' : '0';
    return at + 1;
  } else if constexpr (k.member.type == ValueType::whole || k.member.type == ValueType::id) {
    constexpr auto value = k.member.access->whole;
    return write_whole_value(at, value(e));
  } else {
    return nullptr;
  }
}

// Writes the key's value text to out.
template <class T, const auto& Rows, std::size_t I>
void put_key(const T& e, TextOut& out) {
  constexpr const Key<T>& k = Rows[I];
  if constexpr (k.get != nullptr) {
    out.put(k.get(e));
  } else if constexpr (k.member.type == ValueType::text) {
    constexpr auto text = k.member.access->text;
    if constexpr (k.kind == KeyKind::caption)
      out.put(caption_value(text(e)));
    else
      out.put(text(e));
  } else {
    out.commit(write_key<T, Rows, I>(e, out.room(kNumberTextRoom)));
  }
}

template <class T, const auto& Rows, std::size_t I>
void set_key(T& e, std::string_view value) {
  constexpr const Key<T>& k = Rows[I];
  if constexpr (k.set != nullptr) {
    k.set(e, value);
  } else if constexpr (k.get != nullptr || !k.member.present) {
    return;
  } else if constexpr (k.member.type == ValueType::number) {
    constexpr auto set = k.member.access->set_number;
    set(e, read_number_value(value));
  } else if constexpr (k.member.type != ValueType::text) {
    constexpr auto set = k.member.access->set_whole;
    set(e, read_whole_of<k.member.type>(value));
  } else {
    constexpr auto set = k.member.access->set_text;
    if constexpr (k.kind == KeyKind::caption)
      set(e, read_caption_value(value));
    else
      set(e, value);
  }
}

}  // namespace vexo::record_detail
