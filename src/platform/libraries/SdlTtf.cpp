// SDL2_ttf: the functions the program calls, forwarded (Library.h).
#include <SDL_ttf.h>

#include "platform/libraries/Library.h"

// Opens fonts, measures UTF-8 text and renders it into new surfaces, which the caller frees with
// SDL_FreeSurface. TTF_Init must succeed before TTF_OpenFont, and each font is closed before
// TTF_Quit. A font carries its hinting and alignment from call to call; the alignment matters only
// to the wrapped rendering, whose wrapLength is in pixels.
SONARIS_FORWARD(sdlTtfLibrary, void, TTF_CloseFont, (TTF_Font *font), (font))
SONARIS_FORWARD(sdlTtfLibrary, int, TTF_FontLineSkip, (const TTF_Font *font), (font))
SONARIS_FORWARD(sdlTtfLibrary, int, TTF_Init, (), ())
SONARIS_FORWARD(sdlTtfLibrary, TTF_Font *, TTF_OpenFont, (const char *file, int ptsize), (file, ptsize))
SONARIS_FORWARD(sdlTtfLibrary, void, TTF_Quit, (), ())
SONARIS_FORWARD(sdlTtfLibrary, SDL_Surface *, TTF_RenderUTF8_Blended, (TTF_Font *font, const char *text, SDL_Color fg), (font, text, fg))
SONARIS_FORWARD(sdlTtfLibrary, SDL_Surface *, TTF_RenderUTF8_Blended_Wrapped, (TTF_Font *font, const char *text, SDL_Color fg, Uint32 wrapLength), (font, text, fg, wrapLength))
SONARIS_FORWARD(sdlTtfLibrary, void, TTF_SetFontHinting, (TTF_Font *font, int hinting), (font, hinting))
SONARIS_FORWARD(sdlTtfLibrary, void, TTF_SetFontWrappedAlign, (TTF_Font *font, int align), (font, align))
SONARIS_FORWARD(sdlTtfLibrary, int, TTF_SizeUTF8, (TTF_Font *font, const char *text, int *w, int *h), (font, text, w, h))
