#include "torvanel/common/id_map.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace torvanel::common {
namespace {

// A value that cannot move: the map must keep it where it was made.
struct Pinned {
  explicit Pinned(uint32_t v) : value(v) {}
  Pinned(const Pinned&) = delete;
  Pinned& operator=(const Pinned&) = delete;
  uint32_t value;
};

// Ids shaped like the records a bake looks up, and shapes that crowd a
// multiplicative hash or a table's end: consecutive, strided in the low
// half, in the high byte only, counted down from the largest id.
std::vector<uint32_t> ids_of(uint32_t first, uint32_t stride, uint32_t count) {
  std::vector<uint32_t> ids;
  for (uint32_t i = 0; i < count; ++i) ids.push_back(first + i * stride);
  return ids;
}

TEST(IdMap, FindsEveryIdAtTheAddressItWasGivenThroughGrowth) {
  const std::vector<std::vector<uint32_t>> cases = {
      ids_of(0, 1, 3000),                  // from id 0, which is no empty mark
      ids_of(0x12000000, 1, 700),          // scenes
      ids_of(0x01000000, 0x10000, 2000),   // only the middle bits differ
      ids_of(0, 0x01000000, 256),          // only the high byte differs
      ids_of(0xFFFFFFFF, 0xFFFFFFFF, 1500),  // counting down to the end
      ids_of(0x02000001, 0x00010003, 5000),
  };
  for (const std::vector<uint32_t>& ids : cases) {
    SCOPED_TRACE(testing::Message() << "first id 0x" << std::hex << ids.front());
    IdMap<Pinned> map;
    EXPECT_EQ(map.find(ids.front()), nullptr);
    std::vector<const Pinned*> given;
    for (uint32_t i = 0; i < ids.size(); ++i) {
      auto [value, made] = map.try_emplace(ids[i], i);
      ASSERT_TRUE(made);
      given.push_back(value);
    }
    EXPECT_EQ(map.size(), ids.size());
    for (uint32_t i = 0; i < ids.size(); ++i) {
      ASSERT_EQ(map.find(ids[i]), given[i]) << "id 0x" << std::hex << ids[i];
      EXPECT_EQ(given[i]->value, i);
    }
    // Ids next to the ones put in, which the table must not confuse with them.
    const std::set<uint32_t> put(ids.begin(), ids.end());
    for (uint32_t id : ids) {
      for (uint32_t neighbour : {id + 1, id - 1, id ^ 0x80000000u}) {
        if (!put.contains(neighbour)) {
          EXPECT_EQ(map.find(neighbour), nullptr) << "id 0x" << std::hex << neighbour;
        }
      }
    }
  }
}

TEST(IdMap, KeepsTheFirstValueOfAnIdAndLeavesTheArgumentsAlone) {
  IdMap<std::string> map;
  auto [first, made_first] = map.try_emplace(7, "seven");
  ASSERT_TRUE(made_first);
  std::string other = "not seven";
  auto [again, made_again] = map.try_emplace(7, std::move(other));
  EXPECT_FALSE(made_again);
  EXPECT_EQ(again, first);
  EXPECT_EQ(*map.find(7), "seven");
  EXPECT_EQ(other, "not seven");  // NOLINT(bugprone-use-after-move): must be untouched
  EXPECT_EQ(map.size(), 1u);
}

TEST(IdMap, AMovedMapKeepsItsValuesWhereTheyWere) {
  IdMap<Pinned> map;
  std::vector<const Pinned*> given;
  for (uint32_t id = 0; id < 100; ++id) given.push_back(map.try_emplace(id * 977, id).first);
  IdMap<Pinned> moved = std::move(map);
  for (uint32_t id = 100; id < 1000; ++id) given.push_back(moved.try_emplace(id * 977, id).first);
  IdMap<Pinned> assigned;
  assigned.try_emplace(5, 5u);
  assigned = std::move(moved);
  EXPECT_EQ(assigned.find(5), nullptr);
  for (uint32_t id = 0; id < 1000; ++id) {
    ASSERT_EQ(assigned.find(id * 977), given[id]);
    EXPECT_EQ(given[id]->value, id);
  }
}

}  // namespace
}  // namespace torvanel::common
