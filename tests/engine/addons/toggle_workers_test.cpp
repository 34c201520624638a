// The toggler animation and the texture hook on the worker pool, many
// Togglers at once; built and run under ThreadSanitizer too. No display:
// Togglers without a font or textures need no GL.
#include <gtest/gtest.h>

#include <vector>

#include "engine/addons/toggle/toggle.h"
#include "engine/addons/toggle/toggle_internal.h"
#include "engine/base/bulk.h"
#include "engine/ui/box.h"
#include "engine/ui/texture.h"

namespace {

const int kTogglers = 1000;

struct Probe {
    Texture texture;  // compared by address only
    bool used;
};

void probeUsed(void* item, uint64_t) {
    Probe* p = static_cast<Probe*>(item);
    p->used = !qnTextureCollectable(&p->texture);
}

class ToggleWorkers : public testing::TestWithParam<uint64_t> {
protected:
    void SetUp() override {
        qnStartWorkersWithCount(GetParam());
        tglInit();
        parent = qnCreateBox(nullptr, nullptr);
        qnPlaceBox(parent, 0.1, 0.1, 0.5, 0.1, 10);
    }
    void TearDown() override {
        tglQuit();
        qnDestroyBox(parent);
        qnStopWorkers();
    }
    Box* parent = nullptr;
};

TEST_P(ToggleWorkers, EveryTogglerGlidesOnItsOwn) {
    std::vector<Toggler*> all;
    for (int i = 0; i < kTogglers; i++)
        all.push_back(tglCreateToggler(nullptr, parent, static_cast<uint8_t>(i % 3 == 0), 0.5, nullptr, nullptr,
                                       0xff00ff00u, 0xff0000ffu));
    const double offX = all[0]->offX, width = all[0]->knob->w;
    // Every other one switches; the rest stay settled where they are.
    for (int i = 0; i < kTogglers; i += 2) tglSetState(all[i], all[i]->state ? 0 : 1);
    for (int step = 0; step < 5; step++) tglAdvance(0.05);
    for (int i = 0; i < kTogglers; i++) {
        const Toggler* t = all[i];
        const bool switched = i % 2 == 0;
        ASSERT_EQ(t->moving, switched) << i;
        const double want = switched ? (t->state ? 0.75 : 0.25) : t->state;
        ASSERT_NEAR(t->position, want, 1e-9) << i;
        ASSERT_NEAR(t->knob->x, offX + want * width, 1e-9) << i;
    }
    for (int step = 0; step < 5; step++) tglAdvance(0.05);
    for (int i = 0; i < kTogglers; i++) {
        ASSERT_EQ(all[i]->moving, 0) << i;
        ASSERT_EQ(all[i]->position, all[i]->state) << i;
    }
}

TEST_P(ToggleWorkers, TextureHookAnswersOnTheWorkers) {
    std::vector<Probe> probes(2 * kTogglers + 50);
    List list = qnListMake("Test Probes", NoIndexField, false, 256, true);
    for (Probe& p : probes) qnListAdd(&list, &p);
    // Off Togglers: the knob shows the off texture, only the hook claims the
    // on texture.
    for (int i = 0; i < kTogglers; i++)
        tglCreateToggler(nullptr, parent, 0, 0.5, &probes[2 * i].texture, &probes[2 * i + 1].texture, 0, 0);
    qnBulk(&list, probeUsed, 0);
    for (size_t i = 0; i < probes.size(); i++) ASSERT_EQ(probes[i].used, i < 2u * kTogglers) << i;
    qnListClear(&list, nullptr, true);
}

INSTANTIATE_TEST_SUITE_P(Workers, ToggleWorkers, testing::Values(0u, 2u, 4u, 8u));

}  // namespace
