# Windows builds take their libraries from vcpkg (vcpkg.json) or, cross-built with MinGW-w64,
# from scripts/windows-build; two of them come without the pkg-config files Debian's packages
# have. This gives them the target names the pkg-config lookups give elsewhere, so nothing that
# links them differs between the platforms.

# stb: vcpkg's port is the headers alone (Debian's libstb-dev also ships the compiled image reader
# and writer, which -lstb links). The implementation is compiled here, once.
find_path(ORB_STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)
add_library(orb_stb STATIC ${CMAKE_CURRENT_LIST_DIR}/StbImplementation.cpp)
target_include_directories(orb_stb SYSTEM PUBLIC ${ORB_STB_INCLUDE_DIR})
add_library(PkgConfig::STB ALIAS orb_stb)

# Bullet: its build installs bullet.pc only outside MSVC; vcpkg's port exports CMake targets.
if(MINGW)
    pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
    return()
endif()
find_package(Bullet CONFIG REQUIRED)
add_library(PkgConfig::BULLET INTERFACE IMPORTED)
target_include_directories(PkgConfig::BULLET INTERFACE ${BULLET_INCLUDE_DIRS})
target_link_libraries(PkgConfig::BULLET INTERFACE ${BULLET_LIBRARIES})
