// The framerate display: "FPS: %u" in the top-left corner, averaged over
// windows of at least a second and measured every frame, shown or not.
#include <SDL.h>

#include <cmath>
#include <cstdio>

#include "engine/addons/opts/opts.h"
#include "engine/addons/opts/opts_internal.h"
#include "engine/core/app.h"
#include "engine/core/gc.h"
#include "engine/ui/box.h"
#include "engine/ui/texture.h"

constinit OptFramerate optFramerate;

uint32_t optRoundRate(double rate) {
    if (!(rate > 0)) return 0;
    if (rate >= 4294967295.0) return 4294967295u;
    return static_cast<uint32_t>(std::lround(rate));
}

static Texture* renderRate() {
    char text[24];
    std::snprintf(text, sizeof text, "FPS: %u", optRoundRate(optFramerate.framerate));
    return qnRenderText(text, 0xffffffffu, qnLabelFont());
}

void optMeasureFrame(double frameTime) {
    OptFramerate& f = optFramerate;
    f.windowFrames++;
    f.windowTime += frameTime;
    if (f.windowTime < 1.0) return;
    f.framerate = f.windowFrames / f.windowTime;
    // The text changes about once a second: free the old one now rather
    // than leave a trail of them to the collector.
    if (f.label) qnSetBoxTexture(f.label, renderRate());
    f.windowFrames = 0;
    f.windowTime = 0;
}

static void measure(Box*) { optMeasureFrame(qnFrameTime()); }

void optShowFramerate(bool on) {
    OptFramerate& f = optFramerate;
    f.shown = on;
    if (!on) {
        if (f.label) qnDestroyBox(f.label);
        f.label = nullptr;
        return;
    }
    if (f.label) return;
    f.label = qnCreateBox(renderRate(), nullptr);
    qnPlaceBox(f.label, 0.01, 0.01, 0.12, 0.03, 0);
    f.label->fillColour = 0xff000000u;
    f.label->borderColour = 0xffffffffu;
}

static void toggleShown(KeyBind*) { optShowFramerate(!optFramerate.shown); }

void optInitFramerate() {
    OptFramerate& f = optFramerate;
    if (f.bind) return;  // already installed
    f.bind = qnBind("Show/Hide Framerate", qnKeyboardInput(SDLK_p));
    f.bind->onDown = toggleShown;
    qnAddPreRenderHook(measure);
}

void optQuitFramerate() {
    OptFramerate& f = optFramerate;
    if (!f.bind) return;
    optShowFramerate(false);
    f.bind->onDown = nullptr;
    f.bind = nullptr;
    qnRemovePreRenderHook(measure);
}
