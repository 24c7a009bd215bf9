# The Debian package brambolt_<version>_amd64.deb: everything the install
# rules install, under /usr. scripts/package builds it from the release
# build.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brambolt)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "the brambolt authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "bakes a game world's procedural scenery into placement files")
set(CPACK_PACKAGE_DESCRIPTION
  "brambolt runs the hash-driven procedure that places a game world's trees, \
rocks and bushes offline, landblock by landblock, and writes one JSON line per \
placed object, so that servers, renderers and clients read the same \
placements. With brambolt-verify (checks a bake), brambolt-preview (draws one \
landblock as SVG), brambolt-synth (writes a synthetic world), and the CMake \
package torvanel: the archive reader, record decoders and bake engine as \
static libraries with their headers.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The shared libraries the programs link (dpkg-shlibdeps finds them).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# find_package(torvanel) also finds fmt, the libraries' one dependency.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libfmt-dev, bash-completion")

include(CPack)
