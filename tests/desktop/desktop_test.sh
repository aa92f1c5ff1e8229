#!/usr/bin/env bash
# The program as a user's system meets it: installed, packaged, in the desktop's menus and file
# types, with its manuals and its guide. One check per run:
#
#     desktop_test.sh CHECK SOURCE_FOLDER BUILD_FOLDER
#
# CHECK is install, package, lintian, desktop-files, manuals or guide. A check whose tools this machine
# lacks exits 77, which the test suite counts as skipped (setup.sh installs them all).
set -euo pipefail

check=$1
source_dir=$(realpath "$2")
build_dir=$(realpath "$3")
app_id=com.quillon.Fretwise
work=$(mktemp -d /tmp/fretwise-desktop-test.XXXXXX)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAILED: $*" >&2
  exit 1
}
skip() {
  echo "skipped: $*"
  exit 77
}
need() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
  done
}

# An install below a prefix of its own, as `cmake --install` makes it.
install_into() {
  cmake --install "$build_dir" --prefix "$1" >"$work/install.log" || {
    cat "$work/install.log"
    fail "cmake --install"
  }
}

check_install() {
  need unshare
  local prefix=$work/prefix
  install_into "$prefix"
  local song=$work/song.crd
  printf 'Tempo : 96 bpm\nC G Am F\n' >"$song"
  # The installed program runs where neither the source nor the build folder can be seen: an
  # empty folder is mounted over each, in a mount namespace of the test's own.
  cat >"$work/run-installed.sh" <<EOF
set -euo pipefail
mount -t tmpfs tmpfs "$build_dir"
mount -t tmpfs tmpfs "$source_dir"
[ -z "\$(ls -A "$build_dir")" ] && [ -z "\$(ls -A "$source_dir")" ]
export QT_QPA_PLATFORM=offscreen HOME="$work/home" FRETWISE_REGISTRY="$work/registry.ini"
cd "$work"
[ "\$("$prefix/bin/fretwise" --version 2>/dev/null)" = "Fretwise 3.01" ]
"$prefix/bin/fretwise" --help 2>/dev/null | grep -q -- "--version"
[ "\$("$prefix/bin/fretwise-tool" --version)" = "fretwise-tool 3.01" ]
[ "\$("$prefix/bin/fretwise-tool" transpose 2 "$song")" = "\$(printf 'Tempo : 96 bpm\nD A Bm G')" ]
"$prefix/bin/fretwise-tool" diagram F#m7 -o "$work/chord.png"
[ "\$(head -c 4 "$work/chord.png" | od -An -c | tr -d ' ')" = "211PNG" ]
"$prefix/bin/fretwise-tool" render "$song" -o "$work/song.mid" --wav "$work/song.wav"
[ -s "$work/song.mid" ] && [ -s "$work/song.wav" ]
EOF
  local runner=(unshare --mount --propagation private)
  "${runner[@]}" true 2>/dev/null || runner=(unshare --map-root-user --mount --propagation private)
  "${runner[@]}" true 2>/dev/null || skip "no mount namespace for the test (user namespaces switched off?)"
  "${runner[@]}" bash -x "$work/run-installed.sh" || fail "the installed program does not run on its own"

  # Everything in its standard place.
  for file in bin/fretwise bin/fretwise-tool libexec/fretwise/fretwise-tool-qt \
    share/applications/$app_id.desktop share/metainfo/$app_id.metainfo.xml \
    share/mime/packages/$app_id.xml share/icons/hicolor/scalable/apps/$app_id.svg \
    share/man/man1/fretwise.1.gz share/man/man1/fretwise-tool.1.gz share/doc/fretwise/user-guide.md \
    share/doc/fretwise/user-guide.html share/doc/fretwise/copyright share/doc/fretwise/changelog.gz \
    share/doc-base/fretwise; do
    [ -f "$prefix/$file" ] || fail "the install has no $file"
  done
  for size in 16 22 24 32 48 64 128 256 512; do
    local icon=$prefix/share/icons/hicolor/${size}x$size/apps/$app_id.png
    [ -f "$icon" ] || fail "the install has no ${size}x$size icon"
    # A PNG's width and height are the big-endian words at bytes 16 and 20.
    [ "$(od -An -tu1 -j16 -N8 "$icon" | tr -s ' ')" = " 0 0 $((size / 256)) $((size % 256)) 0 0 $((size / 256)) $((size % 256))" ] ||
      fail "the ${size}x$size icon has another size"
  done
}

check_package() {
  need cpack dpkg-deb dpkg-shlibdeps desktop-file-validate
  cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log"
    fail "cpack -G DEB"
  }
  local deb
  deb=$(ls "$work"/package/fretwise_*.deb)
  dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$work/files"
  for file in /usr/bin/fretwise /usr/bin/fretwise-tool /usr/libexec/fretwise/fretwise-tool-qt \
    /usr/share/applications/$app_id.desktop /usr/share/metainfo/$app_id.metainfo.xml \
    /usr/share/mime/packages/$app_id.xml /usr/share/icons/hicolor/48x48/apps/$app_id.png \
    /usr/share/icons/hicolor/scalable/apps/$app_id.svg /usr/share/man/man1/fretwise.1.gz \
    /usr/share/man/man1/fretwise-tool.1.gz /usr/share/doc/fretwise/user-guide.md \
    /usr/share/doc/fretwise/user-guide.html /usr/share/doc/fretwise/images/main-window.png \
    /usr/share/doc/fretwise/copyright /usr/share/doc/fretwise/changelog.gz; do
    grep -qx "$file" "$work/files" || fail "the package has no $file"
  done
  ! grep -q -e "/tests/" -e "/bench/" -e "\.a$" -e "/include/" "$work/files" ||
    fail "the package holds files of the build: $(grep -e /tests/ -e /bench/ -e '\.a$' -e /include/ "$work/files")"
  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  for needed in "fluid-soundfont-gm | sf2-soundfont-gm" libqt6widgets6 libfluidsynth3 libasound2 libcurl4 libsodium23; do
    [[ $depends == *"$needed"* ]] || fail "the package does not depend on $needed: $depends"
  done
  [ "$(dpkg-deb -f "$deb" Package)" = fretwise ] || fail "the package is not called fretwise"
  dpkg-deb -x "$deb" "$work/unpacked"
  desktop-file-validate "$work/unpacked/usr/share/applications/$app_id.desktop" ||
    fail "desktop-file-validate refuses the packaged desktop entry"
  # The guide's page names its pictures beside it, and they are all in the package.
  grep -oE 'src="images/[^"]+"' "$work/unpacked/usr/share/doc/fretwise/user-guide.html" | sed 's/^src="//; s/"$//' |
    while read -r picture; do
      [ -f "$work/unpacked/usr/share/doc/fretwise/$picture" ] || fail "the guide's page shows $picture, which the package lacks"
    done
}

# What a Debian maintainer's check says of the package: no error and no warning, pedantic tags
# included (the informational ones are listed, not counted).
check_lintian() {
  need cpack lintian
  cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log"
    fail "cpack -G DEB"
  }
  local deb
  deb=$(ls "$work"/package/fretwise_*.deb)
  lintian --pedantic --info --fail-on error,warning,pedantic "$deb" >"$work/lintian.log" 2>&1 || {
    cat "$work/lintian.log"
    fail "lintian reports errors, warnings or pedantic tags"
  }
  cat "$work/lintian.log"
  # The program files carry the hardening and none of the compiler's comments.
  dpkg-deb -x "$deb" "$work/unpacked"
  for program in usr/bin/fretwise usr/bin/fretwise-tool usr/libexec/fretwise/fretwise-tool-qt; do
    ! readelf -S -W "$work/unpacked/$program" | grep -q ' \.comment ' || fail "$program has a .comment section"
    readelf -d -W "$work/unpacked/$program" | grep -q 'BIND_NOW\|FLAGS.*NOW' || fail "$program is not linked with bindnow"
    readelf -l -W "$work/unpacked/$program" | grep -q GNU_RELRO || fail "$program has no relro"
    ! strings "$work/unpacked/$program" | grep -q '/var/lib/dpkg' || fail "$program reads dpkg's database itself"
  done
}

check_desktop_files() {
  need desktop-file-validate appstreamcli update-mime-database xdg-mime mimetype
  local prefix=$work/prefix
  install_into "$prefix"
  desktop-file-validate "$prefix/share/applications/$app_id.desktop" || fail "desktop-file-validate"
  grep -qx "Exec=fretwise %F" "$prefix/share/applications/$app_id.desktop" || fail "the entry does not take files"
  grep -qx "MimeType=text/x-chordpro;" "$prefix/share/applications/$app_id.desktop" ||
    fail "the entry does not name the chord file type"
  appstreamcli validate --pedantic --no-net --explain "$prefix/share/metainfo/$app_id.metainfo.xml" ||
    fail "appstreamcli validate --pedantic"
  grep -q '<project_license>MIT</project_license>' "$prefix/share/metainfo/$app_id.metainfo.xml" ||
    fail "the metainfo names no licence"
  grep -q '<url type="bugtracker">' "$prefix/share/metainfo/$app_id.metainfo.xml" ||
    fail "the metainfo names no place to report bugs"
  grep -q '<release version=.*>' "$prefix/share/metainfo/$app_id.metainfo.xml" &&
    grep -q '<description>' <(sed -n '/<releases>/,/<\/releases>/p' "$prefix/share/metainfo/$app_id.metainfo.xml") ||
    fail "the metainfo's release has no notes"
  # The chord file type as the desktop finds it once the MIME database knows the install.
  update-mime-database "$prefix/share/mime"
  for name in song.crd song.chopro song.cho song.pro "Song Two.CRD"; do
    printf 'C G Am F\n' >"$work/$name"
    local type
    type=$(XDG_DATA_DIRS="$prefix/share:/usr/share" XDG_DATA_HOME="$work/data" xdg-mime query filetype "$work/$name")
    [ "$type" = text/x-chordpro ] || fail "$name is $type"
  done
  grep -q '<sub-class-of type="text/plain"/>' "$prefix/share/mime/packages/$app_id.xml" ||
    fail "a chord sheet is not plain text"
}

check_manuals() {
  need man
  for page in fretwise fretwise-tool; do
    local file=$source_dir/docs/man/$page.1
    local warnings
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$file" 2>&1 >"$work/$page.txt") ||
      fail "man cannot show $page.1"
    [ -z "$warnings" ] || fail "man --warnings on $page.1: $warnings"
    grep -q "^NAME" "$work/$page.txt" || fail "$page.1 has no NAME"
  done
  # Every command of the tool has its entry in the manual.
  local commands
  commands=$("$build_dir/tools/fretwise-tool" --help | sed -n '/^Commands:/,/^$/p' | awk 'NF > 0 && !/Commands:/ {print $1}')
  [ -n "$commands" ] || fail "fretwise-tool --help lists no commands"
  for command in $commands; do
    grep -qE "^\.BI? $command( |\$)" "$source_dir/docs/man/fretwise-tool.1" ||
      fail "fretwise-tool.1 has no entry for $command"
    # And every option of its usage.
    for option in $("$build_dir/tools/fretwise-tool" "$command" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
      grep -qF -- "${option//-/\\-}" "$source_dir/docs/man/fretwise-tool.1" ||
        fail "fretwise-tool.1 does not describe $command $option"
    done
  done
}

check_guide() {
  local guide=$source_dir/docs/user-guide.md
  local pictures=$build_dir/docs/user-guide/images
  { grep -oE '\]\(images/[^)]+\)' "$guide" || true; } | sed 's/^](images\///; s/)$//' | sort -u >"$work/named"
  [ -s "$work/named" ] || fail "the guide shows no pictures"
  while read -r name; do
    [ -f "$pictures/$name" ] || fail "the build makes no picture $name, which the guide shows"
    [ "$(head -c 4 "$pictures/$name" | od -An -c | tr -d ' ')" = "211PNG" ] || fail "$name is no PNG"
  done <"$work/named"
  # And every window the screenshots show is in the guide.
  for made in "$pictures"/*.png; do
    grep -qx "$(basename "$made")" "$work/named" || fail "the guide does not show $(basename "$made")"
  done
}

case "$check" in
  install) check_install ;;
  package) check_package ;;
  lintian) check_lintian ;;
  desktop-files) check_desktop_files ;;
  manuals) check_manuals ;;
  guide) check_guide ;;
  *) fail "unknown check $check" ;;
esac
echo "passed: $check"
