/*
 * Gives the test record types their key tables and enters some of them in a scene's registry. A
 * table row either binds a key to a member, brings its own get and set, or merely lists the key
 * and leaves the handling to another level of the type's ancestry. The macros join each table to a
 * type, a number and a name, and register_test_records repeats the same numbers and names for the
 * scene.
 */
#include "core/test_records.hpp"

#include "core/globals.hpp"
#include "core/registries.hpp"
#include "base/number_text.hpp"
#include "runtime/scene.hpp"

namespace vexo::test {

constexpr Key<test_rec_base> kBaseKeys[] = {
    {.member = VEXO_MEMBER(my_id), .key = "mid", .long_form = "my_id", .tag = "real"},
};
// The caption goes through caption_value and read_caption_value on its way out and in, so "txt"
// needs its own pair of functions, while the flag binds straight to its member.
constexpr Key<test_rec_hint> kHintKeys[] = {
    {.key = "txt",
     .long_form = "my_text",
     .tag = "string",
     .get = [](const test_rec_hint& e) { return caption_value(e.my_text); },
     .set =
         [](test_rec_hint& e, std::string_view v) {
           // Code that assigns my_text directly leaves my_text_sets alone, so the count tells how
           // often the key's handler ran.
           e.my_text = read_caption_value(v);
           ++e.my_text_sets;
         }},
    {.member = VEXO_MEMBER(my_flag), .key = "flag", .tag = "bool"},
};
constexpr Key<test_rec_text> kTextKeys[] = {
    {.key = "txt", .tag = "string"},
    {.key = "flag", .tag = "bool"},
};
// Knows keys its ancestors know too, and one it never lists; lists a key no level knows.
constexpr Key<test_rec_chain> kChainKeys[] = {
    {.key = "image_angle",
     .tag = "real",
     .get = [](const test_rec_chain&) { return std::string("chain level"); },
     .set = [](test_rec_chain& e, std::string_view) { e.my_saw_angle = true; }},
    {.key = "image_blend", .tag = "real"},
    {.key = "id", .tag = "real"},
    {.key = "ghost", .tag = "real"},
    {.key = "mid",
     .get = [](const test_rec_chain&) { return std::string("chain level"); },
     .set = [](test_rec_chain& e, std::string_view) { e.my_saw_mid = true; }},
    {.key = "secret",
     .get = [](const test_rec_chain&) { return std::string("chain level"); },
     .set = [](test_rec_chain& e, std::string_view) { e.my_saw_secret = true; }},
};
// The first row carries the anew mark, which cuts off the ancestors' lists.
constexpr Key<test_rec_anew> kAnewKeys[] = {
    {.key = "x", .tag = "real", .anew = true},
    {.member = VEXO_MEMBER(my_count), .key = "cnt", .tag = "real"},
};
constexpr Key<test_rec_late> kLateKeys[] = {
    {.key = "x", .tag = "real"},
};

VEXO_DEFINE_RECORD_TYPE(test_rec_base, 9001, "test_rec_base", "", kPlacedKeys<test_rec_base>, kBaseKeys)
VEXO_DEFINE_RECORD_TYPE(test_rec_hint, 9002, "test_rec_hint", "", kHintKeys)
VEXO_DEFINE_RECORD_TYPE(test_rec_text, 9003, "test_rec_text", "", kTextKeys)
VEXO_DEFINE_RECORD_TYPE(test_rec_chain, 9004, "test_rec_chain", "", kChainKeys)
VEXO_DEFINE_RECORD_TYPE(test_rec_late, 9005, "test_rec_late", "", kLateKeys)
VEXO_DEFINE_RECORD_TYPE(test_rec_anew, 9006, "test_rec_anew", "", kAnewKeys)

void register_test_records(Scene& scene) {
  // 9005 and 9006 are left out: this call adds no name for those two types.
  Globals& g = globals(scene);
  script_S2TXT_init_sub1(g, 9001, "test_rec_base");
  script_S2TXT_init_sub1(g, 9002, "test_rec_hint");
  script_S2TXT_init_sub1(g, 9003, "test_rec_text");
  script_S2TXT_init_sub1(g, 9004, "test_rec_chain");
}

}  // namespace vexo::test
