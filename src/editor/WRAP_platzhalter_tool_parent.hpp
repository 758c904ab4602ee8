#pragma once
// Tools: short-lived handles that edit one placeholder, their owner. A right release over a
// placeholder makes one; the user drags it with the left button, and each dragged frame applies
// its effect to the owner. A tool goes by itself 12 seconds after it was made (2 seconds after a
// drag ends), and at once when its owner moves, is deactivated or goes.
//
// The six tools are siblings, not one another's children: the right-button cycles ask whether a
// tool of one kind exists, and a kind must not count another.
#include "editor/WRAP_platzhalter_obj_parent.hpp"
#include "runtime/scene.hpp"

namespace vexo {

class WRAP_Background;
class WRAP_link;

class WRAP_platzhalter_tool_parent : public Entity {
  VEXO_ENTITY(WRAP_platzhalter_tool_parent, Entity)
 public:
  static constexpr int kLifeTimer = 11;
  static constexpr int kLifeSeconds = 12;
  static constexpr int kDraggedLifeSeconds = 2;
  static constexpr double kScale = 4;

  EntityId my_owner = kNoone;  // set by the creator right after creation
  double my_dist = 64;
  double my_owner_old_x = -1, my_owner_old_y = -1;  // (-1, -1): not recorded yet
  int my_follow_mouse = 0;

  void on_create();
  void on_timer(int timer) override;
  void on_left_held() override;
  void on_end_draw() override;

  // The owner while it exists and is active; null otherwise.
  WRAP_platzhalter_obj_parent* owner() const;


 protected:
  // The first of the end-of-drawing steps: guides in most tools.
  virtual void draw_guides(WRAP_platzhalter_obj_parent& owner) {}
  // What one dragged frame does to the owner, the tool already at the pointer.
  virtual void apply_effect(WRAP_platzhalter_obj_parent& owner) {}
  // The last step; the tools on a circle round their owner stand there.
  virtual void place(WRAP_platzhalter_obj_parent& owner) {}

  // Direction from the tool to its owner, degrees counter-clockwise.
  double direction_to(const Entity& owner) const;
  // The tool on the circle of radius my_dist round the owner, at its own rotation.
  void place_on_circle(const Entity& owner);
  // Twice the distance to the tool on each axis, at least 32 pixels.
  double span_x(const Entity& owner) const;
  double span_y(const Entity& owner) const;
  // The size tool's guide squares: my_dist and five times it, black with a white shadow.
  void draw_squares(const Entity& owner);
  // A caption under the tool, black with a white shadow.
  void draw_caption(const char* caption);
};

// Turns its owner: the owner points from the tool to itself.
class WRAP_platzhalter_tool_angle : public WRAP_platzhalter_tool_parent {
  VEXO_ENTITY(WRAP_platzhalter_tool_angle, WRAP_platzhalter_tool_parent)
 public:
  void on_create();

 protected:
  void draw_guides(WRAP_platzhalter_obj_parent& owner) override;
  void apply_effect(WRAP_platzhalter_obj_parent& owner) override;
  void place(WRAP_platzhalter_obj_parent& owner) override { place_on_circle(owner); }
};

// Resizes its owner to twice the tool's distance on each axis.
class WRAP_platzhalter_tool_size : public WRAP_platzhalter_tool_parent {
  VEXO_ENTITY(WRAP_platzhalter_tool_size, WRAP_platzhalter_tool_parent)
 public:
  void on_create();

 protected:
  void draw_guides(WRAP_platzhalter_obj_parent& owner) override { draw_squares(owner); }
  void apply_effect(WRAP_platzhalter_obj_parent& owner) override;
};

// Sets one end of its link placeholder to the linkable placeholder beneath it; two come at once.
class WRAP_platzhalter_tool_link : public WRAP_platzhalter_tool_parent {
  VEXO_ENTITY(WRAP_platzhalter_tool_link, WRAP_platzhalter_tool_parent)
 public:
  int my_link_number = 1;  // the end it sets

  void on_create();

 protected:
  void draw_guides(WRAP_platzhalter_obj_parent& owner) override;
  void apply_effect(WRAP_platzhalter_obj_parent& owner) override;
};

// Background tools: they edit a background placeholder and apply it at once.
class WRAP_platzhalter_tool_BGxy : public WRAP_platzhalter_tool_parent {
  VEXO_ENTITY(WRAP_platzhalter_tool_BGxy, WRAP_platzhalter_tool_parent)
 public:
  static constexpr const char* kCaption = "  x y offset";
  void on_create();

 protected:
  void draw_guides(WRAP_platzhalter_obj_parent& owner) override { draw_caption(kCaption); }
  void apply_effect(WRAP_platzhalter_obj_parent& owner) override;
};

class WRAP_platzhalter_tool_size_bg : public WRAP_platzhalter_tool_parent {
  VEXO_ENTITY(WRAP_platzhalter_tool_size_bg, WRAP_platzhalter_tool_parent)
 public:
  static constexpr const char* kCaption = "scale background";
  void on_create();

 protected:
  void draw_guides(WRAP_platzhalter_obj_parent& owner) override;
  void apply_effect(WRAP_platzhalter_obj_parent& owner) override;
};

class WRAP_platzhalter_tool_BG_number : public WRAP_platzhalter_tool_parent {
  VEXO_ENTITY(WRAP_platzhalter_tool_BG_number, WRAP_platzhalter_tool_parent)
 public:
  static constexpr const char* kCaption = "select image";
  void on_create();

 protected:
  void draw_guides(WRAP_platzhalter_obj_parent& owner) override { draw_caption(kCaption); }
  void apply_effect(WRAP_platzhalter_obj_parent& owner) override;
  void place(WRAP_platzhalter_obj_parent& owner) override { place_on_circle(owner); }
};

// A tool of the type for `owner` at (x, y), in front of it.
template <class Tool>
Tool& make_tool(WRAP_platzhalter_obj_parent& owner, double x, double y) {
  const double d = owner.depth - WRAP_platzhalter_obj_parent::kToolDepthOffset;
  auto& tool = owner.scene().create<Tool>(x, y, [d](Tool& t) { t.depth = d; });
  tool.my_owner = owner.id();
  return tool;
}

// Destroys every tool of the type; whether there was one.
template <class Tool>
bool destroy_tools(Scene& scene) {
  bool any = false;
  scene.for_each<Tool>([&](Tool& t) {
    scene.destroy(t);
    any = true;
  });
  return any;
}

}  // namespace vexo
