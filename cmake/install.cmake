# What `cmake --install` puts under the prefix: the programs, their manual
# pages and bash completion (cmake/manpages.cmake, cmake/completion.cmake),
# the user documentation and the libraries' CMake package
# (cmake/torvanel-package.cmake). Nothing else: no tests, benchmarks, fuzz
# targets, check programs or test support.

# Every program a user runs. Each one also needs man/<program>.h2m (its
# manual page) and a line in completion/brambolt.bash.
set(BRAMBOLT_PROGRAMS
  brambolt
  brambolt-verify
  brambolt-synth
  brambolt-preview
  brambolt-map
  brambolt-explain
  brambolt-diff
)

# Appends to `out` the executable targets named brambolt or brambolt-* that
# directory `dir` and the directories below it define.
function(brambolt_collect_programs dir out)
  set(found "")
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE" AND target MATCHES "^brambolt(-[a-z0-9]+)*$")
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    brambolt_collect_programs("${subdir}" below)
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# A program left out of the list would be built but never installed,
# documented or completed.
brambolt_collect_programs("${PROJECT_SOURCE_DIR}" defined_programs)
foreach(program IN LISTS defined_programs)
  if(NOT program IN_LIST BRAMBOLT_PROGRAMS)
    message(FATAL_ERROR "${program} is not in BRAMBOLT_PROGRAMS (cmake/install.cmake)")
  endif()
endforeach()

install(TARGETS ${BRAMBOLT_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES README.md docs/OUTPUT_FORMAT.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

include(${CMAKE_CURRENT_LIST_DIR}/manpages.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/completion.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/torvanel-package.cmake)

# Builds exactly what the install rules take, without the tests and
# benchmarks that building everything also compiles.
add_custom_target(installables)
add_dependencies(installables ${BRAMBOLT_PROGRAMS} ${TORVANEL_INSTALLED_LIBRARIES} manpages)

# The list for scripts/check-install, which checks each program's install.
list(JOIN BRAMBOLT_PROGRAMS "\n" programs_text)
file(WRITE ${PROJECT_BINARY_DIR}/programs.txt "${programs_text}\n")
