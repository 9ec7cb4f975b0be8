# Third-party libraries as imported targets lf::<name>.
#
# Native builds use Debian's -dev packages. Windows builds use the static
# libraries that scripts/win-deps.sh cross-compiles from Debian's source
# packages into LF_WIN_DEPS_PREFIX (zlib comes from libz-mingw-w64-dev).

set(LF_WIN_DEPS_PREFIX "" CACHE PATH "Prefix of the cross-compiled Windows libraries")

function(lf_import name header)
  cmake_parse_arguments(ARG "OPTIONAL" "" "NAMES;DEPS;INCLUDE_SUFFIX" ${ARGN})
  find_path(LF_${name}_INCLUDE ${header} PATH_SUFFIXES ${ARG_INCLUDE_SUFFIX})
  find_library(LF_${name}_LIBRARY NAMES ${ARG_NAMES})
  if(NOT LF_${name}_INCLUDE OR NOT LF_${name}_LIBRARY)
    if(ARG_OPTIONAL)
      return()
    endif()
    message(FATAL_ERROR "Library ${name} not found (header ${header}, names ${ARG_NAMES}). "
                        "Run scripts/install-deps.sh first.")
  endif()
  add_library(lf::${name} UNKNOWN IMPORTED GLOBAL)
  set_target_properties(lf::${name} PROPERTIES
    IMPORTED_LOCATION ${LF_${name}_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${LF_${name}_INCLUDE})
  if(ARG_DEPS)
    set_property(TARGET lf::${name} APPEND PROPERTY INTERFACE_LINK_LIBRARIES ${ARG_DEPS})
  endif()
endfunction()

if(WIN32)
  if(NOT LF_WIN_DEPS_PREFIX)
    message(FATAL_ERROR "LF_WIN_DEPS_PREFIX is not set; scripts/win-deps.sh prints it.")
  endif()
  list(PREPEND CMAKE_FIND_ROOT_PATH ${LF_WIN_DEPS_PREFIX})
  set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
endif()

lf_import(zlib zlib.h NAMES z zlib)
lf_import(jpeg jpeglib.h NAMES jpeg)
lf_import(png png.h NAMES png16 png DEPS lf::zlib)
lf_import(gif gif_lib.h NAMES gif)
lf_import(tiff tiffio.h NAMES tiff DEPS lf::jpeg lf::zlib)
lf_import(pixman pixman.h NAMES pixman-1 INCLUDE_SUFFIX pixman-1)
if(WIN32)
  target_compile_definitions(lf::pixman INTERFACE PIXMAN_NO_TLS)
endif()

if(NOT WIN32)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(LF_FREETYPE REQUIRED IMPORTED_TARGET GLOBAL freetype2 fontconfig)
  add_library(lf::freetype ALIAS PkgConfig::LF_FREETYPE)
  find_package(Threads REQUIRED)
endif()

find_package(GTest REQUIRED)
if(LF_BENCH)
  find_package(benchmark REQUIRED)
endif()
