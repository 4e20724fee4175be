// The SDL2 window, display list and key table on a real SDL video driver.

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/video/gl_context.h"
#include "platform/window/sdl_displays.h"
#include "platform/window/sdl_key_map.h"
#include "platform/window/sdl_window.h"
#include "platform/window/virtual_keys.h"
#include "platform/window/recording_sink.h"
#include "platform/window/sdl_smoke.h"

namespace morvath::plat {
namespace {

using testing::RecordingSink;

// Lets an asynchronous window system catch up: pumps for a while, keeping what arrives.
void settle(Window& window, RecordingSink& sink, int rounds = 10) {
    // The dummy driver's rounds run without a pause; any other driver sleeps 20 ms after each
    // pump, about 200 ms for the default ten rounds. Events go into the caller's sink, so a test
    // that wants only later ones must pass a different sink here.
    for (int i = 0; i < rounds; ++i) {
        window.pumpEvents(sink);
        if (testing::smokeVideoDriver() != "dummy") std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The keycode decides first and the scancode is only the fallback: SDLK_a on the Q position still
// gives A, while 0xF6, a keycode without a code of its own, is resolved by its semicolon position.
// A key that neither resolves gives 0, as F13 does.
TEST(SdlKeyMap, KeysMapToTheProgramsCodes) {
    struct Case {
        const char* name;
        SDL_Keycode key;
        SDL_Scancode scancode;
        std::uint32_t expected;
    } cases[] = {
        {"a letter by its meaning", SDLK_a, SDL_SCANCODE_A, vk::letter('A')},
        {"an AZERTY A sits where US has Q", SDLK_a, SDL_SCANCODE_Q, vk::letter('A')},
        {"z", SDLK_z, SDL_SCANCODE_Z, vk::letter('Z')},
        {"digit 0", SDLK_0, SDL_SCANCODE_0, vk::digit(0)},
        {"digit 9", SDLK_9, SDL_SCANCODE_9, vk::digit(9)},
        {"F1", SDLK_F1, SDL_SCANCODE_F1, vk::function(1)},
        {"F12", SDLK_F12, SDL_SCANCODE_F12, vk::function(12)},
        {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, vk::kEnter},
        {"keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, vk::kEnter},
        {"right Shift", SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, vk::kShift},
        {"left Control", SDLK_LCTRL, SDL_SCANCODE_LCTRL, vk::kControl},
        {"right Alt", SDLK_RALT, SDL_SCANCODE_RALT, vk::kAlt},
        {"Escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, vk::kEscape},
        {"Page Down", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, vk::kPageDown},
        {"Print Screen", SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, vk::kPrintScreen},
        {"arrow up", SDLK_UP, SDL_SCANCODE_UP, vk::kUp},
        {"period", SDLK_PERIOD, SDL_SCANCODE_PERIOD, vk::kPeriod},
        {"left bracket", SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, vk::kLeftBracket},
        {"quote", SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, vk::kQuote},
        {"a German o-umlaut falls back to its place", 0xF6, SDL_SCANCODE_SEMICOLON, vk::kSemicolon},
        {"a French e-acute on the 2 key", 0xE9, SDL_SCANCODE_2, vk::digit(2)},
        {"F13 is not in the table", SDLK_F13, SDL_SCANCODE_F13, 0},
        {"Delete is not in the table", SDLK_DELETE, SDL_SCANCODE_DELETE, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(virtualKeyOf(c.key, c.scancode), c.expected) << c.name;
}

TEST(SdlDisplays, ListTheDriversDisplaysWithThePrimaryFirst) {
    // SDL reads SDL_VIDEODRIVER when its video subsystem starts, so the variable is set before the
    // first display or window object is made.
    testing::useSmokeVideoDriver();
    auto displays = makeSdlDisplays();
    const auto list = displays->enumerate();
    ASSERT_FALSE(list.empty()) << testing::videoStartFailure();
    EXPECT_TRUE(list[0].primary);
    EXPECT_EQ(list[0].index, 0);
    EXPECT_EQ(list[0].deviceId, list[0].name + "#0");
    EXPECT_FALSE(list[0].bounds.empty());
    EXPECT_TRUE(list[0].bounds.contains(list[0].workArea));
    const ScreenSize screen = displays->screenSize();
    EXPECT_EQ(screen.width, list[0].bounds.width());
    EXPECT_EQ(screen.height, list[0].bounds.height());
}

TEST(SdlWindow, OpensChangesModeCapturesTheMouseAndCloses) {
    testing::useSmokeVideoDriver();
    auto window = makeSdlWindow();
    RecordingSink sink;
    ASSERT_TRUE(window->create(L"Morvath \u2014 smoke", 640, 400, false)) << testing::videoStartFailure(window->error());
    settle(*window, sink);
    ASSERT_TRUE(window->exists());
    SDL_Window* native = window->sdlWindow();
    ASSERT_NE(native, nullptr);
    // The title goes in as wide characters and SDL holds it as UTF-8, where U+2014 is the three
    // bytes E2 80 94.
    EXPECT_STREQ(SDL_GetWindowTitle(native), "Morvath \xE2\x80\x94 smoke");
    EXPECT_EQ(window->clientSize(), (ScreenSize{640, 400}));
    EXPECT_TRUE(window->visible());

    // Borderless over the first display, then exclusive at the display's own size; a size the
    // display has no mode for is refused and changes nothing.
    auto displays = makeSdlDisplays();
    const DisplayInfo display = displays->enumerate().at(0);
    window->place(WindowStyle::Popup, display.bounds);
    settle(*window, sink);
    EXPECT_EQ(window->style(), WindowStyle::Popup);
    EXPECT_FALSE(window->hasCaption()) << "a popup has no title bar";
    EXPECT_FALSE(window->topmost()) << "nor does it stay above other windows";
    EXPECT_EQ(window->clientSize(), (ScreenSize{display.bounds.width(), display.bounds.height()}));
    EXPECT_FALSE(window->enterExclusive(0, 1234, 567));
    // SDL's desktop fullscreen flag contains this same bit, so the mask would reveal either kind
    // of fullscreen after the refused request.
    EXPECT_EQ(SDL_GetWindowFlags(native) & SDL_WINDOW_FULLSCREEN, 0u);
    ASSERT_TRUE(window->enterExclusive(0, display.bounds.width(), display.bounds.height()));
    EXPECT_NE(SDL_GetWindowFlags(native) & SDL_WINDOW_FULLSCREEN, 0u);
    window->leaveExclusive();
    EXPECT_EQ(SDL_GetWindowFlags(native) & SDL_WINDOW_FULLSCREEN, 0u);
    window->place(WindowStyle::Framed, ScreenRect::ofSize(40, 40, 800, 600));
    settle(*window, sink);
    EXPECT_EQ(window->style(), WindowStyle::Framed);
    EXPECT_EQ(window->hasCaption(), testing::smokeVideoDriver() != "dummy") << "the dummy driver draws no frames";
    const FrameExtents frame = window->frameExtents();
    // The placed rectangle is the outer one, so the client area is what the frame leaves: with
    // borders of 1 left, right and below and 20 above, 800 x 600 leaves 798 x 579. With extents of
    // 0 the whole rectangle is client area.
    EXPECT_EQ(window->clientSize(), (ScreenSize{800 - frame.left - frame.right, 600 - frame.top - frame.bottom}));

    // The grab holds from the moment the window has the focus, which a window system without a
    // person may never give it; the request itself is what the window keeps.
    window->setMouseCaptured(true);
    EXPECT_NE(SDL_GetWindowFlags(native) & SDL_WINDOW_MOUSE_GRABBED, 0u);
    // SDL_QUERY only asks for the cursor's state and leaves it unchanged. The cursor must come
    // back on release, since SDL keeps this state for the whole program and not for one window.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    window->setMouseCaptured(false);
    EXPECT_EQ(SDL_GetWindowFlags(native) & SDL_WINDOW_MOUSE_GRABBED, 0u);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);

    window->destroy();
    EXPECT_FALSE(window->exists());
    EXPECT_EQ(window->sdlWindow(), nullptr);
    window->destroy();  // twice is harmless
}

TEST(SdlWindow, ASoftwareFrameIsStretchedIntoBlack) {
    testing::useSmokeVideoDriver();
    auto window = makeSdlWindow();
    ASSERT_TRUE(window->create(L"frame", 64, 32, false)) << testing::videoStartFailure(window->error());
    RecordingSink sink;
    settle(*window, sink);
    const std::vector<std::uint32_t> pixels(4 * 2, 0x00FF8000u);  // orange, alpha 0 as the canvas fills
    // The target runs from column 16 up to but not including 48, so four source columns are
    // stretched to 32, eight each, and two rows to 32, sixteen each. The 64 columns of the window
    // leave a bar of 16 on either side.
    window->presentSoftware({pixels, 4, 2, 4}, {16, 0, 48, 32});
    SDL_Surface* surface = SDL_GetWindowSurface(window->sdlWindow());
    ASSERT_NE(surface, nullptr);
    // The surface has whatever format the driver chose, so a pixel is found through the pitch and
    // the bytes per pixel and decoded by SDL. The result is 0xRRGGBB without alpha, which is why
    // the frame's alpha of 0 does not matter to the comparison.
    const auto pixelAt = [&](int x, int y) {
        Uint8 r = 0, g = 0, b = 0;
        const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
        Uint32 word = 0;
        std::memcpy(&word, row + x * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
        SDL_GetRGB(word, surface->format, &r, &g, &b);
        return (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
    };
    EXPECT_EQ(pixelAt(15, 10), 0u) << "the bar";
    EXPECT_EQ(pixelAt(16, 10), 0xFF8000u);
    EXPECT_EQ(pixelAt(47, 31), 0xFF8000u);
    EXPECT_EQ(pixelAt(48, 10), 0u);
}

TEST(SdlWindow, IsMadeForOpenGlOnlyWhenWantedAndWhereTheDriverHasIt) {
    testing::useSmokeVideoDriver();
    auto window = makeSdlWindow();
    // OpenGL support is a flag given to SDL when the window is made, so the wish has to be stated
    // before create.
    window->setOpenGlWanted(true);
    ASSERT_TRUE(window->create(L"gl", 64, 32, true))
        << "a driver without OpenGL still makes a window: " << testing::videoStartFailure(window->error());
    const bool flagged = (SDL_GetWindowFlags(window->sdlWindow()) & SDL_WINDOW_OPENGL) != 0;
    EXPECT_EQ(window->openGl(), flagged);
    if (testing::smokeVideoDriver() == "dummy") {
        EXPECT_FALSE(window->openGl());
        EXPECT_FALSE(window->openGlError().empty()) << "SDL's reason is kept";
    } else {
        ASSERT_TRUE(window->openGl()) << window->openGlError();
        std::string why;
        auto context = createSdlGlContext(window->sdlWindow(), &why);
        ASSERT_NE(context, nullptr) << why;
        context.reset();
        // With the renderer's context gone, the software picture goes to the same window.
        const std::vector<std::uint32_t> pixels(4, 0x00FF8000u);
        window->presentSoftware({pixels, 2, 2, 2}, {0, 0, 64, 32});
        EXPECT_NE(SDL_GetWindowSurface(window->sdlWindow()), nullptr) << SDL_GetError();
    }

    // The same object makes a second window with no destroy in between. Neither the flag nor the
    // error text of the first may carry over.
    window->setOpenGlWanted(false);
    ASSERT_TRUE(window->create(L"plain", 64, 32, true)) << testing::videoStartFailure(window->error());
    EXPECT_FALSE(window->openGl());
    EXPECT_EQ(SDL_GetWindowFlags(window->sdlWindow()) & SDL_WINDOW_OPENGL, 0u);
    EXPECT_TRUE(window->openGlError().empty());
}

TEST(SdlWindow, EventsReachTheSinkInTheProgramsTerms) {
    testing::useSmokeVideoDriver();
    auto window = makeSdlWindow();
    ASSERT_TRUE(window->create(L"events", 320, 200, false)) << testing::videoStartFailure(window->error());
    // Start-up events end up in this sink, which is not compared with anything, so that the one
    // used below begins without them.
    RecordingSink drained;
    settle(*window, drained);
    const Uint32 id = SDL_GetWindowID(window->sdlWindow());

    // Each event starts zeroed and carries the window's id, which marks it as meant for this
    // window. SDL_PushEvent copies the event into the queue, so a local one may go out of scope at
    // once.
    const auto key = [&](Uint32 type, SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = id;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = scancode;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    };
    // F10 counts as a system key even without Alt, and so do Alt itself and Enter under Alt, but
    // Ctrl and Alt held together make X an ordinary key. F13 has no code and leaves no line.
    key(SDL_KEYDOWN, SDLK_F10, SDL_SCANCODE_F10, KMOD_NONE);
    key(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT);
    key(SDL_KEYDOWN, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT);
    key(SDL_KEYDOWN, SDLK_x, SDL_SCANCODE_X, KMOD_LALT | KMOD_LCTRL);
    key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, KMOD_NONE, 1);
    key(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A, KMOD_NONE);
    key(SDL_KEYDOWN, SDLK_F13, SDL_SCANCODE_F13, KMOD_NONE);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = id;
    // The six bytes hold two characters but give three Char lines: U+00E9 is the single unit 233,
    // while U+1F600 lies beyond 16 bits and becomes the pair 0xD83D 0xDE00, that is 55357 and
    // 56832.
    std::strcpy(text.text.text, "\xC3\xA9\xF0\x9F\x98\x80");  // U+00E9, U+1F600
    SDL_PushEvent(&text);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = id;
    motion.motion.x = 5;
    motion.motion.y = 6;
    motion.motion.xrel = 3;
    motion.motion.yrel = -2;
    // One motion event yields two lines, the position 5 6 as MouseMove and the relative step 3 -2
    // as RawMotion.
    SDL_PushEvent(&motion);
    const auto button = [&](Uint32 type, Uint8 which) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = id;
        e.button.button = which;
        e.button.x = 7;
        e.button.y = 8;
        SDL_PushEvent(&e);
    };
    // Right arrives as 2 and middle as 4, while X1 has no counterpart and leaves no line.
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT);
    button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE);
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1);
    const auto wheel = [&](Sint32 y, Uint32 direction) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = id;
        e.wheel.y = y;
        e.wheel.direction = direction;
        SDL_PushEvent(&e);
    };
    wheel(-1, SDL_MOUSEWHEEL_NORMAL);
    // A flipped wheel reports the opposite sign, so 1 here means the same turn as -1 above; with
    // 120 per notch both become -120.
    wheel(1, SDL_MOUSEWHEEL_FLIPPED);
    SDL_Event otherWindow = motion;
    // An id that is not this window's must be ignored, so the expected list holds a single
    // MouseMove.
    otherWindow.motion.windowID = id + 100;
    SDL_PushEvent(&otherWindow);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.windowID = id;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // One focus loss becomes Activate 0 followed by FocusLost, the adjacent pair that the sink's
    // filter lets through.
    SDL_PushEvent(&focus);
    SDL_Event close = focus;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&close);

    RecordingSink sink;
    window->pumpEvents(sink);
    const std::vector<std::string> expected = {
        "KeyDown 121 system",
        "KeyDown 13 system",
        "KeyDown 18 system",
        "KeyDown 88",
        "KeyDown 65 repeat",
        "KeyUp 65",
        "Char 233",
        "Char 55357",
        "Char 56832",
        "MouseMove 5 6",
        "RawMotion 3 -2",
        "ButtonDown 2 7 8",
        "ButtonUp 4 7 8",
        "Wheel -120",
        "Wheel -120",
        "Activate 0",
        "FocusLost",
        "Close",
    };
    EXPECT_EQ(sink.withoutWindowSystemNoise(), expected);
    window->destroy();
}

}  // namespace
}  // namespace morvath::plat
