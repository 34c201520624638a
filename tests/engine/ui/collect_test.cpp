// The texture collection pass on the worker pool: the collectable test and
// the TextureUsed hooks run on several workers at once and only read; the
// frees come back to the main thread as scheduled calls. Runs under
// ThreadSanitizer too, so it has no display: the GPU's texture delete is
// recorded instead of made (the display tests free real textures).
#include <glad/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/base/bulk.h"
#include "engine/core/gc.h"
#include "engine/ui/box.h"
#include "engine/ui/texture.h"
#include "tests/support/capture.h"

namespace {

std::vector<GLuint> deleted;
void GLAD_API_PTR recordDelete(GLsizei n, const GLuint* names) { deleted.insert(deleted.end(), names, names + n); }

// Claims the odd-numbered textures, as an add-on's TextureUsed hook would.
bool claimOdd(Texture* t) { return t->glTexture % 2 == 1; }

class Collect : public testing::TestWithParam<uint64_t> {
protected:
    void SetUp() override {
        qnStartWorkersWithCount(GetParam());
        saved = glad_glDeleteTextures;
        glad_glDeleteTextures = recordDelete;
        deleted.clear();
    }
    void TearDown() override {
        // The registries take every record back without a complaint.
        EXPECT_EQ(captureStdout([] {
                      while (qnBoxes.count) qnDestroyBox(qnListAt<Box>(&qnBoxes, 0));
                      while (qnTextures.count) qnFreeTexture(qnListAt<Texture>(&qnTextures, 0));
                  }),
                  "");
        while (qnTextureUsedHooks.count) qnListRemove(&qnTextureUsedHooks, qnTextureUsedHooks.items[0]);
        glad_glDeleteTextures = saved;
        qnStopWorkers();
    }
    PFNGLDELETETEXTURESPROC saved = nullptr;
};

Texture* makeTexture(GLuint name) {
    Texture* t = qnAllocatorNew<Texture>(&qnTextureAllocator);
    t->glTexture = name;
    t->aspect = 1;
    qnListAdd(&qnTextures, t);
    return t;
}

TEST_P(Collect, FreesExactlyTheUnusedTextures) {
    // 500 textures named 1 to 500; 2,000 boxes show the first 400 (some
    // only as hidden hover textures); the hook claims the odd names.
    std::vector<Texture*> textures;
    for (GLuint i = 1; i <= 500; i++) textures.push_back(makeTexture(i));
    for (int i = 0; i < 2000; i++) {
        Texture* t = textures[static_cast<size_t>(i % 400)];
        Box* b = i % 3 == 0 ? qnCreateBox(nullptr, t) : qnCreateBox(t, nullptr);
        b->visible = i % 2 == 0;
    }
    qnAddTextureUsedHook(claimOdd);
    EXPECT_EQ(captureStdout([] { qnCollectTextures(nullptr); }), "");
    std::vector<GLuint> expected;
    for (GLuint i = 402; i <= 500; i += 2) expected.push_back(i);
    std::sort(deleted.begin(), deleted.end());
    EXPECT_EQ(deleted, expected);
    EXPECT_EQ(qnTextures.count, 450u);
    for (uint64_t i = 0; i < qnTextures.count; i++) {
        const Texture* t = qnListAt<Texture>(&qnTextures, i);
        EXPECT_EQ(t->listIndex, static_cast<int64_t>(i));
        EXPECT_TRUE(t->glTexture <= 400 || t->glTexture % 2 == 1);
    }
    // Nothing more to free in the next pass.
    deleted.clear();
    qnCollectTextures(nullptr);
    EXPECT_TRUE(deleted.empty());
}

INSTANTIATE_TEST_SUITE_P(Workers, Collect, testing::Values(0u, 2u, 4u));

}  // namespace
