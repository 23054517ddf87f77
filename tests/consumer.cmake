# Installs the build to a scratch prefix, then configures, builds and runs
# the consumer project against it, which must print the water line. With
# -DSUBPROJECT=ON, builds the consumer from the checkout with
# add_subdirectory instead.
# cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DSCRATCH=... [-DSUBPROJECT=ON] -P consumer.cmake
file(REMOVE_RECURSE ${SCRATCH})

function(expect_water_line consumer)
  execute_process(COMMAND ${consumer} ${SOURCE_DIR}/examples/water.xyz
                  OUTPUT_VARIABLE line COMMAND_ERROR_IS_FATAL ANY)
  if(NOT line STREQUAL "  798.278561  438.723079  283.122687\n")
    message(FATAL_ERROR "the consumer printed '${line}'")
  endif()
endfunction()

if(SUBPROJECT)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/subproject -B ${SCRATCH}/build
                          -DROTCONST_SOURCE_DIR=${SOURCE_DIR} -DCMAKE_BUILD_TYPE=Release
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${SCRATCH}/build --target consumer -j 4
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  expect_water_line(${SCRATCH}/build/consumer)
  file(REMOVE_RECURSE ${SCRATCH})
  return()
endif()

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${SCRATCH}/prefix
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
foreach(installed bin/rotconst include/rotor/rotor.h include/rotor/spectrum.h include/rotor/frames.h lib/librotor.a
        lib/cmake/rotor/rotorConfig.cmake lib/cmake/rotor/rotorConfigVersion.cmake
        share/man/man1/rotconst.1 share/doc/rotconst/README.md)
  if(NOT EXISTS ${SCRATCH}/prefix/${installed})
    message(FATAL_ERROR "not installed: ${installed}")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/consumer -B ${SCRATCH}/build
                        -DCMAKE_PREFIX_PATH=${SCRATCH}/prefix -DCMAKE_BUILD_TYPE=Release
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${SCRATCH}/build
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
expect_water_line(${SCRATCH}/build/consumer)
file(REMOVE_RECURSE ${SCRATCH})
