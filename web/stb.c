// stb's implementations for the web build (on the desktop Debian's libstb carries them).
#define STB_TRUETYPE_IMPLEMENTATION
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_truetype.h>
#include <stb_image.h>
#include <stb_image_write.h>
