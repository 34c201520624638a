/*
 * Makes GL textures from image files, rendered text or raw pixels and keeps them in qnTextures
 * until they are freed. qnLoadImage and qnRenderText first search that list for a match and share
 * what they find; otherwise they fill a new record and pass their surface to upload. Fonts are
 * shared in the same way by file name. Sharing keeps no reference count: qnTextureCollectable asks
 * the boxes and the used-hooks instead, and qnCollectTextures schedules the freeing of textures
 * that none of them claims.
 */
#include "engine/ui/texture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <glad/gl.h>

#include <cstdlib>
#include <cstring>

#include "engine/base/bulk.h"
#include "engine/base/diagnostic.h"
#include "engine/base/fatal_codes.h"
#include "engine/base/memory.h"
#include "engine/base/text.h"
#include "engine/core/app.h"
#include "engine/core/gc.h"
#include "engine/ui/box.h"

List qnFonts = qnListMake("Quarn: Fonts", NoIndexField, false, 1, true);
List qnTextures = qnListMake("Quarn: Textures", QN_INDEX_FIELD(Texture, listIndex), false, 32, true);
Allocator qnTextureAllocator =
    qnAllocatorMake("Quarn: Texture Allocator", sizeof(Texture), QN_INDEX_FIELD(Texture, slot), 256, false);

static char* defaultFont;

Font* qnLoadFont(const char* fileName) {
    for (uint64_t i = 0; i < qnFonts.count; i++) {
        Font* f = qnListAt<Font>(&qnFonts, i);
        if (qnStrEqual(f->fileName, fileName)) return f;
    }
    // A null name, as qnLabelFont passes while no default is set, opens nothing and gives null,
    // which qnRenderText answers with a null texture.
    if (!fileName) return nullptr;
    TTF_Font* handle = TTF_OpenFont(fileName, 64);
    if (!handle) {
        qnDiagnostic(DiagnosticTrace, "qnLoadFont: cannot open \"%s\": %s", fileName, TTF_GetError());
        return nullptr;
    }
    Font* f = static_cast<Font*>(qnAlloc(sizeof(Font)));
    f->handle = handle;
    f->fileName = qnStrDup(fileName);
    qnListAdd(&qnFonts, f);
    return f;
}

void qnSetDefaultFont(const char* fileName) { qnStrCopyInPlace(&defaultFont, fileName); }

const char* qnDefaultFont() { return defaultFont; }

Font* qnLabelFont() { return qnLoadFont(qnDefaultFont()); }

static void closeFont(void* item) {
    Font* f = static_cast<Font*>(item);
    std::free(f->fileName);
    TTF_CloseFont(f->handle);
    std::free(f);
}

void qnCloseFonts() { qnListClear(&qnFonts, closeFont, true); }

// Turns a surface into the 32-bit layout whose bytes are r, g, b, a and
// uploads it to a new GL texture. Fatal codes differ by caller.
static void upload(Texture* t, SDL_Surface* loaded, bool keepSurface, FatalCode nameCode, FatalCode convertCode) {
    GLuint name = 0;
    glGenTextures(1, &name);
    if (name == 0) qnFatal("Could not generate texture object.", nameCode);
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
    if (!converted) qnFatal("Failed to convert surface.", convertCode);
    // The caller's surface is used up here, so callers must read its size for the aspect before
    // calling upload.
    SDL_FreeSurface(loaded);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // GL counts the row length in pixels and SDL the pitch in bytes: a pitch of 400 is 100 pixels.
    // It goes back to 0 below, because qnTextureFromPixels relies on rows as wide as the image.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, converted->pitch / 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, converted->w, converted->h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 converted->pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // GL's default minifying filter needs mipmaps; as none are uploaded, the texture would be
    // incomplete without this line.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    t->glTexture = name;
    if (keepSurface) {
        t->surface = converted;
    } else {
        t->surface = nullptr;
        SDL_FreeSurface(converted);
    }
    qnListAdd(&qnTextures, t);
}

// Serves a caller that wants the pixels of a texture made without them: they are read back once
// and stay until qnFreeTexture. A surface already kept is left in place when keepSurface is false.
static Texture* found(Texture* t, bool keepSurface) {
    if (keepSurface && !t->surface) t->surface = qnReadTexturePixels(t->glTexture);
    return t;
}

Texture* qnLoadImage(const char* path, bool keepSurface) {
    if (!path) return nullptr;
    for (uint64_t i = 0; i < qnTextures.count; i++) {
        Texture* t = qnListAt<Texture>(&qnTextures, i);
        // qnTextureFromPixels sets no key, hence the key test. The isText test keeps a rendered
        // text "a.png" apart from the image file of that name.
        if (!t->isText && t->key && qnStrEqual(t->key, path)) return found(t, keepSurface);
    }
    SDL_Surface* loaded = IMG_Load(path);
    if (!loaded) {
        qnDiagnostic(DiagnosticTrace, "qnLoadImage: cannot load \"%s\": %s", path, IMG_GetError());
        return nullptr;
    }
    Texture* t = qnAllocatorNew<Texture>(&qnTextureAllocator);
    t->key = qnStrDup(path);
    t->aspect = static_cast<double>(loaded->w) / loaded->h;
    upload(t, loaded, keepSurface, FatalImageTextureName, FatalImageConvert);
    return t;
}

Texture* qnRenderText(const char* text, uint32_t colour, Font* font, bool keepSurface) {
    // SDL_ttf makes no surface for empty text, which would end in the fatal call below.
    if (!text || !*text || !font) return nullptr;
    const uint8_t rgba[4] = {static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
                             static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 24)};
    for (uint64_t i = 0; i < qnTextures.count; i++) {
        Texture* t = qnListAt<Texture>(&qnTextures, i);
        // Comparing fonts by pointer works because qnLoadFont returns the same Font for the same
        // file name.
        if (t->isText && t->font == font && qnStrEqual(t->key, text) && std::memcmp(t->colour, rgba, 4) == 0)
            return found(t, keepSurface);
    }
    Texture* t = qnAllocatorNew<Texture>(&qnTextureAllocator);
    t->key = qnStrDup(text);
    SDL_Surface* rendered = TTF_RenderText_Blended(font->handle, text, SDL_Color{rgba[0], rgba[1], rgba[2], rgba[3]});
    if (!rendered) qnFatal("Failed to generate surface!", FatalTextRender);
    t->aspect = static_cast<double>(rendered->w) / rendered->h;
    t->isText = true;
    t->font = font;
    std::memcpy(t->colour, rgba, 4);
    upload(t, rendered, keepSurface, FatalTextTextureName, FatalTextConvert);
    return t;
}

// Does not test for users: a box still pointing here would be left with a freed record, so the
// caller must know that the texture is unused.
void qnFreeTexture(Texture* texture) {
    if (texture->surface) SDL_FreeSurface(texture->surface);
    qnListRemove(&qnTextures, texture);
    GLuint name = texture->glTexture;
    glDeleteTextures(1, &name);
    std::free(texture->key);
    qnAllocatorFree(&qnTextureAllocator, texture);
}

// Looks through the boxes, hidden ones too, and then asks the hooks; a single hook returning true
// keeps the texture.
bool qnTextureCollectable(Texture* texture) {
    for (uint64_t i = 0; i < qnBoxes.count; i++) {
        const Box* b = qnListAt<Box>(&qnBoxes, i);
        if (b->texture == texture || b->hoverTexture == texture) return false;
    }
    for (uint64_t i = 0; i < qnTextureUsedHooks.count; i++) {
        TextureUsedHook hook = reinterpret_cast<TextureUsedHook>(qnTextureUsedHooks.items[i]);
        if (hook(texture)) return false;
    }
    return true;
}

void qnFreeTextureIfCollectable(Texture* texture) {
    if (qnTextureCollectable(texture)) qnFreeTexture(texture);
}

Texture* qnTextureFromPixels(int width, int height, const void* pixels, bool hasAlpha) {
    Texture* t = qnAllocatorNew<Texture>(&qnTextureAllocator);
    t->aspect = static_cast<double>(width) / height;
    GLuint name = 0;
    glGenTextures(1, &name);
    if (name == 0) qnFatal("Could not generate texture object.", FatalPixelsTextureName);
    glBindTexture(GL_TEXTURE_2D, name);
    // The caller's rows are taken as packed without gaps. Three RGB pixels make 9 bytes, which an
    // alignment of 4 would step over as 12, skewing the image.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, hasAlpha ? GL_RGBA8 : GL_RGB8, width, height, 0, hasAlpha ? GL_RGBA : GL_RGB,
                 GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    t->glTexture = name;
    qnListAdd(&qnTextures, t);
    return t;
}

// The caller owns the returned surface. The texture is left bound to GL_TEXTURE_2D.
SDL_Surface* qnReadTexturePixels(uint32_t glTexture) {
    glBindTexture(GL_TEXTURE_2D, glTexture);
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    SDL_Surface* s = SDL_CreateRGBSurface(0, w, h, 32, 0x000000ff, 0x0000ff00, 0x00ff0000, 0xff000000);
    if (!s) qnOutOfMemory();
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, s->pitch / 4);
    // This packed type puts red in the lowest byte of each 32-bit value, matching the masks given
    // to SDL on either byte order.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8_REV, s->pixels);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    return s;
}

static void freeTextureCall(void* texture) { qnFreeTexture(static_cast<Texture*>(texture)); }

static void testTexture(void* item, uint64_t) {
    // Scheduled rather than freed on the spot, because qnFreeTexture removes the item from the
    // very list that qnBulk is working on.
    if (qnTextureCollectable(static_cast<Texture*>(item))) qnSchedule(freeTextureCall, item);
}

void qnCollectTextures(void*) { qnBulk(&qnTextures, testTexture, 0); }
