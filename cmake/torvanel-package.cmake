# The archive reader, the record decoders and the bake engine as the CMake
# package `torvanel`: find_package(torvanel CONFIG) gives torvanel::common,
# torvanel::dat and torvanel::brambolt with their public headers.

include(CMakePackageConfigHelpers)

set(TORVANEL_INSTALLED_LIBRARIES torvanel_common torvanel_dat torvanel_brambolt)
set(torvanel_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/torvanel)

set_target_properties(torvanel_common PROPERTIES EXPORT_NAME common)
set_target_properties(torvanel_dat PROPERTIES EXPORT_NAME dat)
set_target_properties(torvanel_brambolt PROPERTIES EXPORT_NAME brambolt)

# Consumers compile our headers' inline code: they need C++23 and, for
# bit-exact placements, the same ban on fused multiply-add as this build.
target_compile_features(torvanel_common INTERFACE cxx_std_23)
target_compile_options(torvanel_common INTERFACE $<INSTALL_INTERFACE:-ffp-contract=off>)

install(TARGETS ${TORVANEL_INSTALLED_LIBRARIES} EXPORT torvanelTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
# Only the public headers: each library's include/ tree.
foreach(library IN LISTS TORVANEL_INSTALLED_LIBRARIES)
  get_target_property(library_dir ${library} SOURCE_DIR)
  install(DIRECTORY ${library_dir}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
endforeach()

install(EXPORT torvanelTargets NAMESPACE torvanel:: DESTINATION ${torvanel_cmake_dir})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/torvanelConfig.cmake.in
  ${PROJECT_BINARY_DIR}/torvanelConfig.cmake
  INSTALL_DESTINATION ${torvanel_cmake_dir})
# Before 1.0 a minor version may break the interface.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/torvanelConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/torvanelConfig.cmake
              ${PROJECT_BINARY_DIR}/torvanelConfigVersion.cmake
        DESTINATION ${torvanel_cmake_dir})
