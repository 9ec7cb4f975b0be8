# lf_shipped_program(TARGET FILE_NAME): a Windows program we ship.
# - Its linker writes a link map, <program>.map, which names every library
#   archive the program took code from: the licence list is checked against
#   it (scripts/licences.py).
# - It is stripped after linking; its symbols stay beside it in
#   <program>.debug, which the stripped file names in its debug link for a
#   debugger to find.
function(lf_shipped_program target name)
  if(NOT CMAKE_OBJCOPY)
    message(FATAL_ERROR "objcopy of the MinGW-w64 binutils not found; ${target} cannot be stripped")
  endif()
  get_target_property(dir ${target} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT dir)
    set(dir ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  target_link_options(${target} PRIVATE "LINKER:-Map=${dir}/${name}.map")
  set(file $<TARGET_FILE:${target}>)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug ${file} ${file}.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-all ${file}
    COMMAND ${CMAKE_OBJCOPY} --add-gnu-debuglink=${file}.debug ${file}
    BYPRODUCTS ${dir}/${name}.debug ${dir}/${name}.map
    COMMENT "Stripping ${name}; its symbols go to ${name}.debug"
    VERBATIM)
endfunction()
