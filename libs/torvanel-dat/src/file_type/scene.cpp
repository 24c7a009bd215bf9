/*
 * Decodes a scene as an id, a u32 count and that many object descriptions, with reservation capped
 * at kObjectDescSize bytes per object.
 */
#include "torvanel/dat/file_type/scene.hpp"

namespace torvanel::dat {

common::ReadResult<Scene> Scene::unpack(std::span<const uint8_t> bytes) {
  common::Reader r(bytes);
  Scene scene;
  TV_TRY(scene.id, r.u32());
  TV_TRY(uint32_t count, r.u32());
  TV_TRY(scene.objects, common::read_list<ObjectDesc>(r, count, kObjectDescSize,
                                                      ObjectDesc::read));
  return scene;
}

}  // namespace torvanel::dat
