#include "torvanel/brambolt/footprint.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "lanes.hpp"
#include "obstacles.hpp"

namespace torvanel::brambolt {
namespace {

// A point of the model's plan, in double precision: every float converts
// exactly, and the differences and products below err by far less than the
// margins they are compared with.
struct PlanPoint {
  double x, y;
};

double cross(const PlanPoint& o, const PlanPoint& a, const PlanPoint& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The convex hull of `points`, counter-clockwise, without points in the
// middle of an edge (Andrew's monotone chain).
std::vector<PlanPoint> convex_hull(std::vector<PlanPoint> points) {
  std::sort(points.begin(), points.end(), [](const PlanPoint& a, const PlanPoint& b) {
    return a.x < b.x || (a.x == b.x && a.y < b.y);
  });
  if (points.size() < 3) return points;
  std::vector<PlanPoint> hull(2 * points.size());
  size_t k = 0;
  for (const PlanPoint& p : points) {  // lower chain
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
    hull[k++] = p;
  }
  for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {  // upper chain
    while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  hull.resize(k - 1);  // the last point is the first
  return hull;
}

// How far `p` lies inside the convex polygon `hull` (counter-clockwise):
// its distance to the nearest edge's line, negative outside.
double depth_inside(const std::vector<PlanPoint>& hull, const PlanPoint& p) {
  double depth = INFINITY;
  for (size_t i = 0; i < hull.size(); ++i) {
    const PlanPoint& a = hull[i];
    const PlanPoint& b = hull[(i + 1) % hull.size()];
    depth = std::min(depth, cross(a, b, p) / std::hypot(b.x - a.x, b.y - a.y));
  }
  return depth;
}

// Whether each vertex can bound a footprint. A footprint's extreme in any
// direction is, exactly, reached at a vertex of the plan's convex hull.
// Computed in single precision, each turned and scaled coordinate errs by
// at most 3 * 2^-24 * scale * M, M the largest |x| + |y| of the model (the
// sine and cosine are at most 1, and their squares sum to 1 within 2^-22);
// so a vertex deeper inside the hull than 2 * 3 * 2^-24 * M (and a hair)
// can never come out beyond the vertex that bounds the exact box. Moving
// the box afterwards rounds monotonically and keeps the order. The margin below is 2^-16 * M, far beyond that, and holds
// at every scale in range: there no product overflows or, with M at least
// 2^-80, loses digits to underflow that the margin does not cover.
std::vector<bool> bounding_vertices(std::span<const common::Vector3> vertices) {
  std::vector<bool> bounding(vertices.size(), true);
  std::vector<PlanPoint> plan;
  plan.reserve(vertices.size());
  double reach = 0;  // M
  for (const common::Vector3& v : vertices) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) return bounding;
    plan.push_back({v.x, v.y});
    reach = std::max(reach, std::fabs(plan.back().x) + std::fabs(plan.back().y));
  }
  if (reach < 0x1p-80 || reach > 0x1p100) return bounding;
  const std::vector<PlanPoint> hull = convex_hull(plan);
  if (hull.size() < 3) return bounding;
  const double margin = reach * 0x1p-16;
  for (size_t i = 0; i < plan.size(); ++i) bounding[i] = !(depth_inside(hull, plan[i]) > margin);
  return bounding;
}

}  // namespace

FootprintShape::FootprintShape(std::span<const common::Vector3> vertices) {
  const std::vector<bool> bounding = bounding_vertices(vertices);
  x_.reserve(vertices.size());
  y_.reserve(vertices.size());
  for (bool outline : {true, false}) {
    for (size_t i = 0; i < vertices.size(); ++i) {
      if (bounding[i] != outline) continue;
      x_.push_back(vertices[i].x);
      y_.push_back(vertices[i].y);
    }
    if (outline) outline_ = x_.size();
  }
}

namespace {

// The turned, scaled and moved x and y of four vertices, each lane with the
// rounding of the one-vertex rule.
struct Placed {
  Lanes x, y;
};

Placed place_four(Lanes vx, Lanes vy, float scale, float sin_h, float cos_h, float x, float y) {
  const Lanes a = vx * scale;
  const Lanes b = vy * scale;
  return {(a * cos_h - b * sin_h) + x, (a * sin_h + b * cos_h) + y};
}

// The smallest and the largest lane, found by comparisons that keep the
// left operand unless the right one is strictly beyond it: a NaN lane is
// never taken, and of lanes that tie the leftmost is kept.
float lowest(Lanes v) {
  const Lanes swapped = swap_pairs(v);
  const Lanes pairs = swapped < v ? swapped : v;  // lanes 0 and 2 hold the pairs' minima
  const Lanes halves = swap_halves(pairs);
  return halves[0] < pairs[0] ? halves[0] : pairs[0];
}

float highest(Lanes v) {
  const Lanes swapped = swap_pairs(v);
  const Lanes pairs = swapped > v ? swapped : v;
  const Lanes halves = swap_halves(pairs);
  return halves[0] > pairs[0] ? halves[0] : pairs[0];
}

}  // namespace

Footprint place_footprint(const FootprintShape& shape, float scale, float sin_h, float cos_h,
                          float x, float y) {
  // Four vertices at a time, each lane keeping its own extremes, then the
  // lanes' extremes; written as comparisons, not min/max, so that a NaN
  // coordinate changes nothing. A vertex seen twice changes no extreme: the
  // last, partial group of four is the last four vertices, overlapping the
  // group before it, and a shape of fewer than four repeats its last
  // vertex. Lanes see the vertices in another order than one at a time
  // would, so where +0 and -0 tie either may be kept; no comparison tells
  // them apart.
  const size_t count = shape.bounding_count(scale);
  if (count == 0) return {kInf, kInf, -kInf, -kInf};
  const float* xs = shape.x();
  const float* ys = shape.y();
  Lanes min_x = {kInf, kInf, kInf, kInf}, min_y = min_x;
  Lanes max_x = -min_x, max_y = -min_x;
  auto take = [&](const Placed& p) {
    min_x = p.x < min_x ? p.x : min_x;
    max_x = p.x > max_x ? p.x : max_x;
    min_y = p.y < min_y ? p.y : min_y;
    max_y = p.y > max_y ? p.y : max_y;
  };
  if (count < 4) {
    const size_t last = count - 1;
    const size_t at[4] = {0, std::min<size_t>(1, last), std::min<size_t>(2, last), last};
    take(place_four(Lanes{xs[at[0]], xs[at[1]], xs[at[2]], xs[at[3]]},
                    Lanes{ys[at[0]], ys[at[1]], ys[at[2]], ys[at[3]]}, scale, sin_h, cos_h, x, y));
  } else {
    for (size_t i = 0;; i += 4) {
      i = std::min(i, count - 4);
      Lanes vx, vy;
      std::memcpy(&vx, xs + i, sizeof vx);
      std::memcpy(&vy, ys + i, sizeof vy);
      take(place_four(vx, vy, scale, sin_h, cos_h, x, y));
      if (i + 4 == count) break;
    }
  }
  return {lowest(min_x), lowest(min_y), highest(max_x), highest(max_y)};
}

}  // namespace torvanel::brambolt
