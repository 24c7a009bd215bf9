/*
 * Tests Scene::unpack on records made of an id, an object count and 76-byte ObjectDesc entries.
 * One test lays out an object word by word to pin each field's offset. Others round-trip scenes
 * through writer::encode and cut a record at every length, checking that only cuts inside an
 * object's frame carry field contexts. The last gives an object count far beyond the data.
 */
#include "torvanel/dat/file_type/scene.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "record_test_support.hpp"
#include "torvanel/writer/byte_writer.hpp"
#include "torvanel/writer/encode_scene.hpp"

namespace torvanel::dat {
namespace {

using writer::ByteWriter;

// Every field distinct, so that a swapped or shifted field shows.
ObjectDesc sample_object(uint32_t obj_id) {
  ObjectDesc d;
  d.obj_id = obj_id;
  // The origin is 1..3 and the quaternion 4..7, matching the first seven floats of the hand-laid
  // object.
  d.frame = {{1, 2, 3}, {4, 5, 6, 7}};
  d.frequency = 8;
  d.displace_x = 9;
  d.displace_y = 10;
  d.min_scale = 11;
  d.max_scale = 12;
  d.max_rotation = 13;
  d.min_slope = 14;
  d.max_slope = 15;
  d.extra_value_1 = 16;
  d.extra_value_2 = 17;
  d.skip_flag = 1;
  return d;
}

TEST(Scene, ObjectFieldsSitAtTheirWireOffsets) {
  // Written field by field, independently of the encoder.
  ByteWriter w;
  w.u32(0x12000005);
  w.u32(1);
  w.u32(0x01000ABC);
  // Seven frame floats and eight more float fields: 60 bytes after obj_id.
  for (int i = 1; i <= 15; ++i) w.f32(static_cast<float>(i));
  // Three u32 fields; the last is skip_flag, set to 18 here instead of sample_object's 1.
  for (uint32_t i = 16; i <= 18; ++i) w.u32(i);
  w.u32(0xDEADBEEF);  // trailing bytes are ignored

  auto scene = Scene::unpack(w.data());
  ASSERT_TRUE(scene) << scene.error().text();
  EXPECT_EQ(scene->id, 0x12000005u);
  ASSERT_EQ(scene->objects.size(), 1u);
  ObjectDesc expected = sample_object(0x01000ABC);
  expected.skip_flag = 18;
  EXPECT_EQ(scene->objects[0], expected);
}

TEST(Scene, RoundTripsInStreamOrder) {
  for (size_t count : {0, 1, 3}) {
    Scene scene{0x12000001, {}};
    for (size_t i = 0; i < count; ++i) {
      // Ids count down, so a decoder that sorted objects would not compare equal.
      scene.objects.push_back(sample_object(0x01000000 + static_cast<uint32_t>(count - i)));
    }
    const Bytes bytes = writer::encode(scene);
    // 8 header bytes, plus 76 per object: 4 for obj_id, 60 of floats, 12 of u32.
    ASSERT_EQ(bytes.size(), 8 + 76 * count);
    auto decoded = Scene::unpack(bytes);
    ASSERT_TRUE(decoded) << decoded.error().text();
    EXPECT_EQ(*decoded, scene) << count;
  }
}

TEST(Scene, CutAnywhereFailsWithTheFrameContextsOnly) {
  const Bytes bytes = writer::encode(Scene{0x12000001, {sample_object(0x01000001)}});
  expect_every_cut<Scene>(bytes, [](size_t length) -> std::optional<CutFailure> {
    // The frame spans bytes 12..39: origin 12..23, orientation 24..39.
    Contexts expected;
    // Example: a cut at 17 leaves 5 frame bytes, and (17 - 12) / 4 = 1, so the origin's 'y' fails.
    // A cut at 30 gives (30 - 24) / 4 = 1, so the quaternion's 'x' fails.
    if (length >= 12 && length < 24) {
      expected = {"While parsing field '" + std::string(1, "xyz"[(length - 12) / 4]) +
                      "' in Vector3",
                  "While parsing field 'origin' in Frame"};
    } else if (length >= 24 && length < 40) {
      expected = {"While parsing field '" + std::string(1, "wxyz"[(length - 24) / 4]) +
                      "' in Quaternion",
                  "While parsing field 'orientation' in Frame"};
    }
    // Outside the frame the expected context list stays empty, and it is still checked.
    return CutFailure{kEndOfData, expected};
  });
}

TEST(Scene, CountBeyondTheDataEndsInEndOfData) {
  Bytes bytes = writer::encode(Scene{0x12000001, {sample_object(0x01000001)}});
  // Bytes 4..7 hold the object count; all 0xFF asks for far more objects than the one present.
  bytes[4] = bytes[5] = bytes[6] = bytes[7] = 0xFF;
  auto scene = Scene::unpack(bytes);
  ASSERT_FALSE(scene);
  EXPECT_EQ(scene.error().text(), kEndOfData);
}

}  // namespace
}  // namespace torvanel::dat
