# One bash completion file serves every program. bash-completion loads a
# command's completion lazily from a file named after the command, so the
# file is installed once per program name.

foreach(program IN LISTS BRAMBOLT_PROGRAMS)
  install(FILES ${PROJECT_SOURCE_DIR}/completion/brambolt.bash
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions
          RENAME ${program})
endforeach()
