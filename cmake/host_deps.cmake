# Third-party libraries the host layer uses; kept apart so the main list stays readable.

# GLB files. The Debian package is a shared library: no TINYGLTF_* macros may be defined
# (they change the class layout). Public so that tests can read back what the host wrote.
find_package(TinyGLTF REQUIRED)
target_link_libraries(qmk_host PUBLIC TinyGLTF::TinyGLTF)
