# Toolchain for 64-bit Windows programs cross-built on Debian with MinGW-w64 (the -posix variant:
# the -win32 one has no std::mutex, which the logger needs). scripts/windows-build uses it for the
# libraries it builds from Debian's sources and for the engine itself.
#
# ORB_MINGW_PREFIXES (a list, cached on the first configure) names the folders the libraries were
# installed into; CMake and pkg-config search those and the cross compiler's own folder, never
# this machine's /usr.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ORB_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ORB_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORB_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ORB_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${ORB_MINGW_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${ORB_MINGW_TRIPLE}-ranlib CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${ORB_MINGW_TRIPLE} ${ORB_MINGW_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Test compilations (try_compile) read this file again and need the same search folders.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORB_MINGW_PREFIXES)

# pkg-config sees only the libraries built for Windows: a cross build that found this machine's
# .pc files would compile against Linux headers and fail late, or worse, link the wrong version.
set(_orb_pc_dirs /usr/${ORB_MINGW_TRIPLE}/lib/pkgconfig)
foreach(prefix IN LISTS ORB_MINGW_PREFIXES)
    list(APPEND _orb_pc_dirs ${prefix}/lib/pkgconfig ${prefix}/share/pkgconfig)
endforeach()
string(REPLACE ";" ":" _orb_pc_dirs "${_orb_pc_dirs}")
set(ENV{PKG_CONFIG_LIBDIR} "${_orb_pc_dirs}")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
# Every library is a static archive: a program links what each one links in turn.
set(PKG_CONFIG_ARGN --static)

# One .exe a program: the C and C++ runtimes and winpthread linked in, nothing to copy beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Large translation units (Assimp's, the tests') exceed COFF's default section count.
set(CMAKE_C_FLAGS_INIT "-Wa,-mbig-obj")
set(CMAKE_CXX_FLAGS_INIT "-Wa,-mbig-obj")
