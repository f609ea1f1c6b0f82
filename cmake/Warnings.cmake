# Shared compile settings, applied through bricklands_target_defaults().
add_library(bricklands_options INTERFACE)
target_compile_options(bricklands_options INTERFACE -Wall -Wextra -Wpedantic)
# GCC 12 reports impossible overlaps in inlined std::string appends at -O2 and above (a known
# false positive of that release), so the check stays off there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(bricklands_options INTERFACE -Wno-restrict)
endif()
if(BRICKLANDS_WERROR)
  target_compile_options(bricklands_options INTERFACE -Werror)
endif()
if(BRICKLANDS_SANITIZE)
  target_compile_options(bricklands_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(bricklands_options INTERFACE -fsanitize=address,undefined)
endif()

# Declares a library target for one source folder with its namespaced alias.
function(bricklands_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  add_library(bricklands::${name} ALIAS ${name})
  target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${BRICKLANDS_ROOT}> $<INSTALL_INTERFACE:include/bricklands>)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS}
    PRIVATE $<BUILD_INTERFACE:bricklands_options> ${ARG_PRIVATE_DEPS})
endfunction()
