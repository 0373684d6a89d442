# Sourced by scripts/windows-build: builds every library the engine links for 64-bit Windows with
# MinGW-w64, from Debian's own source packages of the versions this machine's Linux build uses
# (Debian's patches applied), and keeps each in a cache folder outside the checkout.
#
# Each library lands in a folder of its own, named by a key made of the library's name, the Debian
# source version, this file's recipe for it, the cross compiler's version and the keys of the
# libraries it builds on. A second run finds the folder and builds nothing; a new version (an
# update of the Linux package) or a changed recipe builds that library and those above it again.
#
# windows_deps sets ORB_WINDOWS_PREFIXES to the folders, lowest first.
#
# Environment: ORB_WINDOWS_CACHE (default ~/.cache/orb-windows), ORB_JOBS (default: the cores).

ORB_WINDOWS_CACHE="${ORB_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/orb-windows}"
ORB_JOBS="${ORB_JOBS:-$(nproc)}"
ORB_WINDOWS_PREFIXES=()

_orb_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
_orb_toolchain="$_orb_root/cmake/MinGW-w64.cmake"
_orb_triple=x86_64-w64-mingw32
declare -A _orb_key=()    # library -> cache key
declare -A _orb_prefix=() # library -> install folder

_orb_log() { echo "windows-deps: $*" >&2; }

# The Debian source version of the package a Linux library comes from ("3.3.8-1" for libglfw3-dev).
_orb_source_version() {
    dpkg-query -W -f='${source:Version}' "$1" 2>/dev/null
}

# Debian's source registry through a private source list, leaving the machine's apt setup alone.
# The suites of the machine's own Debian packages come first; trixie is there only for the
# fallbacks below.
_orb_apt_setup() {
    [ -n "${_orb_apt:-}" ] && return 0
    local dir="$ORB_WINDOWS_CACHE/apt"
    mkdir -p "$dir/lists/partial"
    local uri
    uri="$(grep -rhoE 'https?://[^ ]*debian/?( |$)' /etc/apt/sources.list.d/ /etc/apt/sources.list 2>/dev/null \
        | grep -v security | head -n 1 | tr -d ' ')"
    uri="${uri:-http://deb.debian.org/debian}"
    {
        echo "deb-src ${uri%/} bookworm main"
        echo "deb-src ${uri%/} bookworm-updates main"
        echo "deb-src ${uri%/}-security bookworm-security main"
        echo "deb-src ${uri%/} trixie main"
    } >"$dir/src.list"
    _orb_apt="-o Dir::Etc::SourceList=$dir/src.list -o Dir::Etc::SourceParts=/dev/null -o Dir::State::Lists=$dir/lists"
    _orb_log "reading Debian's source index"
    # shellcheck disable=SC2086
    apt-get $_orb_apt update -q >"$dir/update.log" 2>&1 || {
        cat "$dir/update.log" >&2
        return 1
    }
}

# Sources some of these libraries' bookworm versions are missing from the machine's mirror:
# the nearest Debian version whose files are there. Each is named in the build's log line and in
# the library's source.txt.
declare -A _orb_fallback=(
    [openal-soft]="1:1.24.2-1"
    [libinih]="59-1"
)

# _orb_fetch PACKAGE VERSION DIR: unpacks the source package into DIR/src, patches applied, and
# writes what was used to DIR/source.txt. apt checks every file against the signed index. When the
# mirror has the upstream tarball but not Debian's packaging, the tarball is unpacked unpatched
# and the line says so; when it has neither, the fallback version is tried.
_orb_fetch() {
    local package="$1" version="$2" dir="$3"
    _orb_apt_setup || return 1
    local work="$dir/fetch"
    rm -rf "$work"
    mkdir -p "$work"
    # shellcheck disable=SC2086
    (cd "$work" && apt-get $_orb_apt source -q "$package=$version") >"$work/apt.log" 2>&1
    local tree
    tree="$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n 1)"
    if [ -n "$tree" ]; then
        mv "$tree" "$dir/src"
        echo "$package $version (Debian source package, Debian patches applied)" >"$dir/source.txt"
    else
        local upstream="${version#*:}"
        upstream="${upstream%-*}"
        local orig
        orig="$(find "$work" -maxdepth 1 -name "${package}_${upstream}.orig.tar.*" ! -name '*.asc' | head -n 1)"
        if [ -n "$orig" ]; then
            mkdir -p "$dir/src"
            tar -xf "$orig" -C "$dir/src" --strip-components=1
            echo "$package $version (upstream tarball of the Debian source package; the mirror has no Debian packaging for it, so Debian's patches are not applied)" >"$dir/source.txt"
        elif [ -n "${_orb_fallback[$package]:-}" ] && [ "$version" != "${_orb_fallback[$package]}" ]; then
            _orb_log "$package $version is not on the mirror; using Debian's ${_orb_fallback[$package]}"
            _orb_fetch "$package" "${_orb_fallback[$package]}" "$dir" || return 1
            sed -i "s/\$/; $version, the version of the Linux build, is not on the mirror/" "$dir/source.txt"
        else
            cat "$work/apt.log" >&2
            _orb_log "could not fetch the source of $package $version"
            return 1
        fi
    fi
    rm -rf "$work"
}

# CMake options every library build gets.
_orb_cmake_args() {
    echo -G Ninja -DCMAKE_TOOLCHAIN_FILE="$_orb_toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF
}

# _orb_cmake SRC BUILD PREFIX ARGS...: configure, build and install one CMake project.
_orb_cmake() {
    local src="$1" build="$2" prefix="$3"
    shift 3
    local IFS=';'
    local prefixes="${ORB_WINDOWS_PREFIXES[*]}"
    unset IFS
    # shellcheck disable=SC2046
    cmake -S "$src" -B "$build" $(_orb_cmake_args) -DCMAKE_INSTALL_PREFIX="$prefix" \
        "-DORB_MINGW_PREFIXES=$prefixes" "$@" >"$build.configure.log" 2>&1 ||
        { tail -n 40 "$build.configure.log" >&2; return 1; }
    cmake --build "$build" -j "$ORB_JOBS" >"$build.build.log" 2>&1 ||
        { grep -m 20 -B 2 -A 6 'error' "$build.build.log" >&2 || tail -n 40 "$build.build.log" >&2; return 1; }
    cmake --install "$build" >"$build.install.log" 2>&1 || { tail -n 20 "$build.install.log" >&2; return 1; }
}

# _orb_meson SRC BUILD PREFIX ARGS...: the same for a Meson project.
_orb_meson() {
    local src="$1" build="$2" prefix="$3"
    shift 3
    local cross="$build.cross"
    cat >"$cross" <<EOF
[binaries]
c = '${_orb_triple}-gcc-posix'
cpp = '${_orb_triple}-g++-posix'
ar = '${_orb_triple}-ar'
strip = '${_orb_triple}-strip'
windres = '${_orb_triple}-windres'
pkg-config = 'pkg-config'

[properties]
pkg_config_libdir = '$prefix/lib/pkgconfig'

[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
EOF
    meson setup "$build" "$src" --cross-file "$cross" --prefix "$prefix" --libdir lib \
        --buildtype release --default-library static "$@" >"$build.configure.log" 2>&1 ||
        { tail -n 40 "$build.configure.log" >&2; return 1; }
    ninja -C "$build" -j "$ORB_JOBS" install >"$build.build.log" 2>&1 ||
        { grep -m 20 -B 2 -A 6 'error' "$build.build.log" >&2 || tail -n 40 "$build.build.log" >&2; return 1; }
}

# _orb_library NAME PACKAGE "HOST_PACKAGES" "DEPENDENCIES": builds NAME unless its key's folder
# is complete. The source is PACKAGE at the Debian source version of the first host package, the
# Linux build's (PACKAGE - takes no source: the recipe copies headers); the recipe is the function
# _orb_build_NAME SRC BUILD PREFIX.
_orb_library() {
    local name="$1" package="$2" host_packages="$3" dependencies="$4"
    local versions="" host_package version
    for host_package in $host_packages; do
        version="$(_orb_source_version "$host_package")"
        if [ -z "$version" ]; then
            _orb_log "$host_package is not installed (scripts/install-deps --windows installs it)"
            return 1
        fi
        versions+="$host_package=$version "
    done
    version="$(_orb_source_version "${host_packages%% *}")"
    local key_text
    key_text="$name $package $versions $(declare -f "_orb_build_$name") $(declare -f _orb_cmake_args)"
    key_text+=" $(cat "$_orb_toolchain") $("${_orb_triple}-gcc-posix" --version | head -n 1)"
    local dependency
    for dependency in $dependencies; do
        key_text+=" ${_orb_key[$dependency]}"
    done
    local key
    key="$(printf '%s' "$key_text" | sha256sum | cut -c1-16)"
    local dir="$ORB_WINDOWS_CACHE/$name/$key"
    _orb_key[$name]="$key"
    _orb_prefix[$name]="$dir/prefix"
    if [ -f "$dir/complete" ]; then
        ORB_WINDOWS_PREFIXES+=("$dir/prefix")
        return 0
    fi
    _orb_log "building $name ($versions) into $dir"
    local started=$SECONDS
    rm -rf "$dir"
    mkdir -p "$dir"
    if [ "$package" = - ]; then
        echo "$versions(this machine's Debian packages)" >"$dir/source.txt"
    else
        _orb_fetch "$package" "$version" "$dir" || return 1
    fi
    _orb_log "source: $(cat "$dir/source.txt")"
    "_orb_build_$name" "$dir/src" "$dir/build" "$dir/prefix" || {
        _orb_log "building $name failed; logs in $dir"
        return 1
    }
    cp "$dir/source.txt" "$dir/prefix/"
    rm -rf "$dir/src" "$dir/build"
    touch "$dir/complete"
    ORB_WINDOWS_PREFIXES+=("$dir/prefix")
    _orb_log "built $name in $((SECONDS - started)) s"
    # Folders of this library's earlier keys are of no further use.
    find "$ORB_WINDOWS_CACHE/$name" -mindepth 1 -maxdepth 1 -type d ! -name "$key" -exec rm -rf {} +
}

# --- recipes: one function a library --------------------------------------------------------

# minizip, which Assimp reads zipped formats with, from zlib's contrib folder (Debian builds it the
# same way into libminizip); zlib itself is Debian's libz-mingw-w64-dev.
_orb_build_minizip() {
    local src="$1/contrib/minizip" build="$2" prefix="$3"
    mkdir -p "$build" "$prefix/lib/pkgconfig" "$prefix/include/minizip"
    local file
    for file in ioapi unzip zip iowin32 mztools; do
        "${_orb_triple}-gcc-posix" -O2 -c "$src/$file.c" -o "$build/$file.o" || return 1
    done
    "${_orb_triple}-ar" rcs "$prefix/lib/libminizip.a" "$build"/*.o
    cp "$src"/{ioapi,unzip,zip,iowin32,mztools,crypt}.h "$prefix/include/minizip/"
    cat >"$prefix/lib/pkgconfig/minizip.pc" <<EOF
prefix=$prefix
Name: minizip
Description: zip and unzip on top of zlib
Version: 1.2.13
Libs: -L\${prefix}/lib -lminizip -lz
Cflags: -I\${prefix}/include/minizip
EOF
}

_orb_build_glfw() {
    _orb_cmake "$1" "$2" "$3" -DGLFW_BUILD_EXAMPLES=OFF -DGLFW_BUILD_TESTS=OFF -DGLFW_BUILD_DOCS=OFF
}

_orb_build_epoxy() {
    _orb_meson "$1" "$2" "$3" -Dtests=false -Ddocs=false -Degl=no -Dglx=no -Dx11=false
}

# FreeType on the system's zlib, as Debian builds it (its own copy would clash with zlib's in one
# static program); no bzip2, PNG glyphs, HarfBuzz or Brotli, which the engine's fonts never need.
_orb_build_freetype() {
    _orb_cmake "$1" "$2" "$3" -DFT_REQUIRE_ZLIB=ON -DZLIB_USE_STATIC_LIBS=ON -DFT_DISABLE_BZIP2=ON \
        -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

# Assimp: the importers the game and the tests read (FBX, OBJ, Assimp's binary format; glTF too)
# and the exporters the tests and the asset generator write (the binary format, FBX). No importer
# of an XML format: those compile Assimp's own copy of pugixml into it, which clashes with the
# engine's pugixml in one static program.
# Debian's use-system-libdraco.patch makes Draco, which the MinGW build leaves out, compulsory: it
# is taken back out, and the other patches apply as they are.
_orb_build_assimp() {
    local src="$1"
    if [ -f "$src/debian/patches/use-system-libdraco.patch" ]; then
        patch -d "$src" -p1 -R -s <"$src/debian/patches/use-system-libdraco.patch" || return 1
    fi
    # utf8cpp and stb, which Debian's source takes from libutfcpp-dev and libstb-dev, from those
    # packages' headers alone (the whole of /usr/include would bring glibc's in).
    local headers="$2.headers"
    mkdir -p "$headers"
    ln -sfn /usr/include/utf8cpp/utf8.h "$headers/utf8.h"
    ln -sfn /usr/include/utf8cpp/utf8 "$headers/utf8"
    ln -sfn /usr/include/stb "$headers/stb"
    _orb_cmake "$1" "$2" "$3" -DZLIB_USE_STATIC_LIBS=ON -DASSIMP_BUILD_TESTS=OFF -DASSIMP_BUILD_ASSIMP_TOOLS=OFF \
        -DASSIMP_BUILD_SAMPLES=OFF -DASSIMP_BUILD_ZLIB=OFF -DASSIMP_BUILD_DRACO=OFF \
        -DASSIMP_WARNINGS_AS_ERRORS=OFF -DASSIMP_INSTALL_PDB=OFF -DASSIMP_BUILD_MINIZIP=OFF \
        -DASSIMP_BUILD_ALL_IMPORTERS_BY_DEFAULT=OFF -DASSIMP_BUILD_ALL_EXPORTERS_BY_DEFAULT=OFF \
        -DASSIMP_BUILD_FBX_IMPORTER=ON -DASSIMP_BUILD_OBJ_IMPORTER=ON \
        -DASSIMP_BUILD_ASSBIN_IMPORTER=ON -DASSIMP_BUILD_GLTF_IMPORTER=ON \
        -DASSIMP_BUILD_ASSBIN_EXPORTER=ON \
        -DASSIMP_BUILD_FBX_EXPORTER=ON "-DCMAKE_CXX_FLAGS=-I$headers" "-DCMAKE_C_FLAGS=-I$headers" ||
        return 1
    # A static Assimp links minizip too, which its assimp.pc (written for a shared one) leaves out.
    echo "Requires.private: minizip" >>"$3/lib/pkgconfig/assimp.pc"
}

# Bullet in single precision, as Debian's libbullet-dev is; only the libraries the engine links.
# OpenGL is for the demos only, and FindOpenGL trips over the Debian patch's wrapper of
# set_target_properties under Windows (it drops an empty value).
_orb_build_bullet() {
    _orb_cmake "$1" "$2" "$3" -DCMAKE_DISABLE_FIND_PACKAGE_OpenGL=ON -DUSE_DOUBLE_PRECISION=OFF -DBUILD_EXTRAS=OFF \
        -DBUILD_BULLET2_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF \
        -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DINSTALL_LIBS=ON \
        -DUSE_GRAPHICAL_BENCHMARK=OFF -DBUILD_BULLET3=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF
}

# OpenAL Soft with Windows's own outputs, the WAV-file output the tests read and the null output.
# 1.24 names its private fmt library through a generator expression of CMake 3.26 (Debian 12 has
# 3.25; BUILD_INTERFACE means the same inside the build) and exports CMake targets that would then
# need that library too: the library, its headers and its openal.pc are installed by hand.
# 1.19's headers hold tentative definitions of shared tables (`const ALfloat FuMa2N3DScale[...];`),
# which GCC 10 and later turn into one definition per file unless they go to common storage.
_orb_build_openal() {
    local src="$1" build="$2" prefix="$3"
    sed -i 's/\$<BUILD_LOCAL_INTERFACE:/$<BUILD_INTERFACE:/' "$src/CMakeLists.txt"
    _orb_cmake "$src" "$build" "$prefix" -DLIBTYPE=STATIC -DALSOFT_INSTALL=OFF -DALSOFT_UTILS=OFF \
        -DALSOFT_EXAMPLES=OFF -DALSOFT_TESTS=OFF -DALSOFT_INSTALL_CONFIG=OFF \
        -DALSOFT_INSTALL_HRTF_DATA=OFF -DALSOFT_INSTALL_AMBDEC_PRESETS=OFF \
        -DALSOFT_INSTALL_EXAMPLES=OFF -DALSOFT_INSTALL_UTILS=OFF -DALSOFT_NO_CONFIG_UTIL=ON \
        -DCMAKE_C_FLAGS=-fcommon || return 1
    mkdir -p "$prefix/lib/pkgconfig" "$prefix/include"
    cp "$build/libOpenAL32.a" "$prefix/lib/" &&
        cp -r "$src/include/AL" "$prefix/include/" &&
        cp "$build/openal.pc" "$prefix/lib/pkgconfig/"
}

_orb_build_ogg() {
    _orb_cmake "$1" "$2" "$3" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF
}

_orb_build_vorbis() {
    _orb_cmake "$1" "$2" "$3" -DBUILD_TESTING=OFF
}

# No stack protector: under MinGW-w64 it needs libssp, which FLAC's flac.pc does not name.
_orb_build_flac() {
    _orb_cmake "$1" "$2" "$3" -DWITH_STACK_PROTECTOR=OFF -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF \
        -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DWITH_OGG=ON
}

# Opus 1.3.1's release tarball lacks a file its CMake build includes; Debian builds it with its
# configure script, as here (custom modes on, as Debian has them). _FORTIFY_SOURCE stays off: the
# configure script would turn it on, and MinGW-w64's C library has no checked memcpy.
_orb_build_opus() {
    local src="$1" build="$2" prefix="$3"
    mkdir -p "$build"
    (cd "$build" && "$src/configure" --host="$_orb_triple" --prefix="$prefix" --disable-shared \
        --enable-static --enable-custom-modes --disable-doc --disable-extra-programs \
        CC="${_orb_triple}-gcc-posix" CFLAGS="-O2 -D_FORTIFY_SOURCE=0") >"$build.configure.log" 2>&1 ||
        { tail -n 40 "$build.configure.log" >&2; return 1; }
    make -C "$build" -j "$ORB_JOBS" install >"$build.build.log" 2>&1 ||
        { grep -m 20 -B 2 -A 6 'error' "$build.build.log" >&2 || tail -n 40 "$build.build.log" >&2; return 1; }
}

# libsndfile reads Ogg Vorbis only with all three Xiph codecs (Vorbis, FLAC, Opus); MPEG is off.
# FLAC's headers name DLL imports unless told the library is static.
_orb_build_sndfile() {
    _orb_cmake "$1" "$2" "$3" -DCMAKE_C_FLAGS=-DFLAC__NO_DLL -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF \
        -DENABLE_EXTERNAL_LIBS=ON -DENABLE_MPEG=OFF -DENABLE_CPACK=OFF -DINSTALL_MANPAGES=OFF \
        -DBUILD_REGTEST=OFF -DENABLE_PACKAGE_CONFIG=ON
}

_orb_build_fmt() {
    _orb_cmake "$1" "$2" "$3" -DFMT_DOC=OFF -DFMT_TEST=OFF
}

# spdlog compiled, on the fmt above, as Debian builds it.
_orb_build_spdlog() {
    _orb_cmake "$1" "$2" "$3" -DSPDLOG_FMT_EXTERNAL=ON -DSPDLOG_BUILD_EXAMPLE=OFF \
        -DSPDLOG_BUILD_TESTS=OFF -DSPDLOG_BUILD_BENCH=OFF
}

_orb_build_pugixml() {
    _orb_cmake "$1" "$2" "$3" -DPUGIXML_BUILD_TESTS=OFF
}

_orb_build_inih() {
    _orb_meson "$1" "$2" "$3" -Ddistro_install=true -Dwith_INIReader=true
}

_orb_build_googletest() {
    _orb_cmake "$1" "$2" "$3" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=OFF
}

# GLM and stb are headers; this machine's Debian packages of them hold the same files a Windows
# build needs. GLM gets the small CMake package file the Linux build finds it by.
_orb_build_headers() {
    local prefix="$3"
    mkdir -p "$prefix/include" "$prefix/lib/cmake/glm"
    cp -r /usr/include/glm /usr/include/stb "$prefix/include/"
    cat >"$prefix/lib/cmake/glm/glmConfig.cmake" <<'EOF'
if(NOT TARGET glm::glm)
    add_library(glm::glm INTERFACE IMPORTED)
    set_target_properties(glm::glm PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${CMAKE_CURRENT_LIST_DIR}/../../../include")
endif()
EOF
}

windows_deps() {
    mkdir -p "$ORB_WINDOWS_CACHE"
    ORB_WINDOWS_PREFIXES=()
    _orb_library headers - "libglm-dev libstb-dev" "" &&
        _orb_library minizip zlib "zlib1g-dev libz-mingw-w64-dev" "" &&
        _orb_library glfw glfw3 libglfw3-dev "" &&
        _orb_library epoxy libepoxy libepoxy-dev "" &&
        _orb_library freetype freetype libfreetype-dev "" &&
        _orb_library assimp assimp libassimp-dev "headers minizip" &&
        _orb_library bullet bullet libbullet-dev "" &&
        _orb_library openal openal-soft libopenal-dev "" &&
        _orb_library ogg libogg libogg-dev "" &&
        _orb_library vorbis libvorbis libvorbis-dev "ogg" &&
        _orb_library flac flac libflac-dev "ogg" &&
        _orb_library opus opus libopus-dev "" &&
        _orb_library sndfile libsndfile libsndfile1-dev "ogg vorbis flac opus" &&
        _orb_library fmt fmtlib libfmt-dev "" &&
        _orb_library spdlog spdlog libspdlog-dev "fmt" &&
        _orb_library pugixml pugixml libpugixml-dev "" &&
        _orb_library inih libinih libinih-dev "" &&
        _orb_library googletest googletest libgtest-dev ""
}
