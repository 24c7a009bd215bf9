// Scene records of any length and content decode or fail cleanly; a
// decoded scene never holds more objects than its bytes could carry, and
// decodes alike from exactly the bytes its objects fill.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "torvanel/dat/file_type/scene.hpp"

using torvanel::dat::Scene;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  auto scene = Scene::unpack(bytes);
  if (!scene) {
    if (scene.error().text().empty()) __builtin_trap();
    return 0;
  }
  const size_t used = 8 + scene->objects.size() * Scene::kObjectDescSize;
  if (used > size) __builtin_trap();
  // Compared as stored bits: a NaN field must compare equal to itself.
  auto exact = Scene::unpack(bytes.first(used));
  if (!exact || exact->id != scene->id || exact->objects.size() != scene->objects.size()) {
    __builtin_trap();
  }
  if (!scene->objects.empty() &&
      std::memcmp(exact->objects.data(), scene->objects.data(),
                  scene->objects.size() * sizeof(scene->objects[0])) != 0) {
    __builtin_trap();
  }
  return 0;
}
