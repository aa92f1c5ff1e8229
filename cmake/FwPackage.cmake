# The Debian package: `cpack -G DEB` in the build folder makes fretwise_VERSION_ARCH.deb from
# the install rules, installed below /usr. Its library dependencies come from dpkg-shlibdeps
# (dpkg-dev); the sound font the built-in synthesizer plays is a dependency of its own.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fretwise)
set(CPACK_PACKAGE_VENDOR Quillon)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "chord sheets for guitarists: transpose, finger and play")
# The extended description as Debian wants it: lines of at most 80 columns.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Fretwise opens plain-text chord files (song sheets with chord names above\n"
    "or among the lyrics), finds every chord, transposes the song, guesses its\n"
    "key, lists the chords used, draws fingering diagrams and plays the chords\n"
    "with strumming and picking patterns through its built-in synthesizer or a\n"
    "MIDI device. fretwise-tool does the same work from a shell.")
set(CPACK_PACKAGE_CONTACT "Quillon <${FW_CONTACT_ADDRESS}>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${FW_HOME_PAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# /usr/share/sounds/sf2/default-GM.sf2, which the synthesizer opens.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fluid-soundfont-gm | sf2-soundfont-gm")
# Before the files are packed: the program files lose the compiler's .comment and .note sections,
# as dh_strip leaves them (CPack's own strip keeps them).
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/FwPackageStrip.cmake)
find_program(FW_OBJCOPY NAMES objcopy ${CMAKE_OBJCOPY})
set(CPACK_FW_OBJCOPY ${FW_OBJCOPY})
# The desktop's menus, file types and icons are refreshed by the triggers of shared-mime-info,
# desktop-file-utils and the icon cache; nothing of the package's own runs at install.
include(CPack)
