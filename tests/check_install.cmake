# cmake --install of the build at BUILD_DIR into a fresh prefix: the prefix
# must then hold the program alone, as bin/pi_drm, and the installed
# program must run a whole request from any folder.
#
#   cmake -DBUILD_DIR=<build> -DWORK_DIR=<scratch> -P check_install.cmake
set(prefix "${WORK_DIR}/install_check/prefix")
set(run_folder "${WORK_DIR}/install_check/run")
file(REMOVE_RECURSE "${WORK_DIR}/install_check")
file(MAKE_DIRECTORY "${run_folder}")

execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${output}")
endif()

file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${prefix}" "${prefix}/*")
if(NOT installed STREQUAL "bin/pi_drm")
  message(FATAL_ERROR "installed: '${installed}', want bin/pi_drm alone")
endif()

file(WRITE "${run_folder}/answers.txt" "10 0 1 20\n")
execute_process(COMMAND "${prefix}/bin/pi_drm" INPUT_FILE "${run_folder}/answers.txt"
                WORKING_DIRECTORY "${run_folder}" RESULT_VARIABLE status OUTPUT_VARIABLE console)
file(READ "${run_folder}/AtanDRM1.txt" report)
if(NOT status EQUAL 0 OR NOT report MATCHES "\n      1 14159265358979323846$")
  message(FATAL_ERROR "the installed program ended with ${status}:\n${console}\nreport:\n${report}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}/install_check")
