// A footprint looks only at the vertices of a model's outline; it must be
// the box every vertex gives, bit for bit, whatever the model, scale and
// heading.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "torvanel/brambolt/footprint.hpp"

namespace torvanel::brambolt {
namespace {

using common::Vector3;

constexpr float kInf = INFINITY;

// The box rule applied vertex after vertex, to every vertex in list order.
Footprint every_vertex(const std::vector<Vector3>& vertices, float scale, float sin_h,
                       float cos_h, float x, float y) {
  Footprint box{kInf, kInf, -kInf, -kInf};
  for (const Vector3& v : vertices) {
    const float a = v.x * scale, b = v.y * scale;
    const float wx = (a * cos_h - b * sin_h) + x, wy = (a * sin_h + b * cos_h) + y;
    if (wx < box.min_x) box.min_x = wx;
    if (wx > box.max_x) box.max_x = wx;
    if (wy < box.min_y) box.min_y = wy;
    if (wy > box.max_y) box.max_y = wy;
  }
  return box;
}

// `count` points on a circle of radius `radius`, each radius times a factor
// within `jitter` of 1.
void ring(std::mt19937& rng, std::vector<Vector3>& out, int count, float radius, float jitter) {
  std::uniform_real_distribution<float> factor(1 - jitter, 1 + jitter);
  for (int i = 0; i < count; ++i) {
    const double angle = 2 * M_PI * i / count;
    const float r = radius * factor(rng);
    out.push_back({static_cast<float>(r * std::cos(angle)), static_cast<float>(r * std::sin(angle)),
                   0});
  }
}

struct Model {
  std::string name;
  std::vector<Vector3> vertices;
};

std::vector<Model> models(std::mt19937& rng) {
  std::vector<Model> out;
  std::uniform_real_distribution<float> unit(-1, 1);
  for (int n = 0; n < 20; ++n) {  // trees, bushes and rocks: rings with a trunk and a tip
    Model m{"rings", {}};
    ring(rng, m.vertices, 6, 0.4f, 0.1f);
    ring(rng, m.vertices, 12, 3.0f, 0.15f);
    ring(rng, m.vertices, 12, 2.5f, 0.15f);
    ring(rng, m.vertices, 6, 1.5f, 0.2f);
    m.vertices.push_back({0, 0, 9});
    out.push_back(std::move(m));
  }
  for (int n = 0; n < 20; ++n) {  // clouds of points, off centre
    Model m{"cloud", {}};
    const float cx = 5 * unit(rng), cy = 5 * unit(rng);
    for (int i = 0; i < 40; ++i) m.vertices.push_back({cx + unit(rng), cy + 2 * unit(rng), 0});
    out.push_back(std::move(m));
  }
  // Rings just inside an outline of many points: some within the margin,
  // some just beyond it, where rounding comes closest to mattering.
  for (float depth : {1e-7f, 1e-6f, 1e-5f, 2e-5f, 3e-5f, 5e-5f, 1e-4f}) {
    Model m{"inner ring " + std::to_string(depth), {}};
    ring(rng, m.vertices, 720, 1.0f, 0.0f);
    ring(rng, m.vertices, 720, 1.0f - depth, 0.0f);
    out.push_back(std::move(m));
  }
  out.push_back({"collinear", {{-1, -1, 0}, {0, 0, 0}, {0.5f, 0.5f, 0}, {2, 2, 0}}});
  out.push_back({"one point", {{0.3f, -0.2f, 0}}});
  // Every count of vertices around a group of four.
  for (int count = 2; count <= 9; ++count) {
    Model m{std::to_string(count) + " points", {}};
    for (int i = 0; i < count; ++i) m.vertices.push_back({unit(rng), unit(rng), 0});
    out.push_back(std::move(m));
  }
  out.push_back({"repeated", std::vector<Vector3>(9, {1, 2, 3})});
  out.push_back({"square and centre",
                 {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {0, 0, 0}, {0.5f, 0, 0}}});
  out.push_back({"huge", {{-3e30f, 0, 0}, {3e30f, 1e30f, 0}, {0, -2e30f, 0}, {1, 1, 0}}});
  out.push_back({"tiny", {{-3e-30f, 0, 0}, {3e-30f, 1e-30f, 0}, {0, -2e-30f, 0}, {0, 0, 0}}});
  out.push_back({"subnormal", {{-1e-40f, 0, 0}, {1e-40f, 1e-40f, 0}, {0, -1e-40f, 0}, {0, 0, 0}}});
  out.push_back({"NaN vertex", {{-1, -1, 0}, {1, 1, 0}, {NAN, 0, 0}, {0, 0, 0}, {1, -1, 0}}});
  out.push_back({"infinite vertex", {{-1, -1, 0}, {1, 1, 0}, {kInf, 0, 0}, {0.1f, 0, 0}}});
  return out;
}

TEST(FootprintShape, BoundsLikeEveryVertexAtAnyScaleAndHeading) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> heading(-7, 7), position(0, 192), ordinary(0.5f, 2.0f);
  std::uniform_int_distribution<int> exponent(-24, 24);
  const float edges[] = {FootprintShape::kMinOutlineScale, FootprintShape::kMaxOutlineScale,
                         std::nextafter(FootprintShape::kMinOutlineScale, 0.0f),
                         std::nextafter(FootprintShape::kMaxOutlineScale, kInf),
                         1.0f, 0.0f, -1.0f, kInf, NAN};
  size_t pruned = 0;
  for (const Model& m : models(rng)) {
    const FootprintShape shape(m.vertices);
    ASSERT_EQ(shape.size(), m.vertices.size()) << m.name;
    if (shape.bounding_count(1.0f) < shape.size()) ++pruned;
    for (int i = 0; i < 3000; ++i) {
      float scale = ordinary(rng);
      if (i % 3 == 1) scale = std::ldexp(ordinary(rng), exponent(rng));
      if (i % 50 == 2) scale = edges[(i / 50) % std::size(edges)];
      const float h = i % 7 == 0 ? 0.0f : heading(rng);
      const float s = sinf(h), c = cosf(h);
      const float x = position(rng), y = position(rng);
      ASSERT_EQ(place_footprint(shape, scale, s, c, x, y),
                every_vertex(m.vertices, scale, s, c, x, y))
          << m.name << " scale " << scale << " heading " << h;
    }
  }
  // The outline leaves vertices out of most models, or nothing is tested.
  EXPECT_GT(pruned, 40u);
}

// Where an outline edge faces the heading, its two ends and any point just
// inside it nearly tie, and rounding decides which bounds the box. Points a
// few units in the last place inside the middle of every edge of a fine
// polygon, at headings that face the edges: the outline must keep them.
TEST(FootprintShape, KeepsPointsThatRoundingCanLiftPastTheOutline) {
  constexpr int kSides = 720;
  const double step = 2 * M_PI / kSides;
  std::vector<Vector3> vertices;
  for (int i = 0; i < kSides; ++i) {
    vertices.push_back({static_cast<float>(std::cos(i * step)),
                        static_cast<float>(std::sin(i * step)), 0});
  }
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> ulps(1, 8);
  for (int i = 0; i < kSides; ++i) {
    const Vector3& a = vertices[i];
    const Vector3& b = vertices[(i + 1) % kSides];
    const double inward = 1 - ulps(rng) * std::ldexp(1.0, -24);
    vertices.push_back({static_cast<float>((double{a.x} + b.x) / 2 * inward),
                        static_cast<float>((double{a.y} + b.y) / 2 * inward), 0});
  }
  const FootprintShape shape(vertices);
  std::uniform_int_distribution<int> edge(0, kSides - 1), quarter(0, 3);
  std::uniform_real_distribution<float> scale(0.5f, 2.0f), jitter(-1e-6f, 1e-6f);
  for (int n = 0; n < 20000; ++n) {
    // The heading that turns edge e's normal onto an axis.
    const float h = static_cast<float>(-(edge(rng) + 0.5) * step + quarter(rng) * M_PI / 2) +
                    jitter(rng);
    const float sc = scale(rng), s = sinf(h), c = cosf(h);
    ASSERT_EQ(place_footprint(shape, sc, s, c, 96, 96), every_vertex(vertices, sc, s, c, 96, 96))
        << "scale " << sc << " heading " << h;
  }
}

TEST(FootprintShape, KeepsEveryVertexOfModelsItCannotVouchFor) {
  const std::vector<Vector3> with_nan = {{-1, -1, 0}, {1, 1, 0}, {NAN, 0, 0}, {0, 0, 0}, {1, -1, 0}};
  const std::vector<Vector3> collinear = {{-1, -1, 0}, {0, 0, 0}, {2, 2, 0}};
  const std::vector<Vector3> square = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {0, 0, 0}};
  EXPECT_EQ(FootprintShape(with_nan).bounding_count(1), 5u);
  EXPECT_EQ(FootprintShape(collinear).bounding_count(1), 3u);
  EXPECT_EQ(FootprintShape(square).bounding_count(1), 4u);  // the centre is left out
  EXPECT_EQ(FootprintShape(square).bounding_count(1e-9f), 5u);  // but not at every scale
  EXPECT_EQ(FootprintShape(square).bounding_count(NAN), 5u);
  EXPECT_EQ(FootprintShape().bounding_count(1), 0u);
}

}  // namespace
}  // namespace torvanel::brambolt
