// SDL2_image: the functions the program calls, forwarded (Library.h).
#include <SDL_image.h>

#include "platform/libraries/Library.h"

// Loads pictures into surfaces and saves surfaces as PNG, by file name or through an SDL_RWops,
// and as JPEG by file name. With freesrc or freedst nonzero the library closes the stream itself,
// so the caller must not.
SONARIS_FORWARD(sdlImageLibrary, SDL_Surface *, IMG_Load, (const char *file), (file))
SONARIS_FORWARD(sdlImageLibrary, SDL_Surface *, IMG_Load_RW, (SDL_RWops *src, int freesrc), (src, freesrc))
SONARIS_FORWARD(sdlImageLibrary, int, IMG_SaveJPG, (SDL_Surface *surface, const char *file, int quality), (surface, file, quality))
SONARIS_FORWARD(sdlImageLibrary, int, IMG_SavePNG, (SDL_Surface *surface, const char *file), (surface, file))
SONARIS_FORWARD(sdlImageLibrary, int, IMG_SavePNG_RW, (SDL_Surface *surface, SDL_RWops *dst, int freedst), (surface, dst, freedst))
