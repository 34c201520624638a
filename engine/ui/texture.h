// Textures and fonts: shared stores. Asking twice for the same image file,
// or the same text in the same colour and font, returns the same Texture;
// nobody frees textures by hand: the garbage collection frees those no box
// shows and no TextureUsed hook claims. Missing files give null, silently.
#pragma once
#include <cstdint>

#include "engine/base/allocator.h"
#include "engine/base/list.h"

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

struct Font {
    TTF_Font* handle;  // opened at 64 points
    char* fileName;    // owned; the key of the font store
};

struct Texture {
    char* key;             // image: the file name asked for; text: the text
    SDL_Surface* surface;  // pixels kept on request (bytes r, g, b, a), else null
    Font* font;            // text only
    int64_t listIndex;     // kept by "Quarn: Textures"
    int64_t slot;          // kept by "Quarn: Texture Allocator"
    double aspect;         // width / height in pixels
    uint32_t glTexture;
    uint8_t colour[4];  // text only: r, g, b, a
    bool isText;
};

extern List qnFonts;                  // "Quarn: Fonts"
extern List qnTextures;               // "Quarn: Textures"
extern Allocator qnTextureAllocator;  // "Quarn: Texture Allocator"

Font* qnLoadFont(const char* fileName);
void qnSetDefaultFont(const char* fileName);
const char* qnDefaultFont();
// Closes every Font (shutdown).
void qnCloseFonts();

Texture* qnLoadImage(const char* path, bool keepSurface = false);
// Text is drawn one character per byte (Latin-1), anti-aliased, at 64
// points. Null or empty text, or a null font, gives null.
Texture* qnRenderText(const char* text, uint32_t colour, Font* font, bool keepSurface = false);
// The label font: qnLoadFont(qnDefaultFont()).
Font* qnLabelFont();
void qnFreeTexture(Texture* texture);
// True when no box (shown or hidden) shows it and no TextureUsed hook
// claims it. Only reads: runs on the workers during a collection pass.
bool qnTextureCollectable(Texture* texture);
void qnFreeTextureIfCollectable(Texture* texture);
// An unnamed Texture from raw 8-bit RGBA (or RGB) pixels, rows top first.
Texture* qnTextureFromPixels(int width, int height, const void* pixels, bool hasAlpha);
// A new surface (bytes r, g, b, a) with the pixels of level 0 of a texture.
SDL_Surface* qnReadTexturePixels(uint32_t glTexture);

// The GC hook: one collection pass over the textures.
void qnCollectTextures(void* unused);
