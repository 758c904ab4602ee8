#include "core/level_text.hpp"

#include <cstring>
#include <string_view>

#include "core/globals.hpp"
#include "core/registries.hpp"
#include "runtime/scene.hpp"

namespace vexo {
namespace {

constexpr std::string_view kTypeKey = "S2TXT_object_type";
constexpr std::string_view kTypeLinePrefix = "S2TXT_object_type=";
constexpr std::string_view kUnregisteredMark = "?";

std::string_view terminator(LevelTextPath path) {
  return path == LevelTextPath::text_to_objects ? std::string_view("\r\n\t\t", 4) : std::string_view("\r\n", 2);
}

// Reading character by character, a CR completes the line gathered so far while more than two
// characters remain from it on; the CR and the character after it are dropped. So the lines are
// the runs between such CRs, found here without moving any text. Appends the terminator to text.
template <class F>
void for_each_line(std::string& text, LevelTextPath path, F&& on_line) {
  text += terminator(path);
  const char* const data = text.data();
  const std::size_t n = text.size();
  std::size_t start = 0;
  while (start + 2 < n) {
    const void* cr = std::memchr(data + start, '\r', n - 2 - start);
    if (!cr) break;
    const std::size_t p = static_cast<std::size_t>(static_cast<const char*>(cr) - data);
    on_line(std::string_view(data + start, p - start), start);
    start = p + 2;
  }
}

class Reader {
 public:
  Reader(Scene& scene, const LevelTextHost& host) : scene_(scene), globals_(globals(scene)), host_(host) {}

  void line(std::string_view line) {
    const std::size_t eq = line.find('=');
    const std::string_view key = eq == std::string_view::npos ? std::string_view() : line.substr(0, eq);
    const std::string_view value = eq == std::string_view::npos ? line : line.substr(eq + 1);
    if (line.find(kTypeKey) != std::string_view::npos) {
      start_record(value);
      return;
    }
    root_parent* e = scene_.find<root_parent>(current_);
    if (!e || !e->lists_edit_variable(key)) return;
    e->data_input.assign(key);
    e->data_input2.assign(value);
    e->set_edit_variable();
  }

  std::vector<EntityId> created;

 private:
  // An unknown name, or a registered number with no record type behind it, creates nothing and
  // leaves the current entity as it was.
  void start_record(std::string_view name) {
    const int pos = type_position_of_name(globals_, name);
    if (pos < 0) return;
    const TypeInfo* type = TypeRegistry::find(globals_.global_S2TXT_list_of_types[pos]);
    if (!type || !type->make || !type->is_a(root_parent::static_type())) return;
    const double depth = host_.depth;
    Entity& e = scene_.create(*type, host_.x, host_.y, [depth](Entity& fresh) { fresh.depth = depth; });
    current_ = e.id();
    created.push_back(current_);
  }

  Scene& scene_;
  Globals& globals_;
  LevelTextHost host_;
  EntityId current_ = kNoone;
};

}  // namespace

void append_obj_2_text(std::string& out, root_parent& e) {
  const Globals& g = globals(e.scene());
  out += kTypeLinePrefix;
  const int pos = type_position_of_number(g, e.S2TXT_object_type);
  if (pos >= 0) {
    out += g.global_S2TXT_list_of_types_name[pos];
  } else {
    out += kUnregisteredMark;
    out += e.S2TXT_object_type_name;
  }
  out += "\r\n";
  for (std::size_t i = 0; i < e.list_edit_variables.size(); ++i) {
    e.data_input = e.list_edit_variables[i];
    e.get_edit_variable();
    out += e.list_edit_variables[i];
    out += '=';
    out += e.data_output;
    out += "\r\n";
  }
}

std::string script_obj_2_text(root_parent& e) {
  std::string out;
  append_obj_2_text(out, e);
  return out;
}

std::vector<EntityId> parse_level_text(Scene& scene, std::string text, LevelTextPath path, const LevelTextHost& host) {
  Reader reader(scene, host);
  for_each_line(text, path, [&reader](std::string_view line, std::size_t) { reader.line(line); });
  return std::move(reader.created);
}

std::vector<std::string> level_text_lines(std::string text, LevelTextPath path) {
  std::vector<std::string> lines;
  for_each_line(text, path, [&lines](std::string_view line, std::size_t) { lines.emplace_back(line); });
  return lines;
}

void for_each_level_text_line(std::string text, LevelTextPath path,
                              const std::function<void(std::string_view line, std::size_t offset)>& f) {
  for_each_line(text, path, f);
}

std::vector<EntityId> parse_level_text(const Entity& host, std::string text, LevelTextPath path) {
  return parse_level_text(host.scene(), std::move(text), path, LevelTextHost{host.x, host.y, host.depth});
}

}  // namespace vexo
