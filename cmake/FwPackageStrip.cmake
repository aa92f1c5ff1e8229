# Run by CPack on the staged files before it packs them (CPACK_PRE_BUILD_SCRIPTS): every ELF file
# loses the .comment section (the compiler's name and version) and the bare .note section, which
# a Debian package leaves out; the build id (.note.gnu.build-id) stays.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(file ${staged})
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  file(READ "${file}" magic LIMIT 4 HEX)
  if(NOT magic STREQUAL "7f454c46")
    continue()
  endif()
  execute_process(COMMAND "${CPACK_FW_OBJCOPY}" --remove-section=.comment --remove-section=.note "${file}"
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "objcopy could not clean ${file}")
  endif()
endforeach()
