# Project-wide compile settings, applied through an interface target so that
# nothing leaks into third-party code or between unrelated targets.
add_library(vexakey_options INTERFACE)
add_library(VexaKey::options ALIAS vexakey_options)

target_compile_options(vexakey_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
  -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Wnull-dereference)
if(VEXAKEY_WERROR)
  target_compile_options(vexakey_options INTERFACE -Werror)
endif()

string(TOLOWER "${VEXAKEY_SANITIZE}" _sanitize)
if(_sanitize STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(VEXAKEY_SANITIZE)
  set(_san -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${_san})
  add_link_options(-fsanitize=address,undefined)
endif()

if(VEXAKEY_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VEXAKEY_FUZZ needs clang (configure with CXX=clang++)")
  endif()
  # Everything is instrumented for coverage; only fuzz targets link the libFuzzer driver.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Programs and libraries of the base directory find each other through $ORIGIN only,
# so the directory can be moved or copied as a whole. Tests keep the build-tree RPATH.
function(vexakey_dist_program target)
  set_target_properties(${target} PROPERTIES BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "$ORIGIN/lib")
endfunction()
function(vexakey_dist_library target)
  set_target_properties(${target} PROPERTIES BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "$ORIGIN")
endfunction()

# The outside programs the client runs go to tools/ of the base directory, which the
# client makes its working directory at login.
function(vexakey_dist_tool target)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${VEXAKEY_DIST_DIR}/tools
    BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "$ORIGIN/../lib")
endfunction()
