# The version, defined once by project(VERSION ...). A build from a commit
# that is not the release's tag v<version> appends what `git describe` says
# (commits since the tag, or since the start without one, and the commit), so
# that such builds sort after the release and name their commit:
#   0.1.0                   the tagged release, or a tree without git
#   0.1.0+316.g1a2b3c4      316 commits on, at commit 1a2b3c4
# Sets LF_VERSION (that text), LF_VERSION_NUMBERS (the four numbers of a
# Windows version resource: major,minor,patch,commits) and writes
# <build>/generated/lf_version.h for the C++ and resource files.

set(LF_VERSION ${PROJECT_VERSION})
set(lf_commits 0)
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --absolute-git-dir
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE lf_git_dir
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE lf_git_rc)
endif()
if(GIT_FOUND AND lf_git_rc EQUAL 0)
  # A commit or checkout changes HEAD's log: configure again, so the version
  # follows the tree.
  foreach(f HEAD logs/HEAD)
    if(EXISTS ${lf_git_dir}/${f})
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${lf_git_dir}/${f})
    endif()
  endforeach()
  execute_process(COMMAND ${GIT_EXECUTABLE} describe --tags --long --match v${PROJECT_VERSION}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE lf_describe
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE lf_describe_rc)
  if(lf_describe_rc EQUAL 0 AND lf_describe MATCHES "-([0-9]+)-g([0-9a-f]+)$")
    set(lf_commits ${CMAKE_MATCH_1})
    set(lf_hash ${CMAKE_MATCH_2})
  else()
    # No release tag yet: count from the first commit.
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-list --count HEAD
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE lf_commits
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --short=7 HEAD
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE lf_hash
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT lf_commits MATCHES "^[0-9]+$")
    set(lf_commits 0)
  endif()
  if(lf_commits GREATER 0 AND lf_hash MATCHES "^[0-9a-f]+$")
    set(LF_VERSION "${PROJECT_VERSION}+${lf_commits}.g${lf_hash}")
  endif()
endif()
# A resource's version numbers are 16 bits each.
if(lf_commits GREATER 65535)
  set(lf_commits 65535)
endif()
set(LF_VERSION_NUMBERS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},${lf_commits}")
message(STATUS "Lumaframer version ${LF_VERSION}")

configure_file(${CMAKE_CURRENT_LIST_DIR}/lf_version.h.in ${PROJECT_BINARY_DIR}/generated/lf_version.h @ONLY)
add_library(lf_version INTERFACE)
target_include_directories(lf_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
