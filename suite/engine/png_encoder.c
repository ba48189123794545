/* The PNG encoder of stb_image_write (Debian's libstb-dev), compiled into the suite so that
   the Linux and the Windows program write the same bytes: memory output only, no stdio. */
#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
