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
  # Without an explicit prefix, ask the script where the libraries for this
  # target are (it builds nothing when asked this way).
  set(lf_win_deps_prefix "${LF_WIN_DEPS_PREFIX}")
  if(NOT lf_win_deps_prefix)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
      set(lf_win_arch x86_64)
    else()
      set(lf_win_arch i686)
    endif()
    execute_process(
      COMMAND ${PROJECT_SOURCE_DIR}/scripts/win-deps.sh --prefix-only ${lf_win_arch}
      OUTPUT_VARIABLE lf_win_deps_prefix OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE lf_win_deps_rc)
    if(NOT lf_win_deps_rc EQUAL 0)
      message(FATAL_ERROR "The Windows libraries for ${lf_win_arch} are not built yet: "
                          "run scripts/win-deps.sh ${lf_win_arch}, or set LF_WIN_DEPS_PREFIX.")
    endif()
  endif()
  if(NOT EXISTS "${lf_win_deps_prefix}/.lf-complete")
    message(FATAL_ERROR "${lf_win_deps_prefix} is not a finished prefix of scripts/win-deps.sh.")
  endif()
  message(STATUS "Windows libraries from ${lf_win_deps_prefix}")
  # A new prefix (new versions or compiler) must not link the old one's files.
  if(NOT "${LF_WIN_DEPS_PREFIX_USED}" STREQUAL "${lf_win_deps_prefix}")
    foreach(lib zlib jpeg turbojpeg png gif tiff pixman lcms2 webp webpdemux)
      unset(LF_${lib}_INCLUDE CACHE)
      unset(LF_${lib}_LIBRARY CACHE)
    endforeach()
    unset(GTest_DIR CACHE)
    set(LF_WIN_DEPS_PREFIX_USED "${lf_win_deps_prefix}" CACHE INTERNAL "")
  endif()
  list(PREPEND CMAKE_FIND_ROOT_PATH ${lf_win_deps_prefix})
  # Static archives only: the programs must need no DLL beyond Windows' own.
  set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
endif()

lf_import(zlib zlib.h NAMES z zlib)
lf_import(jpeg jpeglib.h NAMES jpeg)
# TurboJPEG: the command's lossless turns of photographs.
lf_import(turbojpeg turbojpeg.h NAMES turbojpeg)
lf_import(png png.h NAMES png16 png DEPS lf::zlib)
# Little CMS and libwebp: the command's colour conversion and WebP pictures.
lf_import(lcms2 lcms2.h NAMES lcms2)
lf_import(webp webp/decode.h NAMES webp)
lf_import(webpdemux webp/demux.h NAMES webpdemux DEPS lf::webp)
lf_import(gif gif_lib.h NAMES gif)
lf_import(tiff tiffio.h NAMES tiff DEPS lf::jpeg lf::zlib)
# The static Windows pixman needs no define of its users (PIXMAN_API stays
# empty); it keeps its per-thread fast-path cache through GCC's emulated TLS,
# so it stays safe to call from several threads.
lf_import(pixman pixman.h NAMES pixman-1 INCLUDE_SUFFIX pixman-1)

if(NOT WIN32)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(LF_FREETYPE REQUIRED IMPORTED_TARGET GLOBAL freetype2 fontconfig)
  add_library(lf::freetype ALIAS PkgConfig::LF_FREETYPE)
  find_package(Threads REQUIRED)
  # HEIC, HEIF and AVIF pictures, read by the Linux command only.
  pkg_check_modules(LF_HEIF REQUIRED IMPORTED_TARGET GLOBAL libheif)
  add_library(lf::heif ALIAS PkgConfig::LF_HEIF)
endif()

if(NOT WIN32)
  # The Linux player's media: tracks through SDL2_mixer, clips decoded by
  # FFmpeg, their pictures scaled to 32-bit frames by libswscale and their
  # sound converted by libswresample.
  pkg_check_modules(LF_SDL_MIXER REQUIRED IMPORTED_TARGET GLOBAL SDL2_mixer sdl2)
  add_library(lf::sdl_mixer ALIAS PkgConfig::LF_SDL_MIXER)
  pkg_check_modules(LF_FFMPEG REQUIRED IMPORTED_TARGET GLOBAL libavformat libavcodec libswscale libswresample libavutil)
  add_library(lf::ffmpeg ALIAS PkgConfig::LF_FFMPEG)
  # The Linux player: Xlib with the shared-memory extension, and the monitor
  # list from Xinerama or RandR.
  pkg_check_modules(LF_X11 REQUIRED IMPORTED_TARGET GLOBAL x11 xext)
  add_library(lf::x11 ALIAS PkgConfig::LF_X11)
  pkg_check_modules(LF_XINERAMA REQUIRED IMPORTED_TARGET GLOBAL xinerama)
  add_library(lf::xinerama ALIAS PkgConfig::LF_XINERAMA)
  pkg_check_modules(LF_XRANDR REQUIRED IMPORTED_TARGET GLOBAL xrandr)
  add_library(lf::xrandr ALIAS PkgConfig::LF_XRANDR)
endif()

# CLI11, the command's argument parser, is header-only: the Windows builds use
# Debian's headers too. They are reached through a link in the build folder,
# since putting /usr/include itself on a cross compiler's path would hide the
# MinGW headers.
find_path(LF_CLI11_INCLUDE CLI/CLI.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
if(NOT LF_CLI11_INCLUDE)
  message(FATAL_ERROR "CLI11 not found (CLI/CLI.hpp). Run scripts/install-deps.sh first.")
endif()
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/cli11)
file(CREATE_LINK ${LF_CLI11_INCLUDE}/CLI ${PROJECT_BINARY_DIR}/cli11/CLI SYMBOLIC)
add_library(lf::cli11 INTERFACE IMPORTED GLOBAL)
set_target_properties(lf::cli11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${PROJECT_BINARY_DIR}/cli11)

# cpp-httplib, the studio's HTTP server, as the one header of Debian's source
# package (scripts/httplib-source.sh fetches it; Debian's binary package is a
# compiled Linux library, no use to the Windows builds). Windows links
# Winsock.
execute_process(
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/httplib-source.sh --path-only
  OUTPUT_VARIABLE lf_httplib_dir OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE lf_httplib_rc)
if(NOT lf_httplib_rc EQUAL 0 OR NOT EXISTS "${lf_httplib_dir}/httplib.h")
  message(FATAL_ERROR "cpp-httplib is not fetched yet: run scripts/install-deps.sh (or scripts/httplib-source.sh).")
endif()
add_library(lf::httplib INTERFACE IMPORTED GLOBAL)
# An imported target's folder is a system include: the library's own code is
# not held to our warnings.
set_target_properties(lf::httplib PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${lf_httplib_dir}")
if(WIN32)
  set_property(TARGET lf::httplib APPEND PROPERTY INTERFACE_LINK_LIBRARIES ws2_32)
endif()

# Natively Debian's GoogleTest; for Windows the one cross-built into the prefix.
find_package(GTest REQUIRED)
if(LF_BENCH)
  find_package(benchmark REQUIRED)
endif()
