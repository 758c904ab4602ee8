#include "runtime/image_area.hpp"

#include <algorithm>
#include <cmath>

#include "platform/services.hpp"
#include "platform/sprites.hpp"
#include "base/direction.hpp"
#include "runtime/scene.hpp"

namespace vexo {

namespace {

// The corners of the image of `s` at (x, y) with the entity's scale and angle.
bool corners(const Entity& e, const SpriteInfo* s, double x, double y, double (&cx)[4], double (&cy)[4]) {
  const double xs = e.image_xscale, ys = e.image_yscale;
  if (!s || s->width <= 0 || s->height <= 0 || xs == 0 || ys == 0) return false;
  const double u0 = -s->xorigin * xs, u1 = (s->width - s->xorigin) * xs;
  const double v0 = -s->yorigin * ys, v1 = (s->height - s->yorigin) * ys;
  const double a = degrees_to_radians(e.image_angle);
  // Unturned images (most of them) skip the trigonometry: cos(±0) is 1 and sin(±0) is ±0.
  const double ca = a == 0 ? 1.0 : std::cos(a), sa = a == 0 ? a : std::sin(a);
  const double us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
  for (int i = 0; i < 4; ++i) {
    cx[i] = x + us[i] * ca + vs[i] * sa;
    cy[i] = y - us[i] * sa + vs[i] * ca;
  }
  return true;
}

void project(const ImageArea& c, double ax, double ay, double& lo, double& hi) {
  lo = hi = c.x[0] * ax + c.y[0] * ay;
  for (int i = 1; i < 4; ++i) {
    const double p = c.x[i] * ax + c.y[i] * ay;
    lo = std::min(lo, p);
    hi = std::max(hi, p);
  }
}

}  // namespace

bool image_area(const Entity& e, ImageArea& out) {
  const SpriteCatalog& cat = e.services().sprites();
  Entity::AreaCache& cache = e.area_;
  if (cache.generation != cat.generation()) {
    cache.generation = cat.generation();
    cache.has_area = corners(e, cat.get(e.sprite_index), e.x, e.y, cache.x, cache.y);
  }
  if (!cache.has_area) return false;
  std::copy(cache.x, cache.x + 4, out.x);
  std::copy(cache.y, cache.y + 4, out.y);
  return true;
}

bool image_area_at(const Entity& e, double x, double y, ImageArea& out) {
  return corners(e, e.services().sprites().get(e.sprite_index), x, y, out.x, out.y);
}

AreaBounds bounds_of(const ImageArea& c) {
  AreaBounds b{c.x[0], c.y[0], c.x[0], c.y[0]};
  for (int i = 1; i < 4; ++i) {
    b.x0 = std::min(b.x0, c.x[i]);
    b.x1 = std::max(b.x1, c.x[i]);
    b.y0 = std::min(b.y0, c.y[i]);
    b.y1 = std::max(b.y1, c.y[i]);
  }
  return b;
}

bool area_holds(const ImageArea& c, double px, double py) {
  // Image coordinates of the point as fractions of the two image edges.
  const double ex = c.x[1] - c.x[0], ey = c.y[1] - c.y[0];
  const double fx = c.x[3] - c.x[0], fy = c.y[3] - c.y[0];
  const double dx = px - c.x[0], dy = py - c.y[0];
  const double u = (dx * ex + dy * ey) / (ex * ex + ey * ey);
  const double v = (dx * fx + dy * fy) / (fx * fx + fy * fy);
  return u >= 0 && u < 1 && v >= 0 && v < 1;
}

double area_distance(const ImageArea& c, double px, double py) {
  if (area_holds(c, px, py)) return 0;
  // The nearest point of the box: the point's image coordinates held to the edges (the two edges
  // are at right angles, so this is the nearest).
  const double ex = c.x[1] - c.x[0], ey = c.y[1] - c.y[0];
  const double fx = c.x[3] - c.x[0], fy = c.y[3] - c.y[0];
  const double dx = px - c.x[0], dy = py - c.y[0];
  const double ee = ex * ex + ey * ey, ff = fx * fx + fy * fy;
  const double u = ee > 0 ? std::clamp((dx * ex + dy * ey) / ee, 0.0, 1.0) : 0;
  const double v = ff > 0 ? std::clamp((dx * fx + dy * fy) / ff, 0.0, 1.0) : 0;
  return std::hypot(dx - u * ex - v * fx, dy - u * ey - v * fy);
}

bool areas_meet(const ImageArea& a, const ImageArea& b) {
  // The edge normals of both boxes.
  for (const ImageArea* c : {&a, &b}) {
    for (int i = 0; i < 2; ++i) {
      const double ex = c->x[i + 1] - c->x[i], ey = c->y[i + 1] - c->y[i];
      const double ax = -ey, ay = ex;
      double alo, ahi, blo, bhi;
      project(a, ax, ay, alo, ahi);
      project(b, ax, ay, blo, bhi);
      if (ahi <= blo || bhi <= alo) return false;
    }
  }
  return true;
}

}  // namespace vexo
