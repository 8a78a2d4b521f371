# cmake --install: where each file of an installation goes (GNUInstallDirs).
#
#   PREFIX/lib/quillon/         engine64, engine32 and their data files: the
#                               engine finds the bitbases and the book beside
#                               itself, whatever folder a GUI starts it in
#   PREFIX/bin/quillon          a symbolic link to lib/quillon/engine64
#   PREFIX/bin/quillon32        the same for engine32, where it is built
#   PREFIX/bin/quillon-bookmaker, PREFIX/bin/quillon-bitbases
#                               the book builder and the bitbase generator
#   PREFIX/share/man/man6/quillon.6, PREFIX/share/doc/quillon/README.md
#
# A Windows build has no symbolic links and no PATH convention for them: its
# programs, data files and README.txt (CRLF text) go to PREFIX itself, one
# folder to unpack and point a GUI at.
include(GNUInstallDirs)

set(QUILLON_DATA_FILES KPK.qbb KPKP.qbb KPKQ.qbb KPPKP.qbb KPKR.qbb KPPK.qbb TestBook.qcb)
list(TRANSFORM QUILLON_DATA_FILES PREPEND ${CMAKE_BINARY_DIR}/)
# Without QUILLON_DATA the build makes no data files; a developer who copied
# some in gets them installed, otherwise the engine runs without them.
if(QUILLON_DATA)
  set(QUILLON_DATA_OPTIONAL "")
else()
  set(QUILLON_DATA_OPTIONAL OPTIONAL)
endif()

if(WIN32)
  foreach(bits ${QUILLON_WORD_SIZES})
    install(TARGETS engine${bits} RUNTIME DESTINATION .)
  endforeach()
  install(FILES ${QUILLON_DATA_FILES} DESTINATION . ${QUILLON_DATA_OPTIONAL})
  # Notepad and every Windows editor read CRLF text.
  set(QUILLON_README_TXT ${CMAKE_BINARY_DIR}/README.txt)
  add_custom_command(OUTPUT ${QUILLON_README_TXT}
    COMMAND ${CMAKE_COMMAND} -DFROM=${CMAKE_SOURCE_DIR}/README.md -DTO=${QUILLON_README_TXT}
            -P ${CMAKE_SOURCE_DIR}/cmake/crlf_text.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/cmake/crlf_text.cmake
    COMMENT "Writing README.txt with CRLF line ends"
    VERBATIM)
  add_custom_target(readme_text ALL DEPENDS ${QUILLON_README_TXT})
  install(FILES ${QUILLON_README_TXT} DESTINATION .)
  return()
endif()

set(QUILLON_INSTALL_PROGRAM_DIR lib/quillon CACHE STRING
    "Folder, under the prefix, for the engine programs and their data files")

foreach(bits ${QUILLON_WORD_SIZES})
  install(TARGETS engine${bits} RUNTIME DESTINATION ${QUILLON_INSTALL_PROGRAM_DIR})
endforeach()
install(FILES ${QUILLON_DATA_FILES} DESTINATION ${QUILLON_INSTALL_PROGRAM_DIR} ${QUILLON_DATA_OPTIONAL})

# The links on the PATH are made in the build folder and installed as links
# (relative ones, so that a moved or unpacked tree still works). The engine
# resolves them to its real folder to find its data.
set(QUILLON_LINK_DIR ${CMAKE_BINARY_DIR}/install-links)
file(MAKE_DIRECTORY ${QUILLON_LINK_DIR})
foreach(bits ${QUILLON_WORD_SIZES})
  if(bits EQUAL 64)
    set(link_name quillon)
  else()
    set(link_name quillon${bits})
  endif()
  if(IS_ABSOLUTE ${QUILLON_INSTALL_PROGRAM_DIR})
    set(link_target ${QUILLON_INSTALL_PROGRAM_DIR}/engine${bits})
  elseif(IS_ABSOLUTE ${CMAKE_INSTALL_BINDIR})
    set(link_target ${CMAKE_INSTALL_PREFIX}/${QUILLON_INSTALL_PROGRAM_DIR}/engine${bits})
  else()
    file(RELATIVE_PATH link_target /prefix/${CMAKE_INSTALL_BINDIR}
         /prefix/${QUILLON_INSTALL_PROGRAM_DIR}/engine${bits})
  endif()
  file(CREATE_LINK ${link_target} ${QUILLON_LINK_DIR}/${link_name} SYMBOLIC)
  install(FILES ${QUILLON_LINK_DIR}/${link_name} DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()

# The tools keep their short names in the build folder (the tests and scripts
# use them there) and get names that say what they are on the PATH.
foreach(tool "bookmaker;quillon-bookmaker" "bitbase_generator;quillon-bitbases")
  list(GET tool 0 target)
  list(GET tool 1 installed_name)
  if(TARGET ${target})
    install(PROGRAMS $<TARGET_FILE:${target}> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME ${installed_name})
  endif()
endforeach()

install(FILES ${CMAKE_SOURCE_DIR}/docs/quillon.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/quillon)
