/*
 * Implements five buttons around a text field, a selection marker and the clipboard. Creation sets
 * caption, record type and, where needed, the link to a field or the marker flag. Later handlers
 * resolve that link or flag again at each use and do nothing, or draw no line, when the partner is
 * gone. Three tools act on the left press; the clipboard pair waits for the release, because a
 * press may turn into a drag. Copying inherits all the mouse handling from pasting and replaces
 * only the click action.
 */
#include "text/text_tools.hpp"

#include <vector>

#include "core/level_text.hpp"
#include "platform/clipboard.hpp"
#include "platform/input.hpp"
#include "platform/random.hpp"
#include "platform/renderer.hpp"
#include "runtime/scene.hpp"
#include "text/S2TXT_MultipleSelect.hpp"
#include "text/TE_Text_input_field.hpp"

namespace vexo {

// The tools that serve a field: the link is an entity id, read rounded down and held within an
// id's range whatever the text says.
template <class T>
constexpr RecordKey<T> kLinkedToolKeys[] = {
    {"my_link2TextEdit", "", &T::my_link2TextEdit, RecordKind::whole},
    {"my_text", "", &T::my_text, RecordKind::text},
};
// No link key here: this tool works on the marker's selection and has no my_link2TextEdit member.
constexpr RecordKey<S2TXT_MultipleSelect_Delete> kDeleteKeys[] = {
    {"my_text", "", &S2TXT_MultipleSelect_Delete::my_text, RecordKind::text},
};

// The number and name of each type are assigned again in its on_create, so a change to either has
// to be made in both places.
VEXO_DEFINE_RECORD_TYPE(S2TXT_Text2obj, 87, "S2TXT_Text2obj", "spr_S2TXT_tool", kLinkedToolKeys<S2TXT_Text2obj>)
VEXO_DEFINE_RECORD_TYPE(S2TXT_obj2Text, 88, "S2TXT_obj2Text", "spr_S2TXT_tool", kLinkedToolKeys<S2TXT_obj2Text>)
VEXO_DEFINE_RECORD_TYPE(S2TXT_MultipleSelect_Delete, 89, "S2TXT_MultipleSelect_Delete", "spr_S2TXT_tool",
                        kDeleteKeys)
VEXO_DEFINE_RECORD_TYPE(S2TXT_Clipboard_paste, 90, "S2TXT_Clipboard_paste", "spr_S2TXT_tool",
                        kLinkedToolKeys<S2TXT_Clipboard_paste>)
VEXO_DEFINE_RECORD_TYPE(S2TXT_Clipboard_copy, 91, "S2TXT_Clipboard_copy", "spr_S2TXT_tool")

namespace {


// "id", "x", "y", the link (for the tools that have one) and the caption.
void add_tool_keys(root_parent& tool, bool with_link) {
  tool.add_edit_variable("id", "protected");
  tool.add_edit_variable("x", "real");
  tool.add_edit_variable("y", "real");
  // The deleting tool passes false, as it has no link to offer for editing.
  if (with_link) tool.add_edit_variable("my_link2TextEdit", "string");
  tool.add_edit_variable("my_text", "string");
}

// An id is kept rather than a pointer, so a field destroyed later is noticed at the next lookup
// instead of leaving a dangling pointer.
EntityId first_field(Scene& scene) {
  const TE_Text_input_field* field = scene.first<TE_Text_input_field>();
  return field ? field->id() : kNoone;
}

// Gives null when the id finds no field, kept ids being free to outlive their field; callers test
// the result before using it.
TE_Text_input_field* field_of(const Entity& tool, EntityId link) {
  return tool.scene().find<TE_Text_input_field>(link);
}

// The flag is fixed at creation unless something sets it later, but the marker itself is looked up
// on each call. A tool made before any marker therefore keeps getting null even after one appears.
S2TXT_MultipleSelect* marker_of(const Entity& tool, bool uses_marker) {
  return uses_marker ? tool.scene().first<S2TXT_MultipleSelect>() : nullptr;
}

// The caption centred on the tool, then a line to the partner if there is one.
void draw_tool(const Entity& tool, const std::string& caption, int colour, const Entity* partner) {
  Renderer& r = tool.services().renderer();
  r.draw_text({.text = caption,
                .font = TE_Text_input_field::kFont,
                .x = tool.x,
                .y = tool.y,
                .colour = colour,
                .halign = HAlign::center,
                .valign = VAlign::middle});
  // A null partner means caption only, which is how a tool shows that it currently serves nothing.
  if (partner) r.draw_line({.x1 = tool.x, .y1 = tool.y, .x2 = partner->x, .y2 = partner->y, .colour = colour});
}

// T must have both members under these names; the tools' own fields, such as the link, are added
// by each caller afterwards.
template <class T>
void add_tool_fields(FieldList<T>& f) {
  f.add("my_text", &T::my_text);
  f.add("my_color", &T::my_color);
}

}  // namespace

// ---- text to objects

void S2TXT_Text2obj::on_create() {
  my_text = "Text\r\n2 obj";
  my_color = kWhite;
  my_link2TextEdit = first_field(scene());
  add_tool_keys(*this, true);
  S2TXT_object_type = 87;
  S2TXT_object_type_name = "S2TXT_Text2obj";
}

void S2TXT_Text2obj::on_left_press() {
  const TE_Text_input_field* field = field_of(*this, my_link2TextEdit);
  // An unlinked tool, or one whose field was destroyed, ignores the press.
  if (!field) return;
  parse_level_text(*this, field->my_text, LevelTextPath::text_to_objects);
}

void S2TXT_Text2obj::on_end_draw() { draw_tool(*this, my_text, my_color, field_of(*this, my_link2TextEdit)); }

void S2TXT_Text2obj::fields(FieldList<S2TXT_Text2obj>& f) {
  add_tool_fields(f);
  f.add("my_link2TextEdit", &S2TXT_Text2obj::my_link2TextEdit);
}

// ---- objects to text

void S2TXT_obj2Text::on_create() {
  my_text = "change\r\n2 Text";
  my_color = kWhite;
  my_link2TextEdit = first_field(scene());
  // Only a marker that already exists counts, so the marker has to be created before this tool.
  my_uses_marker = scene().exists<S2TXT_MultipleSelect>();
  add_tool_keys(*this, true);
  S2TXT_object_type = 88;
  S2TXT_object_type_name = "S2TXT_obj2Text";
}

void S2TXT_obj2Text::on_left_press() {
  Scene& s = scene();
  std::string text;
  if (const S2TXT_MultipleSelect* marker = marker_of(*this, my_uses_marker)) {
    // Writing runs the entities' get handlers, which touch nothing else; the list is copied
    // anyway, so the walk cannot be disturbed.
    const std::vector<EntityId> filtered = marker->my_list__selection_of_objects_filtered;
    text = level_text_of(s, filtered);
  }
  // The text is still empty if there was no marker, and it is written all the same: the press then
  // clears the field.
  TE_Text_input_field* field = field_of(*this, my_link2TextEdit);
  if (!field) return;
  // Going through set_text keeps the display lines in step with the stored text; an edit made on
  // stale lines would write them back over the new text.
  field->set_text(std::move(text));
  // The index is drawn below the number of tints, so adding a tint to the array needs no change
  // here.
  field->image_blend = kTints[services().random().below_int(std::size(kTints))];
}

void S2TXT_obj2Text::on_end_draw() { draw_tool(*this, my_text, my_color, marker_of(*this, my_uses_marker)); }

void S2TXT_obj2Text::fields(FieldList<S2TXT_obj2Text>& f) {
  add_tool_fields(f);
  f.add("my_link2TextEdit", &S2TXT_obj2Text::my_link2TextEdit);
  f.add("my_uses_marker", &S2TXT_obj2Text::my_uses_marker);
}

// ---- delete selection

void S2TXT_MultipleSelect_Delete::on_create() {
  my_text = "Delete\r\nSelection";
  my_color = kWhite;
  my_uses_marker = scene().exists<S2TXT_MultipleSelect>();
  add_tool_keys(*this, false);
  S2TXT_object_type = 89;
  S2TXT_object_type_name = "S2TXT_MultipleSelect_Delete";
}

void S2TXT_MultipleSelect_Delete::on_left_press() {
  const S2TXT_MultipleSelect* marker = marker_of(*this, my_uses_marker);
  if (!marker) return;
  // The selection as it stands now: destroying the marker itself (mode "all") must not cut the
  // walk short.
  const std::vector<EntityId> selection = marker->my_list__selection_of_objects;
  Scene& s = scene();
  // Each id is looked up again just before use, so one whose entity is already gone is skipped.
  for (EntityId id : selection)
    if (Entity* e = s.find(id)) s.destroy(*e);
}

void S2TXT_MultipleSelect_Delete::on_end_draw() {
  draw_tool(*this, my_text, my_color, marker_of(*this, my_uses_marker));
}

void S2TXT_MultipleSelect_Delete::fields(FieldList<S2TXT_MultipleSelect_Delete>& f) {
  add_tool_fields(f);
  f.add("my_uses_marker", &S2TXT_MultipleSelect_Delete::my_uses_marker);
}

// ---- clipboard paste and copy

void S2TXT_Clipboard_paste::on_create() {
  my_text = "Clipboard\r\nPaste";
  my_color = kWhite;
  my_link2TextEdit = first_field(scene());
  my_follow_mouse = idle;
  add_tool_keys(*this, true);
  S2TXT_object_type = 90;
  S2TXT_object_type_name = "S2TXT_Clipboard_paste";
}

// First step of the drag state: idle becomes pressed here, pressed becomes dragging when the
// pointer leaves, and the release returns to idle. Press, leave, release thus runs 0, 1, 2, 0
// without a click action, while press and release on the tool runs 0, 1, 0 with one.
void S2TXT_Clipboard_paste::on_left_press() {
  if (my_follow_mouse == idle) my_follow_mouse = pressed;
}

void S2TXT_Clipboard_paste::on_mouse_leave() {
  // Only a press that began on the tool can become a drag; a pointer merely passing over it
  // changes nothing.
  if (my_follow_mouse == pressed) my_follow_mouse = dragging;
}

void S2TXT_Clipboard_paste::on_left_release() {
  // The state is tested before it is reset, or a finished drag would count as a click. The call is
  // virtual, so the copying tool runs its own action from here.
  if (my_follow_mouse != dragging) click_action();
  my_follow_mouse = idle;
}

void S2TXT_Clipboard_paste::click_action() {
  TE_Text_input_field* field = field_of(*this, my_link2TextEdit);
  const Clipboard& clipboard = services().clipboard();
  // A clipboard without text leaves the field as it was rather than emptying it.
  if (!field || !clipboard.has_text()) return;
  field->set_text(clipboard.get_text());
}

// Does more than draw: it also moves the tool during a drag and renews the link. The overlap test
// runs at every drawing, not just after a drop, so a tool created on top of a field links to it as
// well. With no field beneath, the earlier link stays.
void S2TXT_Clipboard_paste::on_end_draw() {
  draw_tool(*this, my_text, my_color, field_of(*this, my_link2TextEdit));
  if (my_follow_mouse == dragging) {
    const Input& in = services().input();
    // The position changes after the caption and line are drawn, so they show the new place one
    // drawing later.
    x = in.x(0);
    y = in.y(0);
    // Ends a drag whose release did not reach on_left_release; otherwise the tool would go on
    // following the pointer.
    if (!in.any_held(0)) my_follow_mouse = idle;
  }
  // Wherever it comes to lie over a field, that field is the one it serves.
  if (Entity* field = scene().first_overlapping(*this, TE_Text_input_field::static_type()))
    my_link2TextEdit = field->id();
}

void S2TXT_Clipboard_paste::fields(FieldList<S2TXT_Clipboard_paste>& f) {
  add_tool_fields(f);
  f.add("my_link2TextEdit", &S2TXT_Clipboard_paste::my_link2TextEdit);
  f.add("my_follow_mouse", &S2TXT_Clipboard_paste::my_follow_mouse);
}

void S2TXT_Clipboard_copy::on_create() {
  my_text = "Clipboard\r\nCopy";
  S2TXT_object_type = 91;
  S2TXT_object_type_name = "S2TXT_Clipboard_copy";
}

// Runs from the inherited on_left_release. It hands over the whole stored text, including lines
// below those the field displays, and an empty text is passed on like any other.
void S2TXT_Clipboard_copy::click_action() {
  const TE_Text_input_field* field = field_of(*this, my_link2TextEdit);
  if (field) services().clipboard().set_text(field->my_text);
}

}  // namespace vexo
