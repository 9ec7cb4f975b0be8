# Compiler settings shared by every target, and the helpers the subsystem
# folders use to declare libraries and tests.

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "" FORCE)
endif()

# Pixel loops only vectorise at -O3 with GCC 12.
set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O3 -g -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O3 -g -DNDEBUG")
set(CMAKE_C_FLAGS_RELEASE "-O3 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-O3 -DNDEBUG")

add_library(lf_options INTERFACE)
target_compile_options(lf_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align
  -Woverloaded-virtual -Wnull-dereference -Wformat=2 -Wimplicit-fallthrough)
if(LF_WERROR)
  target_compile_options(lf_options INTERFACE -Werror)
endif()
target_include_directories(lf_options INTERFACE ${PROJECT_SOURCE_DIR})

if(WIN32)
  # Windows XP-era APIs are not enough for per-monitor DPI and friends.
  target_compile_definitions(lf_options INTERFACE
    _WIN32_WINNT=0x0A00 WINVER=0x0A00 NOMINMAX WIN32_LEAN_AND_MEAN)
  # One self-contained program file: no libstdc++, libgcc or winpthread DLL.
  target_link_options(lf_options INTERFACE -static -static-libgcc -static-libstdc++)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    # SSE2 is the baseline on every machine that runs the 32-bit build.
    target_compile_options(lf_options INTERFACE -msse2 -mfpmath=sse)
  endif()
endif()

if(LF_FUZZ)
  # Coverage guidance inside the project's own libraries, not only in the
  # fuzz target's file.
  target_compile_options(lf_options INTERFACE -fsanitize=fuzzer-no-link)
endif()

if(LF_SANITIZE)
  target_compile_options(lf_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(lf_options INTERFACE -fsanitize=address,undefined)
endif()

set_property(GLOBAL PROPERTY LF_TEST_SOURCES "")
set_property(GLOBAL PROPERTY LF_TEST_LIBS "")
set_property(GLOBAL PROPERTY LF_WIN32_TEST_SOURCES "")

# lf_add_tests(<libs...> SOURCES <files...>): adds test sources to the single
# test program, which links the given libraries.
function(lf_add_tests)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
  foreach(src IN LISTS ARG_SOURCES)
    get_filename_component(abs ${src} ABSOLUTE)
    set_property(GLOBAL APPEND PROPERTY LF_TEST_SOURCES ${abs})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY LF_TEST_LIBS ${ARG_LIBS})
endfunction()

# lf_library(<name> <sources...>): a static library of the project.
function(lf_library name)
  add_library(${name} STATIC ${ARGN})
  target_link_libraries(${name} PUBLIC lf_options)
endfunction()

set_property(GLOBAL PROPERTY LF_BENCH_SOURCES "")
set_property(GLOBAL PROPERTY LF_BENCH_LIBS "")

# lf_add_bench(LIBS <libs...> SOURCES <files...>): adds benchmark sources to
# the single benchmark program (built with LF_BENCH).
function(lf_add_bench)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
  foreach(src IN LISTS ARG_SOURCES)
    get_filename_component(abs ${src} ABSOLUTE)
    set_property(GLOBAL APPEND PROPERTY LF_BENCH_SOURCES ${abs})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY LF_BENCH_LIBS ${ARG_LIBS})
endfunction()

# lf_add_fuzzer(<name> <source> LIBS <libs...>): a libFuzzer target (LF_FUZZ, clang).
function(lf_add_fuzzer name source)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  if(NOT LF_FUZZ)
    return()
  endif()
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} lf_options)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()
