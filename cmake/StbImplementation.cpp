// The stb image reader and writer, compiled once for builds whose stb package is the headers
// alone (vcpkg's). Debian's libstb-dev ships them compiled, so Linux builds do not use this file.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
