#pragma once
// Image areas: an entity's image box, scaled and turned with it, as an oriented box. Overlap and
// point tests use these, never the physics fixtures.
namespace vexo {

class Entity;

// Corners in the order (u0,v0) (u1,v0) (u1,v1) (u0,v1) of the image's own axes: 0-1 runs along
// the image's width, 0-3 along its height.
struct ImageArea {
  double x[4], y[4];
};

struct AreaBounds {
  double x0, y0, x1, y1;
};

// False when the entity has no area (no image, or a zero size or scale). Kept in the entity until
// its geometry or the catalogue changes, so resting entities cost no trigonometry.
bool image_area(const Entity& e, ImageArea& out);
// The area the entity would have standing at (x, y), everything else as it is.
bool image_area_at(const Entity& e, double x, double y, ImageArea& out);

AreaBounds bounds_of(const ImageArea& a);
// Inside is the image's own half-open pixel range: [0, 1) of both edges from corner 0.
bool area_holds(const ImageArea& a, double x, double y);
// How far the point lies from the box; 0 inside it.
double area_distance(const ImageArea& a, double x, double y);
// Separating axes; boxes that only touch do not overlap.
bool areas_meet(const ImageArea& a, const ImageArea& b);

}  // namespace vexo
