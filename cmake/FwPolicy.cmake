# The compile policy every Fretwise target links, kept in one place so no target drifts.
add_library(fw_policy INTERFACE)
target_compile_features(fw_policy INTERFACE cxx_std_20)
target_compile_options(fw_policy INTERFACE
  -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual
  $<$<BOOL:${FW_WERROR}>:-Werror>)
target_compile_definitions(fw_policy INTERFACE
  QT_NO_CONTEXTLESS_CONNECT QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)

# Hardening, as Debian's dpkg-buildflags give it to every package: fortified libc calls (they need
# the optimiser, so not in Debug builds, and they would only get in the sanitizers' way), stack
# protection, and a read-only table of global offsets resolved at start (relro, bindnow).
option(FW_HARDENING "Build with the hardening flags of Debian packages" ON)
if(FW_HARDENING)
  target_compile_options(fw_policy INTERFACE -fstack-protector-strong -Wformat -Werror=format-security)
  if(NOT FW_SANITIZE AND NOT FW_BUILD_FUZZ)
    target_compile_options(fw_policy INTERFACE
      "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  endif()
  target_link_options(fw_policy INTERFACE -Wl,-z,relro -Wl,-z,now)
endif()

if(FW_SANITIZE)
  add_compile_options(-fsanitize=${FW_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${FW_SANITIZE})
endif()

# libFuzzer builds instrument every target for coverage; the fuzz targets add the fuzzer's main.
# Every sanitizer report ends the run, so that a fuzzer that finds undefined behaviour fails.
if(FW_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "FW_BUILD_FUZZ needs clang (configure with CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
