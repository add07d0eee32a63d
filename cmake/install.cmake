# What `cmake --install` puts where (GNUInstallDirs, included at the top);
# the Debian package (debian/) holds the same tree, with its own copyright
# and changelog. Everything comes from the upstream sources, which have no
# debian/ when unpacked from the release tarball.

# The units and the manual page name the paths of the prefix the build was
# configured for, so an install under another prefix would not work.
install(CODE "
  if(NOT CMAKE_INSTALL_PREFIX STREQUAL \"${CMAKE_INSTALL_PREFIX}\")
    message(FATAL_ERROR \"This build is configured for ${CMAKE_INSTALL_PREFIX}, not \${CMAKE_INSTALL_PREFIX}: \"
                        \"configure it with -DCMAKE_INSTALL_PREFIX=\${CMAKE_INSTALL_PREFIX} instead.\")
  endif()")

# The directories the install puts files in, made first, open to every user
# as the files are, whatever the umask of the root that installs: the
# service's user must reach publish-bulletin, every user the programs and
# the manual pages.
set(install_dirs ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBEXECDIR}/quorvex
    ${CMAKE_INSTALL_FULL_DOCDIR}/examples ${CMAKE_INSTALL_FULL_MANDIR}/man1)
if(TARGET quorvex_com)
  list(APPEND install_dirs ${CMAKE_INSTALL_FULL_DATADIR}/quorvex)
endif()
install(CODE "set(QUORVEX_INSTALL_DIRS \"${install_dirs}\")")
install(SCRIPT cmake/open_directories.cmake)

install(TARGETS quorvex makebbs showbulletin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET quorvex_com)
  install(FILES ${PROJECT_BINARY_DIR}/QUORVEX.COM DESTINATION ${CMAKE_INSTALL_DATADIR}/quorvex)
endif()

# Manual pages go compressed, as Debian keeps them; gzip -n leaves out the
# name and time, so that the same sources give the same bytes.
set(quorvex_manual_pages)
foreach(page quorvex makebbs showbulletin)
  set(page_file ${PROJECT_BINARY_DIR}/man/${page}.1)
  configure_file(${PROJECT_SOURCE_DIR}/doc/man/${page}.1.in ${page_file} @ONLY)
  list(APPEND quorvex_manual_pages ${page_file}.gz)
endforeach()
foreach(file IN LISTS quorvex_manual_pages)
  string(REGEX REPLACE "\\.gz$" "" plain ${file})
  add_custom_command(OUTPUT ${file}
    COMMAND gzip -9nkf ${plain}
    DEPENDS ${plain}
    VERBATIM)
endforeach()
add_custom_target(quorvex_compressed_docs ALL DEPENDS ${quorvex_manual_pages})
install(FILES ${quorvex_manual_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(doc_dir ${CMAKE_INSTALL_DOCDIR})
install(FILES README.md tools/sample/locations.txt DESTINATION ${doc_dir})
install(FILES COPYRIGHT DESTINATION ${doc_dir} RENAME copyright)
# The systemd units and their environment file, and the script they run. The
# services name the script and the programs where this installation puts
# them (build/examples/); the tests read them there.
file(GLOB example_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/doc/examples/*)
set(examples)
foreach(source IN LISTS example_sources)
  get_filename_component(name ${source} NAME)
  string(REGEX REPLACE "\\.in$" "" name ${name})
  configure_file(${source} ${PROJECT_BINARY_DIR}/examples/${name} @ONLY)
  list(APPEND examples ${PROJECT_BINARY_DIR}/examples/${name})
endforeach()
install(FILES ${examples} DESTINATION ${doc_dir}/examples)
install(PROGRAMS ${PROJECT_BINARY_DIR}/tools/publish-bulletin DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/quorvex)
