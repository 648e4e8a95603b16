# Third-party libraries the host layer uses; kept apart so the main list stays readable.

# GLB files. The Debian package is a shared library: no TINYGLTF_* macros may be defined
# (they change the class layout). Public so that tests can read back what the host wrote.
find_package(TinyGLTF REQUIRED)
target_link_libraries(qmk_host PUBLIC TinyGLTF::TinyGLTF)

# Image files: stb reads PNG/JPEG/BMP/TGA and writes 8-bit files (the Debian package ships a
# precompiled libstb, so no *_IMPLEMENTATION macros); libpng writes 16-bit PNG.
find_package(PkgConfig REQUIRED)
pkg_check_modules(stb REQUIRED IMPORTED_TARGET stb)
find_package(PNG REQUIRED)
target_link_libraries(qmk_host PRIVATE PkgConfig::stb PNG::PNG)
