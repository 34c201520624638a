// The texture and font stores, the collectable test and the collection
// pass on the worker pool, on a real OpenGL context with real PNG and TTF
// files.
#include <SDL.h>
#include <SDL_ttf.h>
#include <glad/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/allocator.h"
#include "engine/base/bulk.h"
#include "engine/core/app.h"
#include "engine/core/gc.h"
#include "engine/core/gc_internal.h"
#include "engine/ui/box.h"
#include "engine/ui/slider.h"
#include "engine/ui/texture.h"
#include "engine/ui/typing_box.h"
#include "tests/engine/ui/test_images.h"
#include "tests/support/capture.h"
#include "tests/support/engine_main.h"
#include "tests/support/process.h"

namespace {

// Exercises the stores that hand out shared textures and fonts, and the rules for when a texture
// may be freed. Tests load images they have just written, or render text, then compare pointers
// and list counts to tell a reused entry from a new one. A texture counts as used while a box
// shows it, plainly or on hover, or while a registered hook claims it; the collection pass frees
// the rest. The fixture holds the rolling collection back, so textures go when a test runs the
// hook itself or takes them off their last box. The last test checks the order in which the
// engine's collection hooks are registered.
const char* const FontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class Stores : public testing::Test {
protected:
    // The period is shared out among the hooks, so at 1e9 seconds no hook falls due during the
    // frames a test runs.
    void SetUp() override { qnSetGCPeriod(1e9); }
    void TearDown() override {
        // Boxes go before the textures they point to, and the hooks before the store is emptied,
        // so that no test's claim outlives it.
        destroyAllBoxes();
        while (qnTextureUsedHooks.count) qnListRemove(&qnTextureUsedHooks, qnTextureUsedHooks.items[0]);
        // Every test starts from an empty texture store.
        while (qnTextures.count) qnFreeTexture(qnListAt<Texture>(&qnTextures, 0));
    }
    static std::string path(const char* name) { return engineTestDir() + "/" + name; }
    // The colour word is 0xAABBGGRR, so the default has red 0x99, green 0x66 and blue 0x33. The
    // file is written again at each call, before loading.
    static Texture* image(const char* name, int w = 6, int h = 3, uint32_t colour = 0xff336699u) {
        // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return
        // void.
        EXPECT_TRUE(writeSolidPng(path(name), w, h, colour));
        return qnLoadImage(path(name).c_str());
    }
    static Font* font() {
        Font* f = qnLoadFont(FontPath);
        EXPECT_NE(f, nullptr);
        return f;
    }
};

TEST_F(Stores, SameImageTwiceIsOneTexture) {
    Texture* a = image("coin.png", 6, 3);
    ASSERT_NE(a, nullptr);
    // The aspect is width over height, here 6 / 3.
    EXPECT_DOUBLE_EQ(a->aspect, 2.0);
    EXPECT_FALSE(a->isText);
    EXPECT_EQ(a->surface, nullptr);
    // The path string passed in was a temporary inside image(), so the key has to be the texture's
    // own copy.
    EXPECT_STREQ(a->key, path("coin.png").c_str());
    EXPECT_NE(a->glTexture, 0u);
    EXPECT_EQ(qnLoadImage(path("coin.png").c_str()), a);
    EXPECT_EQ(qnTextures.count, 1u);
    // The same file named another way is another key.
    ASSERT_EQ(chdir(engineTestDir().c_str()), 0);
    Texture* plain = qnLoadImage("coin.png");
    Texture* dotted = qnLoadImage("./coin.png");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(dotted, nullptr);
    EXPECT_NE(plain, a);
    EXPECT_NE(dotted, plain);
    EXPECT_EQ(qnTextures.count, 3u);
    // Making a texture leaves it bound.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    // The most recently made texture is the one expected to stay bound.
    EXPECT_EQ(static_cast<uint32_t>(bound), dotted->glTexture);
}

TEST_F(Stores, MissingFilesGiveNothingAndSayNothing) {
    std::string err;
    // The two captures are nested so that output on either stream would be noticed.
    const std::string out = captureStdout([&] {
        err = captureStderr([&] {
            EXPECT_EQ(qnLoadImage(path("missing.png").c_str()), nullptr);
            EXPECT_EQ(qnLoadImage(nullptr), nullptr);
            EXPECT_EQ(qnLoadFont(path("missing.ttf").c_str()), nullptr);
            EXPECT_EQ(qnLoadFont(nullptr), nullptr);
            // The failed font load passes null straight on, and rendering must accept that
            // quietly.
            EXPECT_EQ(qnRenderText("Back", 0xffffffffu, qnLoadFont(path("missing.ttf").c_str())), nullptr);
        });
    });
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
    EXPECT_EQ(qnTextures.count, 0u);
}

TEST_F(Stores, BrokenFilesGiveNothing) {
    // The image decoder may warn on standard error; the engine adds nothing.
    // A real PNG cut in half, and an empty file.
    ASSERT_TRUE(writeSolidPng(path("broken.png"), 16, 16, 0xff0000ffu));
    const std::string whole = readFile(path("broken.png"));
    // Half of the file keeps a valid PNG signature, so the failure comes while decoding and not
    // from an unknown format.
    ASSERT_TRUE(writeFile(path("broken.png"), whole.substr(0, whole.size() / 2)));
    ASSERT_TRUE(writeFile(path("empty.png"), ""));
    const std::string out = captureStdout([&] {
        EXPECT_EQ(qnLoadImage(path("broken.png").c_str()), nullptr);
        EXPECT_EQ(qnLoadImage(path("empty.png").c_str()), nullptr);
        EXPECT_EQ(qnLoadFont(path("broken.png").c_str()), nullptr);
        EXPECT_EQ(qnLoadFont(path("empty.png").c_str()), nullptr);
    });
    EXPECT_EQ(out, "");
    EXPECT_EQ(qnTextures.count, 0u);
    // TearDown has no step for fonts, so this count relies on no font having been loaded earlier
    // in the process.
    EXPECT_EQ(qnFonts.count, 0u);
}

TEST_F(Stores, TextIsKeyedByTextColourAndFont) {
    Font* f = font();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(qnLoadFont(FontPath), f);
    Texture* white = qnRenderText("Back", 0xffffffffu, f);
    Texture* grey = qnRenderText("Back", 0xff808080u, f);
    ASSERT_NE(white, nullptr);
    ASSERT_NE(grey, nullptr);
    // Same text and font, so the colour alone has to keep them apart.
    EXPECT_NE(white, grey);
    EXPECT_EQ(qnRenderText("Back", 0xffffffffu, f), white);
    EXPECT_TRUE(white->isText);
    EXPECT_EQ(white->font, f);
    EXPECT_STREQ(white->key, "Back");
    // The colour is held as the bytes red, green, blue, alpha.
    EXPECT_EQ(std::memcmp(grey->colour, "\x80\x80\x80\xff", 4), 0);
    // Only the alpha byte differs: still another key.
    EXPECT_NE(qnRenderText("Back", 0x80ffffffu, f), white);
    // An image named like the text is not the text.
    ASSERT_EQ(chdir(engineTestDir().c_str()), 0);
    // The file has no extension, so that its name can equal the text exactly; SDL_image recognises
    // it by its content.
    ASSERT_TRUE(writeSolidPng(path("Back"), 4, 4, 0xffffffffu));
    Texture* img = qnLoadImage("Back");
    ASSERT_NE(img, nullptr);
    EXPECT_NE(img, white);
    EXPECT_NE(img, grey);
    // White, grey, the half-transparent white and the image.
    EXPECT_EQ(qnTextures.count, 4u);

    const uint64_t before = qnTextures.count;
    // Empty text, null text and a null font must each give null and add no entry to the store.
    EXPECT_EQ(qnRenderText("", 0xffffffffu, f), nullptr);
    EXPECT_EQ(qnRenderText(nullptr, 0xffffffffu, f), nullptr);
    EXPECT_EQ(qnRenderText("Back", 0xffffffffu, nullptr), nullptr);
    EXPECT_EQ(qnTextures.count, before);
}

TEST_F(Stores, TextIsRenderedAt64PointsAndLongerTextIsWider) {
    Font* f = font();
    ASSERT_NE(f, nullptr);
    // The last argument asks for the surface to be kept, which is what lets its size be read
    // below.
    Texture* shortText = qnRenderText("Go", 0xffffffffu, f, true);
    Texture* longText = qnRenderText("Go to the lobby", 0xffffffffu, f, true);
    ASSERT_NE(shortText, nullptr);
    ASSERT_NE(longText, nullptr);
    // Measured independently with SDL_ttf at 64 points, so the expected size comes from the
    // library and not from the engine.
    TTF_Font* reference = TTF_OpenFont(FontPath, 64);
    ASSERT_NE(reference, nullptr);
    int w = 0, h = 0;
    ASSERT_EQ(TTF_SizeText(reference, "Go to the lobby", &w, &h), 0);
    TTF_CloseFont(reference);
    ASSERT_NE(longText->surface, nullptr);
    EXPECT_EQ(longText->surface->w, w);
    EXPECT_EQ(longText->surface->h, h);
    EXPECT_DOUBLE_EQ(longText->aspect, static_cast<double>(w) / h);
    EXPECT_GT(longText->aspect, shortText->aspect);
    // Latin-1: one character per byte, so "\xe9" is one glyph (e acute).
    Texture* accented = qnRenderText("\xe9", 0xffffffffu, f);
    Texture* plain = qnRenderText("e", 0xffffffffu, f);
    ASSERT_NE(accented, nullptr);
    // Both letters take about the same width in this font, while a byte drawn as two glyphs would
    // roughly double the aspect.
    EXPECT_NEAR(accented->aspect, plain->aspect, 0.01);
}

// True when the surface has this size, four bytes per pixel and this one colour throughout. A null
// surface gives false, so callers can pass a failed read directly.
bool surfaceIs(SDL_Surface* s, int w, int h, uint32_t colour) {
    if (!s || s->w != w || s->h != h || s->format->BytesPerPixel != 4) return false;
    for (int y = 0; y < h; y++) {
        // Rows are stepped by pitch because SDL may pad them beyond 4 * w bytes.
        const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < w; x++) {
            uint32_t p;
            std::memcpy(&p, row + 4 * x, 4);  // bytes red, green, blue, alpha
            if (p != colour) return false;
        }
    }
    return true;
}

TEST_F(Stores, KeptSurfacesHoldThePixels) {
    ASSERT_TRUE(writeSolidPng(path("kept.png"), 5, 3, 0x80336699u));
    // Asked for with the keep option at the first load, so the surface should be there at once.
    Texture* kept = qnLoadImage(path("kept.png").c_str(), true);
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(surfaceIs(kept->surface, 5, 3, 0x80336699u));
    // Asked again with the option for a texture made without it: read back
    // from the GPU.
    Texture* t = image("late.png", 3, 7, 0xff102030u);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->surface, nullptr);
    // The same texture comes back with its surface filled in; no second entry is made for the
    // option.
    EXPECT_EQ(qnLoadImage(path("late.png").c_str(), true), t);
    EXPECT_TRUE(surfaceIs(t->surface, 3, 7, 0xff102030u));
    SDL_Surface* read = qnReadTexturePixels(kept->glTexture);
    EXPECT_TRUE(surfaceIs(read, 5, 3, 0x80336699u));
    // The surface that was read back belongs to the caller, while kept->surface stays with its
    // texture.
    SDL_FreeSurface(read);
}

TEST_F(Stores, TexturesFromRawPixels) {
    // RGB rows of 3 pixels (9 bytes) are tightly packed, not 4-byte aligned.
    const uint8_t rgb[] = {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3};
    // With OpenGL's default row alignment of 4, the second row would be taken from byte 12 instead
    // of 9 and run past the 18 bytes given.
    Texture* t = qnTextureFromPixels(3, 2, rgb, false);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->key, nullptr);
    EXPECT_DOUBLE_EQ(t->aspect, 1.5);
    SDL_Surface* s = qnReadTexturePixels(t->glTexture);
    // RGB input carries no alpha, so the pixels must read back as opaque: bytes 1, 2, 3, 255.
    EXPECT_TRUE(surfaceIs(s, 3, 2, 0xff030201u));
    SDL_FreeSurface(s);
    const uint32_t rgba[4] = {0x11223344u, 0x11223344u, 0x11223344u, 0x11223344u};
    Texture* a = qnTextureFromPixels(1, 4, rgba, true);
    s = qnReadTexturePixels(a->glTexture);
    EXPECT_TRUE(surfaceIs(s, 1, 4, 0x11223344u));
    SDL_FreeSurface(s);
    // Unnamed textures never match a request.
    EXPECT_EQ(qnTextures.count, 2u);
}

bool claimAll(Texture*) { return true; }
bool claimNone(Texture*) { return false; }
// Counts how often countAsk was reached, which shows whether an earlier hook had already settled
// the question.
int askedAfterClaim;
bool countAsk(Texture*) {
    askedAfterClaim++;
    return false;
}

TEST_F(Stores, CollectableTest) {
    Texture* t = image("c.png");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(qnTextureCollectable(t));
    // Shown only as a hidden box's hover texture: in use.
    Box* b = qnCreateBox(nullptr, t);
    b->visible = false;
    EXPECT_FALSE(qnTextureCollectable(t));
    // Destroying a box leaves its texture alone, so t can go on to the next check.
    qnDestroyBox(b);
    b = qnCreateBox(t, nullptr);
    b->visible = false;
    EXPECT_FALSE(qnTextureCollectable(t));
    qnDestroyBox(b);
    EXPECT_TRUE(qnTextureCollectable(t));
    // Claimed by a hook; hooks asked in order until one says yes.
    qnAddTextureUsedHook(claimNone);
    EXPECT_TRUE(qnTextureCollectable(t));
    qnAddTextureUsedHook(claimAll);
    qnAddTextureUsedHook(countAsk);
    askedAfterClaim = 0;
    EXPECT_FALSE(qnTextureCollectable(t));
    // claimAll stands before countAsk and said yes, so countAsk must not have been reached.
    EXPECT_EQ(askedAfterClaim, 0);
    qnRemoveTextureUsedHook(claimAll);
    EXPECT_TRUE(qnTextureCollectable(t));
    // With claimAll gone, both remaining hooks say no and the last one is asked once.
    EXPECT_EQ(askedAfterClaim, 1);
}

TEST_F(Stores, SetBoxTextureFreesTheOldOneWhenUnused) {
    Texture* a = image("a.png");
    Texture* b = image("b.png");
    Box* first = qnCreateBox(a, nullptr);
    Box* second = qnCreateBox(a, nullptr);
    qnSetBoxTexture(first, b);
    EXPECT_EQ(qnTextures.count, 2u);  // the second box still shows a
    qnSetBoxTexture(second, b);
    EXPECT_EQ(qnTextures.count, 1u);  // a is gone at once
    EXPECT_EQ(qnListAt<Texture>(&qnTextures, 0), b);
    // The first box still shows b, so b must survive this.
    qnSetBoxTexture(second, nullptr);
    // Setting the texture a box already shows must not free it on the way, even though this box is
    // its last user.
    qnSetBoxTexture(first, b);  // the same again: still shown, kept
    EXPECT_EQ(qnTextures.count, 1u);
    qnSetBoxTexture(first, nullptr);
    EXPECT_EQ(qnTextures.count, 0u);
}

// Runs the engine's texture collection hook through the rolling step.
void runTextureCollectionHook() {
    // Points the rolling step at the texture hook, so that this is the next one to run.
    for (uint64_t i = 0; i < qnGCHooks.count; i++)
        if (qnListAt<GCHook>(&qnGCHooks, i)->fn == qnCollectTextures) gcPosition = i;
    // Stops here if the hook is not registered. ASSERT leaves only this helper, so the calling
    // test would go on.
    ASSERT_EQ(qnListAt<GCHook>(&qnGCHooks, gcPosition)->fn, qnCollectTextures);
    gcAccumulator = 0;
    // With n hooks and a period of n seconds one hook falls due per second, so the step of 1.0
    // below runs just the chosen one. The accumulator was zeroed so that no time left over adds
    // another.
    qnSetGCPeriod(static_cast<double>(qnGCHooks.count));  // one hook per second
    qnGCStep(1.0);
    // Back to the fixture's long period, so that later frames collect nothing.
    qnSetGCPeriod(1e9);
}

TEST_F(Stores, CollectionFreesWhatNobodyUsesOnTheWorkers) {
    ASSERT_GE(qnWorkerCount(), 2u) << "the collection pass should run on the worker pool";
    Font* f = font();
    ASSERT_NE(f, nullptr);
    std::vector<Texture*> shown, hiddenHover, unused;
    char name[32];
    for (int i = 0; i < 40; i++) {
        std::snprintf(name, sizeof name, "t%d.png", i);
        // Every fourth texture is text, so the unused half holds both kinds: 10 images and 10
        // texts. The other 20 are split between shown and hidden hover.
        Texture* t = i % 4 == 3 ? qnRenderText(name, 0xffffffffu, f) : image(name);
        ASSERT_NE(t, nullptr);
        if (i % 4 == 0) {
            shown.push_back(t);
            qnCreateBox(t, nullptr);
        } else if (i % 4 == 1) {
            hiddenHover.push_back(t);
            // Being a hidden box's hover texture is enough to keep it.
            qnCreateBox(nullptr, t)->visible = false;
        } else {
            unused.push_back(t);
        }
    }
    ASSERT_EQ(qnTextures.count, 40u);
    // Not before the hook runs.
    runFrames(3);
    EXPECT_EQ(qnTextures.count, 40u);
    runTextureCollectionHook();
    EXPECT_EQ(qnTextures.count, 20u);
    for (uint64_t i = 0; i < qnTextures.count; i++) {
        Texture* t = qnListAt<Texture>(&qnTextures, i);
        // Freeing entries moves others within the list, and their stored index must follow.
        EXPECT_EQ(t->listIndex, static_cast<int64_t>(i));
        // The pointers in unused are dangling by now, so they are compared but not followed.
        EXPECT_TRUE(std::find(unused.begin(), unused.end(), t) == unused.end());
    }
    // A claimed texture survives; one asked for again after being freed is made anew.
    Texture* claimed = image("claimed.png");
    // This hook claims every texture, so the pass frees nothing and the count stays at 20 + 1.
    qnAddTextureUsedHook(claimAll);
    runTextureCollectionHook();
    EXPECT_EQ(qnTextures.count, 21u);
    qnRemoveTextureUsedHook(claimAll);
    runTextureCollectionHook();
    EXPECT_EQ(qnTextures.count, 20u);
    Texture* again = image("claimed.png");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(qnTextures.count, 21u);
    (void)claimed;
    // It works: shown in a box, it draws.
    Box* b = qnCreateBox(again, nullptr);
    // The box fills the window, so the centre pixel must be the image's colour.
    qnPlaceBox(b, 0, 0, 1, 1, 0);
    runFrames(1);
    int w, h;
    const std::vector<uint32_t> frame = readFrame(&w, &h);
    // The mask drops alpha, leaving the blue, green and red of the default colour.
    EXPECT_EQ(pixelAt(frame, w, w / 2, h / 2) & 0xffffff, 0x336699u);
}

TEST(EngineHooks, RegisteredInOrder) {
    // The sound passes and the sound allocators' compaction (hooks 2, 3, 9
    // and 10) come with the audio module; those present keep their order.
    struct Expected {
        void (*fn)(void*);
        void* arg;
    } expected[] = {
        {qnCollectTextures, nullptr},
        {qnAllocatorReleaseHook, &qnScheduledCallAllocator},
        {qnAllocatorCompactHook, &qnTextureAllocator},
        {qnAllocatorCompactHook, &qnBoxAllocator},
        {qnAllocatorCompactHook, &qnTypingBoxAllocator},
        {qnAllocatorCompactHook, &qnSliderAllocator},
    };
    // Starts at -1, the same number a missing hook leaves in at, so even a missing first entry
    // fails the strict comparison.
    int64_t previous = -1;
    for (const Expected& e : expected) {
        int64_t at = -1;
        for (uint64_t i = 0; i < qnGCHooks.count; i++) {
            const GCHook* h = qnListAt<GCHook>(&qnGCHooks, i);
            // Both parts must match because the compaction function is registered several times,
            // once for each allocator.
            if (h->fn == e.fn && h->arg == e.arg) at = static_cast<int64_t>(i);
        }
        EXPECT_GT(at, previous);
        previous = at;
    }
    EXPECT_EQ(qnListAt<GCHook>(&qnGCHooks, 0)->fn, qnCollectTextures);
}

}  // namespace
