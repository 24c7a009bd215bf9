# One manual page per program, made at build time by help2man from the
# program's own --help and the hand-written sections of man/<program>.h2m.
# The version is the project's, whatever the program's --version prints.

find_program(HELP2MAN help2man REQUIRED)

set(brambolt_man_pages "")
foreach(program IN LISTS BRAMBOLT_PROGRAMS)
  set(sections ${PROJECT_SOURCE_DIR}/man/${program}.h2m)
  set(page ${PROJECT_BINARY_DIR}/man/${program}.1)
  if(NOT EXISTS ${sections})
    message(FATAL_ERROR "${program} has no manual page sections: write man/${program}.h2m")
  endif()
  # The help texts are UTF-8: help2man's default C locale would mangle them.
  add_custom_command(OUTPUT ${page}
    COMMAND ${HELP2MAN} --locale=C.UTF-8 --no-info --no-discard-stderr
            "--version-string=${program} ${PROJECT_VERSION}"
            --include=${sections} --output=${page} $<TARGET_FILE:${program}>
    DEPENDS ${program} ${sections}
    COMMENT "Manual page ${program}(1)"
    VERBATIM)
  list(APPEND brambolt_man_pages ${page})
endforeach()

add_custom_target(manpages ALL DEPENDS ${brambolt_man_pages})
install(FILES ${brambolt_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
