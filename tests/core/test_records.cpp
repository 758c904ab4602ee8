#include "core/test_records.hpp"

#include "core/globals.hpp"
#include "core/registries.hpp"
#include "core/value_text.hpp"
#include "runtime/scene.hpp"

namespace vexo::test {

VEXO_DEFINE_RECORD_TYPE(test_rec_base, 9001, "test_rec_base", "")
VEXO_DEFINE_RECORD_TYPE(test_rec_hint, 9002, "test_rec_hint", "")
VEXO_DEFINE_RECORD_TYPE(test_rec_text, 9003, "test_rec_text", "")
VEXO_DEFINE_RECORD_TYPE(test_rec_chain, 9004, "test_rec_chain", "")
VEXO_DEFINE_RECORD_TYPE(test_rec_late, 9005, "test_rec_late", "")

void test_rec_base::on_create() {
  for (const char* k : {"x", "y", "ia", "al", "ib", "xs", "ys"}) add_edit_variable(k, "real");
  add_edit_variable("mid", "real");
  S2TXT_object_type = 9001;
  S2TXT_object_type_name = "test_rec_base";
}

bool test_rec_base::own_get_edit_variable(std::string_view key, std::string& out) const {
  if (key != "mid") return false;
  out = number_value(my_id);
  return true;
}

bool test_rec_base::own_set_edit_variable(std::string_view key, std::string_view value) {
  if (key != "mid") return false;
  my_id = static_cast<int>(read_number_value(value));
  return true;
}

void test_rec_hint::on_create() {
  add_edit_variable("txt", "string");
  add_edit_variable("flag", "bool");
  S2TXT_object_type = 9002;
  S2TXT_object_type_name = "test_rec_hint";
}

bool test_rec_hint::own_get_edit_variable(std::string_view key, std::string& out) const {
  if (key == "txt") out = my_text;
  else if (key == "flag") out = flag_value(my_flag);
  else return false;
  return true;
}

bool test_rec_hint::own_set_edit_variable(std::string_view key, std::string_view value) {
  if (key == "txt") {
    my_text.assign(value);
    ++my_text_sets;
  } else if (key == "flag") {
    my_flag = read_flag_value(value);
  } else {
    return false;
  }
  return true;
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

bool test_rec_chain::own_get_edit_variable(std::string_view key, std::string& out) const {
  if (key == "image_angle" || key == "mid" || key == "secret") {
    out = "chain level";
    return true;
  }
  return false;
}

bool test_rec_chain::own_set_edit_variable(std::string_view key, std::string_view value) {
  if (key == "image_angle") my_saw_angle = true;
  else if (key == "mid") my_saw_mid = true;
  else if (key == "secret") my_saw_secret = true;
  else return false;
  return true;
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
