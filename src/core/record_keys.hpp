#pragma once
// How the record protocol reads and writes the value text of a key-table row (runtime/types.hpp):
// a member's value by the value type of its member, a key with conversions of its own by those.
//   number  double: decimal text, whole numbers without a point
//   whole   int (colours, type numbers) and id (EntityId): decimal; read rounded down, held in range
//   flag    bool: "1" / "0"; read as true above 0.5
//   text    std::string, unchanged; a caption writes every CR LF as "/n" and reads "/n" back as CR LF
#include <string_view>

#include "core/text_out.hpp"
#include "core/value_text.hpp"
#include "runtime/entity.hpp"

namespace vexo::record_detail {

// The value text of a number or flag straight at `at`, which has room for kNumberTextRoom
// characters; returns its end. Null for other values, whose texts have no bound.
template <class T>
char* write_key(const Key<T>& k, const T& e, char* at) {
  const MemberAccess<T>* a = k.member.access;
  if (k.get || !a) return nullptr;
  switch (a->type) {
    case ValueType::number: return write_number_value(at, a->number(e));
    case ValueType::whole:
    case ValueType::id: return write_whole_value(at, a->whole(e));
    case ValueType::flag: *at = a->whole(e) ? '1' : '0'; return at + 1;
    case ValueType::text: return nullptr;
  }
  return nullptr;
}

// Writes the key's value text to out.
template <class T>
void put_key(const Key<T>& k, const T& e, TextOut& out) {
  if (k.get) return out.put(k.get(e));
  const MemberAccess<T>* a = k.member.access;
  if (a->type == ValueType::text) {
    if (k.kind == KeyKind::caption) return out.put(caption_value(a->text(e)));
    return out.put(a->text(e));
  }
  out.commit(write_key(k, e, out.room(kNumberTextRoom)));
}

template <class T>
void set_key(const Key<T>& k, T& e, std::string_view value) {
  if (k.set) return k.set(e, value);
  const MemberAccess<T>* a = k.member.access;
  if (!a || k.get) return;
  switch (a->type) {
    case ValueType::number: a->set_number(e, read_number_value(value)); return;
    case ValueType::whole: a->set_whole(e, read_whole_value(value)); return;
    case ValueType::id: a->set_whole(e, read_id_value(value)); return;
    case ValueType::flag: a->set_whole(e, read_flag_value(value)); return;
    case ValueType::text:
      if (k.kind == KeyKind::caption) {
        const std::string text = read_caption_value(value);
        a->set_text(e, text);
      } else {
        a->set_text(e, value);
      }
      return;
  }
}

}  // namespace vexo::record_detail
