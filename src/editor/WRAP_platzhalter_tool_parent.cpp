/*
 * Runs the frame the tools share and the effect each has on its owner. Holding the left button on
 * a tool sets my_follow_mouse; on_end_draw then moves the tool to the snapped pointer and calls
 * apply_effect until no button is held. That method fixes the order of the hooks: draw_guides, the
 * check that the owner stood still, the drag, then place. Tools change their owner through
 * apply_effect, except the link tool, which sets its link end in draw_guides. The angle and image
 * tools store their direction in image_angle, and place puts them back on their circle from it.
 */
#include "editor/WRAP_platzhalter_tool_parent.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/globals.hpp"
#include "core/type_numbers.hpp"
#include "editor/WRAP_Background.hpp"
#include "editor/WRAP_link.hpp"
#include "editor/grid_snap.hpp"
#include "editor/palette_lookup.hpp"
#include "platform/input.hpp"
#include "platform/renderer.hpp"
#include "platform/services.hpp"
#include "play/readable_text.hpp"
#include "base/direction.hpp"

namespace vexo {

constexpr Key<WRAP_platzhalter_tool_parent> kWrapPlatzhalterToolParentKeys[] = {
    {.member = VEXO_MEMBER(my_owner)},
    {.member = VEXO_MEMBER(my_dist)},
    {.member = VEXO_MEMBER(my_owner_old_x)},
    {.member = VEXO_MEMBER(my_owner_old_y)},
    {.member = VEXO_MEMBER(my_follow_mouse)},
};

constexpr Key<WRAP_platzhalter_tool_link> kWrapPlatzhalterToolLinkKeys[] = {
    {.member = VEXO_MEMBER(my_link_number)},
};

VEXO_TYPE(WRAP_platzhalter_tool_parent, kWrapPlatzhalterToolParentKeys)
VEXO_TYPE(WRAP_platzhalter_tool_angle)
VEXO_TYPE(WRAP_platzhalter_tool_size)
VEXO_TYPE(WRAP_platzhalter_tool_link, kWrapPlatzhalterToolLinkKeys)
VEXO_TYPE(WRAP_platzhalter_tool_BGxy)
VEXO_TYPE(WRAP_platzhalter_tool_size_bg)
VEXO_TYPE(WRAP_platzhalter_tool_BG_number)

namespace {

constexpr double kMinSpan = 32;        // the smallest size the size tools give
constexpr double kCaptionDrop = 10;    // captions sit this far below the tool
constexpr double kOffsetFactor = 8;    // background offset per pixel of the offset tool

}  // namespace

// ---- shared behaviour

void WRAP_platzhalter_tool_parent::on_create() {
  my_owner = kNoone;
  my_owner_old_x = my_owner_old_y = -1;
  my_follow_mouse = 0;
  image_xscale = kScale;
  image_yscale = kScale;
  set_timer(kLifeTimer, kLifeSeconds * scene().room_speed());
}

// Looked up from the id at each call, so no pointer to a destroyed owner is kept between frames.
WRAP_platzhalter_obj_parent* WRAP_platzhalter_tool_parent::owner() const {
  return scene().find<WRAP_platzhalter_obj_parent>(my_owner);
}

void WRAP_platzhalter_tool_parent::on_timer(int timer) {
  if (timer == kLifeTimer) scene().destroy(*this);
}

void WRAP_platzhalter_tool_parent::on_left_held() {
  WRAP_platzhalter_obj_parent* o = owner();
  if (!o) {
    scene().destroy(*this);
    return;
  }
  // The tool usually lies on its owner: grabbing it takes the drag away from the placeholder.
  o->my_follow_mouse = 0;
  // Set only here; on_end_draw clears it, so no release handler is needed and letting go away from
  // the tool ends the drag too.
  my_follow_mouse = 1;
}

void WRAP_platzhalter_tool_parent::on_end_draw() {
  WRAP_platzhalter_obj_parent* o = owner();
  if (!o) {
    scene().destroy(*this);
    return;
  }
  // Runs in each frame with an owner, dragged or not, and before the tool moves, so guides show
  // the position of the frame before.
  draw_guides(*o);
  // One coordinate other than -1 is enough for a record: an old position of (-1, 40) is still
  // compared.
  if (my_owner_old_x != -1 || my_owner_old_y != -1) {
    // An exact comparison: an owner recorded at (100, 50) and now at (100, 58) ends the tool
    // before any effect is applied.
    if (my_owner_old_x != o->x || my_owner_old_y != o->y) {
      scene().destroy(*this);
      return;
    }
  }
  my_owner_old_x = o->x;
  my_owner_old_y = o->y;
  const Input& in = services().input();
  if (!in.any_held(0)) my_follow_mouse = 0;
  if (my_follow_mouse) {
    // Drawn before the move, so it joins the tool's last position to the raw pointer, not the
    // snapped one.
    services().renderer().draw_line({.x1 = x, .y1 = y, .x2 = in.x(0), .y2 = in.y(0)});
    // Armed again in each dragged frame, so the two seconds run from the last of them and replace
    // what was left of the first twelve.
    set_timer(kLifeTimer, kDraggedLifeSeconds * scene().room_speed());
    const Point at = snapped_pointer(scene());
    x = at.x;
    y = at.y;
    // Must follow the move: the effects measure direction and span from the tool's new x and y.
    apply_effect(*o);
  }
  // Also runs without a drag, so a circle tool that was pulled away from its circle returns in the
  // same frame and follows a change of my_dist or image_angle.
  place(*o);
}

double WRAP_platzhalter_tool_parent::direction_to(const Entity& owner) const {
  return point_direction(x, y, owner.x, owner.y);
}

void WRAP_platzhalter_tool_parent::place_on_circle(const Entity& owner) {
  // Room coordinates with y downward: a rotation of -90 stands above the owner.
  const double a = degrees_to_radians(image_angle);
  x = owner.x + std::cos(a) * my_dist;
  y = owner.y + std::sin(a) * my_dist;
}

// The tool marks half the size, on either side of the owner: 50 pixels away gives 100, while 10
// gives 20 and is raised to 32.
double WRAP_platzhalter_tool_parent::span_x(const Entity& owner) const {
  return std::max(2 * std::abs(owner.x - x), kMinSpan);
}

double WRAP_platzhalter_tool_parent::span_y(const Entity& owner) const {
  return std::max(2 * std::abs(owner.y - y), kMinSpan);
}

void WRAP_platzhalter_tool_parent::draw_squares(const Entity& owner) {
  Renderer& r = services().renderer();
  // Black goes first and white, shifted by one pixel, over it. Both squares have their top left
  // corner at the owner; a my_dist of 16 gives sides of 16 and 80.
  for (auto [shift, colour] : {std::pair{0.0, kBlack}, std::pair{1.0, kWhite}})
    for (double side : {my_dist, 5 * my_dist})
      r.draw_rectangle({.x1 = owner.x + shift, .y1 = owner.y + shift, .x2 = owner.x + side + shift,
                        .y2 = owner.y + side + shift, .colour = colour, .outline = true});
}

void WRAP_platzhalter_tool_parent::draw_caption(const char* caption) {
  draw_shadowed_text(services().renderer(),
                     {.text = caption, .font = "font0", .x = x + 1, .y = y + kCaptionDrop + 1, .colour = kWhite}, -1, -1);
}

// ---- angle

void WRAP_platzhalter_tool_angle::on_create() { my_dist = 64; }

void WRAP_platzhalter_tool_angle::draw_guides(WRAP_platzhalter_obj_parent& owner) {
  Renderer& r = services().renderer();
  r.draw_circle({.x = owner.x, .y = owner.y, .radius = my_dist, .colour = kBlack, .outline = true});
  r.draw_circle({.x = owner.x, .y = owner.y, .radius = my_dist + 1, .colour = kWhite, .outline = true});
}

void WRAP_platzhalter_tool_angle::apply_effect(WRAP_platzhalter_obj_parent& owner) {
  // With the tool right of its owner the direction is 180, so the tool gets 0 and the owner -180.
  // With it above, the direction is 270, so both get -90. The owner's angle is thus the direction
  // less a full turn.
  const double a = 180 - direction_to(owner);
  image_angle = a;
  owner.image_angle = -a - 180;
}

// ---- size

void WRAP_platzhalter_tool_size::on_create() { my_dist = 16; }

void WRAP_platzhalter_tool_size::apply_effect(WRAP_platzhalter_obj_parent& owner) {
  const double w = owner.sprite_width(), h = owner.sprite_height();
  // A scale is the wanted span over the sprite's size: span 100 over width 50 gives 2. An axis
  // with no size keeps its scale, which avoids a division by zero.
  if (w > 0) owner.image_xscale = span_x(owner) / w;
  if (h > 0) owner.image_yscale = span_y(owner) / h;
}

// ---- link

void WRAP_platzhalter_tool_link::on_create() {
  my_dist = 64;
  // The first end is the default, so a tool meant for the second needs its number set to 2 after
  // this has run.
  my_link_number = 1;
}

void WRAP_platzhalter_tool_link::draw_guides(WRAP_platzhalter_obj_parent& owner) {
  auto* link = dynamic_cast<WRAP_link*>(&owner);
  if (!link) return;
  link->my_show_lines_active = true;
  // Any linkable placeholder under the tool, the palette's offer excepted; an end stays as it
  // was while the tool lies on nothing linkable.
  std::vector<Entity*> under;
  scene().entities_at(WRAP_platzhalter_obj_parent::static_type(), x, y, under);
  const EntityId preview = palette_preview(scene());
  // The first match in the order of the query wins. The end is stored as an id, and any
  // my_link_number but 2 means the first end.
  for (Entity* e : under) {
    auto& p = static_cast<WRAP_platzhalter_obj_parent&>(*e);
    if (p.id() == preview || !p.my_flag_linkable) continue;
    (my_link_number == 2 ? link->my_link2 : link->my_link1) = p.id();
    break;
  }
}

// Only draws the line to the owner while dragged; the end itself was set in draw_guides.
void WRAP_platzhalter_tool_link::apply_effect(WRAP_platzhalter_obj_parent& owner) {
  services().renderer().draw_line({.x1 = x, .y1 = y, .x2 = owner.x, .y2 = owner.y});
}

// ---- background: offset, tiling scale, image

void WRAP_platzhalter_tool_BGxy::on_create() { my_dist = 16; }

void WRAP_platzhalter_tool_BGxy::apply_effect(WRAP_platzhalter_obj_parent& owner) {
  auto* bg = dynamic_cast<WRAP_Background*>(&owner);
  if (!bg) return;
  // Taken from the tool's place in the room, not its distance from the owner: a tool at (30, 20)
  // gives offsets of 240 and 160.
  bg->my_bg_offset_x = kOffsetFactor * x;
  bg->my_bg_offset_y = kOffsetFactor * y;
  if (std::abs(x) + std::abs(y) > 0) bg->apply_background();
}

// Its guide squares are the size tool's.
void WRAP_platzhalter_tool_size_bg::on_create() { my_dist = 16; }

void WRAP_platzhalter_tool_size_bg::draw_guides(WRAP_platzhalter_obj_parent& owner) {
  draw_squares(owner);
  draw_caption(kCaption);
}

void WRAP_platzhalter_tool_size_bg::apply_effect(WRAP_platzhalter_obj_parent& owner) {
  auto* bg = dynamic_cast<WRAP_Background*>(&owner);
  if (!bg) return;
  // Measured against the placeholder's own image, not the background picture.
  const double w = bg->sprite_width(), h = bg->sprite_height();
  // Writes the background's own scale and leaves image_xscale alone, so the placeholder keeps its
  // size.
  if (w > 0) bg->my_bg_scale_x = span_x(*bg) / w;
  if (h > 0) bg->my_bg_scale_y = span_y(*bg) / h;
  bg->apply_background();
}

// It goes round its owner on the angle tool's circle.
void WRAP_platzhalter_tool_BG_number::on_create() { my_dist = 64; }

void WRAP_platzhalter_tool_BG_number::apply_effect(WRAP_platzhalter_obj_parent& owner) {
  auto* bg = dynamic_cast<WRAP_Background*>(&owner);
  if (!bg) return;
  const double d = direction_to(*bg);
  // place_on_circle reads this right after the effect, so the tool stays on the side it was
  // dragged to.
  image_angle = 180 - d;
  const double n = static_cast<double>(globals(scene()).global_list_of_BackGrounds_id.size());
  // A full turn passes every entry; the last step (index n) wraps to 0 in the apply.
  const int index = static_cast<int>(std::round(d / 360 * n));
  // Applies only when the index changes. With 8 images each step is 45 degrees: a direction of 90
  // gives 2, and it stays 2 up to just under 112.5, so small moves do not apply the image again.
  if (bg->my_background_image != index) {
    bg->my_background_image = index;
    bg->apply_background();
  }
}

}  // namespace vexo
