#include "core/test_records.hpp"

#include "core/globals.hpp"
#include "core/registries.hpp"
#include "base/number_text.hpp"
#include "runtime/scene.hpp"

namespace vexo::test {

constexpr RecordKey<test_rec_base> kBaseKeys[] = {
    {"mid", "my_id", &test_rec_base::my_id, RecordKind::whole},
};
constexpr RecordKey<test_rec_hint> kHintKeys[] = {
    {"txt", "my_text",
     [](const test_rec_hint& e) { return caption_value(e.my_text); },
     [](test_rec_hint& e, std::string_view v) {
       e.my_text = read_caption_value(v);
       ++e.my_text_sets;
     }},
    {"flag", "", &test_rec_hint::my_flag, RecordKind::flag},
};
// Knows keys its ancestors know too, and one it never lists.
constexpr RecordKey<test_rec_chain> kChainKeys[] = {
    {"image_angle", "", [](const test_rec_chain&) { return std::string("chain level"); },
     [](test_rec_chain& e, std::string_view) { e.my_saw_angle = true; }},
    {"mid", "", [](const test_rec_chain&) { return std::string("chain level"); },
     [](test_rec_chain& e, std::string_view) { e.my_saw_mid = true; }},
    {"secret", "", [](const test_rec_chain&) { return std::string("chain level"); },
     [](test_rec_chain& e, std::string_view) { e.my_saw_secret = true; }},
};

VEXO_DEFINE_RECORD_TYPE(test_rec_base, 9001, "test_rec_base", "", kBaseKeys)
VEXO_DEFINE_RECORD_TYPE(test_rec_hint, 9002, "test_rec_hint", "", kHintKeys)
VEXO_DEFINE_RECORD_TYPE(test_rec_text, 9003, "test_rec_text", "")
VEXO_DEFINE_RECORD_TYPE(test_rec_chain, 9004, "test_rec_chain", "", kChainKeys)
VEXO_DEFINE_RECORD_TYPE(test_rec_late, 9005, "test_rec_late", "")

void test_rec_base::on_create() {
  for (const char* k : {"x", "y", "ia", "al", "ib", "xs", "ys"}) add_edit_variable(k, "real");
  add_edit_variable("mid", "real");
  S2TXT_object_type = 9001;
  S2TXT_object_type_name = "test_rec_base";
}

void test_rec_hint::on_create() {
  add_edit_variable("txt", "string");
  add_edit_variable("flag", "bool");
  S2TXT_object_type = 9002;
  S2TXT_object_type_name = "test_rec_hint";
}

void test_rec_text::on_create() {
  add_edit_variable("txt", "string");
  add_edit_variable("flag", "bool");
  S2TXT_object_type = 9003;
  S2TXT_object_type_name = "test_rec_text";
}

void test_rec_chain::on_create() {
  for (const char* k : {"image_angle", "image_blend", "id", "ghost"}) add_edit_variable(k, "real");
  S2TXT_object_type = 9004;
  S2TXT_object_type_name = "test_rec_chain";
}

void test_rec_late::on_create() {
  add_edit_variable("x", "real");
  S2TXT_object_type = 9005;
  S2TXT_object_type_name = "test_rec_late";
}

void register_test_records(Scene& scene) {
  Globals& g = globals(scene);
  script_S2TXT_init_sub1(g, 9001, "test_rec_base");
  script_S2TXT_init_sub1(g, 9002, "test_rec_hint");
  script_S2TXT_init_sub1(g, 9003, "test_rec_text");
  script_S2TXT_init_sub1(g, 9004, "test_rec_chain");
}

}  // namespace vexo::test
