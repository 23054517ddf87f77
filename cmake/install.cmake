# Installation, the CMake package of the rotor library, and the Debian
# package, all with CMake's own modules.
include(CMakePackageConfigHelpers)

# Components: the program and what a user reads go in the Debian package;
# the library and its CMake files are for developers.
install(TARGETS rotconst RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
install(TARGETS rotor EXPORT rotorTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
# The public headers: one for each concern, and rotor.h that gathers them.
set(rotor_public_headers elements.h error.h frames.h inertia.h molecule.h print.h rotor.h spectroscopy.h
    spectrum.h substitution.h units.h xyz.h)
list(TRANSFORM rotor_public_headers PREPEND ${PROJECT_SOURCE_DIR}/rotor/)
install(FILES ${rotor_public_headers}
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/rotor COMPONENT development)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT runtime)

set(rotor_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/rotor)
install(EXPORT rotorTargets NAMESPACE rotor:: DESTINATION ${rotor_cmake_dir}
        COMPONENT development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/rotorConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/rotorConfig.cmake
                              INSTALL_DESTINATION ${rotor_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/rotorConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/rotorConfig.cmake ${PROJECT_BINARY_DIR}/rotorConfigVersion.cmake
        DESTINATION ${rotor_cmake_dir} COMPONENT development)

# The manual: as it is for an install, gzipped for the Debian package, as
# Debian policy asks. The gzipped copy is installed only by CPack.
set(rotconst_manual ${PROJECT_SOURCE_DIR}/man/rotconst.1)
install(FILES ${rotconst_manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT manual)
find_program(GZIP gzip)
if(GZIP)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/rotconst.1.gz
                     COMMAND ${GZIP} -9 -n -c ${rotconst_manual} > ${PROJECT_BINARY_DIR}/rotconst.1.gz
                     DEPENDS ${rotconst_manual} VERBATIM)
  add_custom_target(manual_gz ALL DEPENDS ${PROJECT_BINARY_DIR}/rotconst.1.gz)
  install(FILES ${PROJECT_BINARY_DIR}/rotconst.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT debian_manual EXCLUDE_FROM_ALL)
endif()

if(PROJECT_IS_TOP_LEVEL)
  set(CPACK_PACKAGE_NAME rotconst)
  set(CPACK_PACKAGE_VENDOR "rotconst developers")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rigid-rotor rotational constants from XYZ geometries")
  # Debian's Description: the summary above, then one paragraph.
  string(CONCAT CPACK_PACKAGE_DESCRIPTION
         "rotconst reads a molecular geometry from an XYZ file, computes the\n"
         "principal moments of inertia about the centre of mass and prints the\n"
         "rotational constants A, B and C in GHz, MHz or cm-1 on one line. It\n"
         "knows the mass of every element and isotope, reads conformer ensembles\n"
         "and trajectories frame by frame, lists the singly substituted\n"
         "isotopologues and names the rotor type.")
  set(ROTCONST_MAINTAINER "rotconst developers <rotconst@localhost>"
      CACHE STRING "Maintainer field of the Debian package")
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ROTCONST_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION science)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_GENERATOR DEB)
  # One package of what a user runs and reads.
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENTS_ALL runtime debian_manual)
  include(CPack)
endif()
