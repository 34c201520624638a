/*
 * Drives programs on the X display: xdotool makes the pointer, key and window requests, while
 * brief Xlib connections read back places, sizes and pixels. A request may take effect after the
 * call that made it, so pointer moves, resizes, window moves and focus changes are polled through
 * waitUntil until the X server reports the wanted state. The window number that most calls need
 * comes from waitForWindow, directly or through startProgramWindow. typeText and the pressKey
 * without a window reach whatever has the focus, so focusWindow has to come before them.
 */
#include "tests/support/desktop.h"

#include <SDL.h>
#include <SDL_image.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "server/clock.h"
#include "tests/support/process.h"

int Picture::count(int x0, int y0, int x1, int y1, const std::function<bool(int r, int g, int b)>& test) const {
    int n = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, height); y++)
        for (int x = std::max(x0, 0); x < std::min(x1, width); x++) {
            // Red sits in the lowest byte of a Picture's pixel, so the shifts hand r, g, b to test
            // in that order.
            const uint32_t p = at(x, y);
            n += test(p & 0xff, (p >> 8) & 0xff, (p >> 16) & 0xff);
        }
    return n;
}

// The condition is tried before the deadline is looked at, so it runs at least once even with a
// timeout of 0. The deadline is checked only between tries, so a slow condition can overrun it.
bool waitUntil(const std::function<bool()>& condition, double timeoutSeconds, double pollSeconds) {
    const double deadline = secondsNow() + timeoutSeconds;
    for (;;) {
        if (condition()) return true;
        if (secondsNow() > deadline) return false;
        usleep(static_cast<useconds_t>(pollSeconds * 1e6));
    }
}

// True only for a normal exit with code 0. *out is filled whatever the result, so callers look at
// the result before using it.
static bool xdotool(const std::vector<std::string>& args, std::string* out = nullptr) {
    std::vector<std::string> argv = {"/usr/bin/xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    const ChildResult r = runChild(argv, {}, 20);
    if (out) *out = r.out;
    return r.exited && r.exitCode == 0;
}

// A connection per call: tests are short and this keeps no state around.
// A request about a window that has just gone (a program's window can be
// destroyed between finding it and asking about it) must fail that one
// call, not end the test process as Xlib's default error handler does.
static int ignoreXError(Display*, XErrorEvent*) { return 0; }

struct XConnection {
    Display* display = open();
    // display is null when the server cannot be reached, so every user of this struct checks it
    // before making a request.
    ~XConnection() {
        if (display) XCloseDisplay(display);
    }
    static Display* open() {
        // The handler holds for the whole process, not for one connection. Setting it before
        // opening means that no request made through this struct can meet Xlib's default one.
        XSetErrorHandler(ignoreXError);
        return XOpenDisplay(nullptr);
    }
};

// IsViewable asks more than being mapped: the window's ancestors must be mapped as well. For a
// window that has gone, XGetWindowAttributes returns 0 and the answer is simply false.
static bool viewable(unsigned long window) {
    XConnection c;
    XWindowAttributes a;
    return c.display && XGetWindowAttributes(c.display, window, &a) && a.map_state == IsViewable;
}

unsigned long waitForWindow(pid_t pid, double timeoutSeconds) {
    unsigned long window = 0;
    waitUntil(
        [&] {
            std::string out;
            // A failed search, as when the process has no visible window yet, only means another
            // try at the next poll.
            if (!xdotool({"search", "--onlyvisible", "--pid", std::to_string(pid)}, &out)) return false;
            std::istringstream lines(out);
            // The search may print several window numbers; the first that is viewable is taken. If
            // none ever is, window keeps its 0.
            for (unsigned long w; lines >> w;)
                if (viewable(w)) {
                    window = w;
                    return true;
                }
            return false;
        },
        timeoutSeconds, 0.1);
    return window;
}

// Window origin on the root window, and its size.
static bool windowPlace(Display* d, unsigned long window, int* x, int* y, int* w, int* h) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, window, &a)) return false;
    Window child;
    // The attributes' own x and y are relative to the parent window, so the window's corner (0, 0)
    // is translated to the root window instead.
    if (!XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, x, y, &child)) return false;
    if (w) *w = a.width;
    if (h) *h = a.height;
    return true;
}

bool windowSize(unsigned long window, int* width, int* height) {
    XConnection x;
    int wx, wy;
    return x.display && windowPlace(x.display, window, &wx, &wy, width, height);
}

static bool pointerAt(unsigned long window, int x, int y) {
    XConnection c;
    if (!c.display) return false;
    int wx, wy;
    if (!windowPlace(c.display, window, &wx, &wy, nullptr, nullptr)) return false;
    Window root, child;
    int rx, ry, cx, cy;
    unsigned mask;
    if (!XQueryPointer(c.display, DefaultRootWindow(c.display), &root, &child, &rx, &ry, &cx, &cy, &mask)) return false;
    // Both sides are root coordinates: for a window at (100, 50), the place (10, 20) inside it is
    // reached when the pointer stands at (110, 70).
    return rx == wx + x && ry == wy + y;
}

bool movePointer(unsigned long window, int x, int y) {
    return waitUntil(
        [&] {
            // Looking first means that a pointer already in place is not moved again. The result
            // of xdotool is ignored because the position read back decides.
            if (pointerAt(window, x, y)) return true;
            xdotool({"mousemove", "--window", std::to_string(window), std::to_string(x), std::to_string(y)});
            return pointerAt(window, x, y);
        },
        10, 0.05);
}

bool clickAt(unsigned long window, int x, int y, int button) {
    return movePointer(window, x, y) && xdotool({"click", std::to_string(button)});
}

bool pressKey(unsigned long window, const std::string& key) { return focusWindow(window) && pressKey(key); }

// The window's pixels as the X server holds them, read the way import and
// xwd read them, without their file round trip.
bool takeScreenshot(unsigned long window, Picture* picture, const std::string& savePath) {
    XConnection c;
    if (!c.display) return false;
    XWindowAttributes a;
    if (!XGetWindowAttributes(c.display, window, &a) || a.map_state != IsViewable) return false;
    // XGetImage fails for a window that reaches beyond the screen. As ignoreXError swallows the
    // error, that shows up here as a null image.
    XImage* image = XGetImage(c.display, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!image) return false;
    picture->width = a.width;
    picture->height = a.height;
    picture->pixels.resize(static_cast<size_t>(a.width) * a.height);
    // Shifts the mask down to its lowest set bit, then stretches the value to 0..255: with the
    // mask 0xf800, a stored 16 becomes 16 * 255 / 31 = 131. An empty mask gives 0 instead of a
    // division by zero.
    auto channel = [](unsigned long pixel, unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            shift++;
        }
        return static_cast<uint32_t>(((pixel >> shift) & mask) * 255 / (mask ? mask : 1));
    };
    for (int y = 0; y < a.height; y++)
        for (int x = 0; x < a.width; x++) {
            const unsigned long p = XGetPixel(image, x, y);
            // The visual's masks describe only the colours, so alpha is set to opaque here;
            // otherwise the saved PNG would be transparent.
            picture->pixels[static_cast<size_t>(y) * a.width + x] = channel(p, image->red_mask) |
                                                                    channel(p, image->green_mask) << 8 |
                                                                    channel(p, image->blue_mask) << 16 | 0xff000000u;
        }
    XDestroyImage(image);
    if (!savePath.empty()) {
        // The surface borrows picture->pixels instead of copying them, so it must be freed before
        // the vector changes. SDL's ABGR8888 names the packed 32-bit value, which is Picture's
        // 0xAABBGGRR. A PNG that cannot be written does not make the screenshot fail.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(picture->pixels.data(), picture->width, picture->height, 32,
                                                            picture->width * 4, SDL_PIXELFORMAT_ABGR8888);
        if (s) {
            IMG_SavePNG(s, savePath.c_str());
            SDL_FreeSurface(s);
        }
    }
    return true;
}

bool requestClose(unsigned long window) {
    XConnection c;
    if (!c.display) return false;
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(c.display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(c.display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // An empty event mask sends the event to the client that created the window. True means only
    // that it was sent: the program may take its time to close, or not close at all.
    const bool sent = XSendEvent(c.display, window, False, NoEventMask, &e) != 0;
    XFlush(c.display);
    return sent;
}

bool resizeWindow(unsigned long window, int width, int height) {
    if (!xdotool({"windowsize", std::to_string(window), std::to_string(width), std::to_string(height)})) return false;
    // The success of xdotool shows only that the size was asked for, so the server is asked until
    // it reports exactly this one.
    return waitUntil(
        [&] {
            int w = 0, h = 0;
            return windowSize(window, &w, &h) && w == width && h == height;
        },
        10);
}

bool moveWindow(unsigned long window, int x, int y) {
    if (!xdotool({"windowmove", std::to_string(window), std::to_string(x), std::to_string(y)})) return false;
    return waitUntil(
        [&] {
            // windowPlace measures on the root window, so x and y are compared as screen
            // coordinates even if the window has another parent.
            XConnection c;
            int wx = -1, wy = -1;
            return c.display && windowPlace(c.display, window, &wx, &wy, nullptr, nullptr) && wx == x && wy == y;
        },
        10);
}

bool focusWindow(unsigned long window) {
    return waitUntil(
        [&] {
            std::string out;
            if (xdotool({"getwindowfocus"}, &out) && std::strtoul(out.c_str(), nullptr, 10) == window) return true;
            xdotool({"windowfocus", std::to_string(window)});
            // Even after asking for the focus this try counts as failed: the next poll checks
            // whether the window really got it, and asks again if not.
            return false;
        },
        10, 0.05);
}

bool focusAway() {
    XConnection c;
    return c.display && focusWindow(DefaultRootWindow(c.display));
}

bool typeText(const std::string& text) { return xdotool({"type", "--delay", "30", text}); }

bool pressKey(const std::string& keyName) { return xdotool({"key", keyName}); }

bool startProgram(Child* child, const std::vector<std::string>& command, const std::string& workDir,
                  const std::vector<std::string>& extraEnv) {
    std::vector<std::string> argv = {"/usr/bin/nice", "-n", "10"};
    argv.insert(argv.end(), command.begin(), command.end());
    // At exit SDL unloads the GL driver, whose own process-lifetime
    // allocations then show as leaks in an unknown module that no
    // suppression can name. The game's own leaks are left to the in-process
    // tests, which keep the driver loaded.
    std::vector<std::string> env = {"ASAN_OPTIONS=" + testEnv("ASAN_OPTIONS") + ":detect_leaks=0"};
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    return child->start(argv, env, workDir);
}

static std::vector<std::string> builtGame(const std::vector<std::string>& args) {
    std::vector<std::string> command = {testEnv("ROWDROP_RUN_DIR") + "/rowdrop"};
    command.insert(command.end(), args.begin(), args.end());
    return command;
}

bool startGame(Child* child, const std::string& workDir, const std::vector<std::string>& args,
               const std::vector<std::string>& extraEnv) {
    return startProgram(child, builtGame(args), workDir, extraEnv);
}

// The ways a start ends at once when the X server refuses the connection.
static bool refusedByX(const std::string& err) {
    // These are looked up as plain text in the standard error, so they must change together with
    // the messages the program prints; otherwise a refused start would no longer be tried again.
    return err.find("Could not initialize SDL.") != std::string::npos ||
           err.find("no display available: cannot open the display") != std::string::npos;
}

unsigned long startProgramWindow(Child* child, const std::vector<std::string>& command, const std::string& workDir,
                                 const std::vector<std::string>& extraEnv, std::string* startError) {
    // Only a refused connection leads to another round. A window, a program that cannot be started
    // or any other failure returns at once.
    for (int attempt = 0; attempt < 3; attempt++) {
        if (!startProgram(child, command, workDir, extraEnv)) return 0;
        unsigned long window = 0;
        waitUntil(
            [&] {
                // A timeout of 0 makes this a single look, so the outer wait can also notice that
                // the program has ended and need not sit out its 60 seconds.
                window = waitForWindow(child->pid(), 0);
                return window != 0 || !child->running();
            },
            60, 0.1);
        if (window) return window;
        const ChildResult r = child->wait(10);
        // Reached when the program ended early or showed no window in time. Unless it exited with
        // one of refusedByX's messages, its output goes to the caller.
        if (!r.exited || !refusedByX(r.err)) {
            if (startError) *startError = r.out + r.err;
            return 0;
        }
    }
    if (startError) *startError = "the X server refused the game's connection three times";
    return 0;
}

unsigned long startGameWindow(Child* child, const std::string& workDir, const std::vector<std::string>& args,
                              const std::vector<std::string>& extraEnv, std::string* startError) {
    std::vector<std::string> env = {"SDL_VIDEODRIVER=x11"};
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    return startProgramWindow(child, builtGame(args), workDir, env, startError);
}

bool windowIcon(unsigned long window, Picture* icon) {
    XConnection c;
    if (!c.display) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(c.display, "_NET_WM_ICON", False);
    // The length is counted in 32-bit units, not bytes. A window without the property still gives
    // Success, but with format 0, which the check below turns into false.
    if (XGetWindowProperty(c.display, window, property, 0, 1 << 24, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) != Success)
        return false;
    // Format 32 comes as longs: width, height, then that many 0xAARRGGBB pixels.
    const unsigned long* words = reinterpret_cast<const unsigned long*>(data);
    // count includes the two size words, so a 32x32 icon needs at least 1026. More is accepted, as
    // pictures of other sizes may follow the first.
    const bool whole =
        data && format == 32 && count >= 2 && words[0] > 0 && words[1] > 0 && count - 2 >= words[0] * words[1];
    if (whole) {
        icon->width = static_cast<int>(words[0]);
        icon->height = static_cast<int>(words[1]);
        icon->pixels.resize(static_cast<size_t>(icon->width) * icon->height);
        for (size_t i = 0; i < icon->pixels.size(); i++) {
            const uint32_t argb = static_cast<uint32_t>(words[2 + i]);
            // Swaps red and blue and leaves alpha and green in place: 0xff102030 becomes
            // 0xff302010, the order Picture uses.
            icon->pixels[i] = (argb & 0xff00ff00u) | (argb >> 16 & 0xff) | (argb & 0xff) << 16;
        }
    }
    // Xlib allocated the data, so XFree releases it, also when the icon was rejected; words points
    // into it and is dead from here on.
    if (data) XFree(data);
    return whole;
}

std::string screenshotKeepPath(const std::string& name) {
    const std::string dir = testEnv("ROWDROP_SCREENSHOT_DIR");
    return dir.empty() ? "" : dir + "/" + name;
}
