// The driver and the display layer on the test double: the order of the calls, every
// failure path with its exit code and what it released, the cursor count, the messages
// waiting before the render, both pixel depths and the result text; the message box's
// ways, keys and clicks, and where its parts go.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "result_text_cases.h"
#include "display.h"
#include "display_state.h"
#include "driver.h"
#include "fake_kernel.h"
#include "fake_platform.h"
#include "region.h"

// Counts FakeKernel calls in the current run. RunProgram zeroes it, so after a full render it
// holds one call per drawn pixel (640 × 427 = 273280), and it stays 0 on every path that stops
// before the render.
long g_fake_kernel_calls;
// What Has3DNow answers. RunProgram sets it on every run, and 0 sends the driver down the refusal
// path.
static int g_fake_has_3dnow = 1;

// Every pixel gets N - 2: low byte 254, so the colour bytes 254, 224, 15.
extern "C" int32_t FakeKernel(float, float, int32_t max_iter) {
    // Only the first call is logged, so the call log holds one "kernel" entry for the whole
    // render. The post-increment means the counter still reads 0 when that first call is tested.
    if (g_fake_kernel_calls++ == 0) FakeRecord("kernel");
    return max_iter - 2;
}

// Stands in for the processor query during the driver tests. It is logged so the order test can
// check it comes after the cursor is hidden and before DirectDraw is created.
int Has3DNow() {
    FakeRecord("Has3DNow");
    return g_fake_has_3dnow;
}

namespace {

// Code page 932 bytes of the texts.
const std::string kCaptionResult = "\x8c\x8b\x89\xca";
// Prefix of every result text the tests expect, before the spaces and the number field.
const std::string kLabel = "\x8e\xc0\x8d\x73\x8e\x9e\x8a\xd4";
// Caption and text of the refusal box shown when Has3DNow answers 0.
const std::string kCaptionNo3DNow = "\x82\xbf\x82\xe5\x82\xa2\x82\xdc\x82\xbf";
const std::string kTextNo3DNow =
    "CPU\x82\xaa"
    "3DNow!\x82\xc9\x91\xce\x89\x9e\x82\xb5\x82\xc4\x82\xa2\x82\xdc\x82\xb9\x82\xf1\x81\x42\n";

// Resets the fake from the script before WinMain, so the call log, boxes and release counts hold
// only this run. It then returns WinMain's exit code. The default of 1 lets most tests take the
// full render path.
int RunProgram(const FakeScript& script, int has_3dnow = 1) {
    FakeReset(script);
    g_fake_kernel_calls = 0;
    g_fake_has_3dnow = has_3dnow;
    return WinMain(nullptr, nullptr, nullptr, 1);
}

// Position of the first exact match in the call log, or the log's size when the call is absent. An
// absent call therefore compares greater than any present one, so an ordering check such as
// IndexOf(m) < lock fails when m is missing.
size_t IndexOf(const std::string& call) {
    const auto& calls = FakeCalls();
    return static_cast<size_t>(std::find(calls.begin(), calls.end(), call) - calls.begin());
}

bool Called(const std::string& call) { return IndexOf(call) < FakeCalls().size(); }

// One call per line, so a failing EXPECT_EQ prints both call lists readably.
std::string Joined(const std::vector<std::string>& calls) {
    std::string s;
    for (const auto& c : calls) s += c + "\n";
    return s;
}

TEST(Driver, SuccessPathMakesItsCallsInOrder) {
    FakeScript script;
    // A refused 24-bit mode makes the driver try 32 bits, which is why both SetDisplayMode calls
    // are expected. The ticks differ by 1234 ms.
    script.refuse_24 = true;
    script.ticks = {1000, 2234};
    EXPECT_EQ(RunProgram(script), kExitDone);
    const std::vector<std::string> expected = {
        "LoadIconA", "LoadCursorA", "RegisterClassA", "GetSystemMetrics", "GetSystemMetrics",
        "CreateWindowExA", "ShowWindow", "UpdateWindow", "SetFocus", "ShowCursor(FALSE)",
        "Has3DNow",
        "DirectDrawCreate", "SetCooperativeLevel(17)", "SetDisplayMode(640,480,24)",
        "SetDisplayMode(640,480,32)", "CreateSurface(primary)", "Lock(0)", "Unlock",
        "PeekMessageA(none)", "Lock(DDLOCK_WAIT)", "GetTickCount", "kernel", "GetTickCount",
        "Unlock", "ShowCursor(TRUE)", "MessageBoxA", "DestroyWindow", "Release(surface)",
        "Release(DirectDraw)", "ShowCursor(TRUE)", "PostQuitMessage(0)",
        "PeekMessageA(WM_QUIT)", "GetMessageA(WM_QUIT)"};
    EXPECT_EQ(Joined(FakeCalls()), Joined(expected));
    // The kernel runs once per pixel of the 427 drawn rows only. The remaining 53 rows are just
    // cleared, as the depth test checks.
    EXPECT_EQ(g_fake_kernel_calls, 640L * 427);
    ASSERT_EQ(FakeBoxes().size(), 1u);
    EXPECT_EQ(FakeBoxes()[0].caption, kCaptionResult);
    // 1234 ms gives the six-wide field " 1.234". After the label's three spaces, its own leading
    // blank makes four.
    EXPECT_EQ(FakeBoxes()[0].text, kLabel + "    1.234s    \n");
    EXPECT_EQ(FakeBoxes()[0].cursor_count, 0);  // shown again before the box
    EXPECT_FALSE(FakeFullScreen());             // the desktop's mode is back
}

// Every way the run can stop early: exit code, what was released and the cursor.
struct FailureCase {
    const char* name;
    // Sets the one script flag that makes the chosen step fail; "no3dnow" leaves the script as it
    // is.
    void (*arrange)(FakeScript&);
    int has_3dnow;
    int exit_code;
    const char* last_call_made;  // the step that failed, or the refusal box
    // Each release count is 1 only for objects created before the failing step, and 0 otherwise.
    int surface_releases;
    int directdraw_releases;
    int show_cursor_calls;  // hidden once, then shown once (twice with a box)
};

// Rows follow the driver's order of steps. For example, "cooperation" fails right after
// DirectDrawCreate succeeded, so DirectDraw is released once and no surface exists yet.
// "clear_lock" fails after the surface was made, so both are released once. "window" fails before
// the cursor is hidden, so ShowCursor is never called.
const FailureCase kFailures[] = {
    {"window", [](FakeScript& s) { s.fail_create_window = true; }, 1, kExitDisplayFailed,
     "CreateWindowExA", 0, 0, 0},
    {"no3dnow", [](FakeScript&) {}, 0, kExitNo3DNow, "MessageBoxA", 0, 0, 3},
    {"create", [](FakeScript& s) { s.fail_directdraw_create = true; }, 1, kExitDisplayFailed,
     "DirectDrawCreate", 0, 0, 2},
    {"cooperation", [](FakeScript& s) { s.fail_cooperative_level = true; }, 1,
     kExitDisplayFailed, "SetCooperativeLevel(17)", 0, 1, 2},
    {"both_modes", [](FakeScript& s) { s.refuse_24 = s.refuse_32 = true; }, 1,
     kExitDisplayFailed, "SetDisplayMode(640,480,32)", 0, 1, 2},
    {"surface", [](FakeScript& s) { s.fail_create_surface = true; }, 1, kExitDisplayFailed,
     "CreateSurface(primary)", 0, 1, 2},
    {"clear_lock", [](FakeScript& s) { s.fail_lock_nowait = true; }, 1, kExitDisplayFailed,
     "Lock(0)", 1, 1, 2},
    {"frame_lock", [](FakeScript& s) { s.fail_lock_wait = true; }, 1, kExitDisplayFailed,
     "Lock(DDLOCK_WAIT)", 1, 1, 2},
};

class DriverFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(DriverFailure, EndsWithItsCodeAndReleasesWhatExists) {
    const FailureCase& c = GetParam();
    FakeScript script;
    c.arrange(script);
    EXPECT_EQ(RunProgram(script, c.has_3dnow), c.exit_code);
    const std::string& failed = c.last_call_made;
    // An ASSERT, so the remaining checks are not read against a run that stopped somewhere else.
    // The whole call log is printed when it fails.
    ASSERT_TRUE(Called(failed)) << Joined(FakeCalls());
    EXPECT_EQ(FakeSurfaceReleases(), c.surface_releases);
    EXPECT_EQ(FakeDirectDrawReleases(), c.directdraw_releases);
    EXPECT_EQ(FakeShowCursorCalls(), c.show_cursor_calls);
    // Even on failure the desktop's display mode must be back.
    EXPECT_FALSE(FakeFullScreen());
    EXPECT_EQ(g_fake_kernel_calls, 0);
    EXPECT_FALSE(Called("GetTickCount"));
    if (c.show_cursor_calls > 0) {
        // The window is destroyed, which shows the cursor and posts the quit message.
        EXPECT_EQ(FakeCalls().back(), "PostQuitMessage(0)");
        // Hidden once (-1) and shown twice (+1, +1) leaves a count of 1 on the refusal path. Shown
        // once leaves 0.
        EXPECT_EQ(FakeCursorCount(), c.show_cursor_calls == 3 ? 1 : 0);
    } else {
        // A failed window creation is the very last call: nothing is destroyed and no quit message
        // is posted.
        EXPECT_EQ(FakeCalls().back(), "CreateWindowExA");
    }
    if (c.exit_code == kExitNo3DNow) {
        ASSERT_EQ(FakeBoxes().size(), 1u);
        EXPECT_EQ(FakeBoxes()[0].caption, kCaptionNo3DNow);
        EXPECT_EQ(FakeBoxes()[0].text, kTextNo3DNow);
        EXPECT_EQ(FakeBoxes()[0].cursor_count, 0);
        EXPECT_FALSE(Called("DirectDrawCreate"));  // the screen mode never changes
    } else {
        EXPECT_TRUE(FakeBoxes().empty());
    }
}

// Instances are named after the case, such as
// Paths/DriverFailure.EndsWithItsCodeAndReleasesWhatExists/cooperation, so the names in kFailures
// must stay unique identifiers.
INSTANTIATE_TEST_SUITE_P(Paths, DriverFailure, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<FailureCase>& i) { return std::string(i.param.name); });

TEST(Driver, WaitingMessagesAreAllDispatchedBeforeTheRender) {
    FakeScript script;
    script.waiting = {0x0006, 0x0007, 0x000F};  // activation, focus, painting
    EXPECT_EQ(RunProgram(script), kExitDone);
    const size_t lock = IndexOf("Lock(DDLOCK_WAIT)");
    ASSERT_LT(lock, FakeCalls().size());
    for (const char* m : {"DispatchMessageA(0x0006)", "DispatchMessageA(0x0007)", "DispatchMessageA(0x000F)"}) {
        EXPECT_LT(IndexOf(m), lock) << m;
    }
    // The driver keeps peeking until the queue reports empty, and only then locks for the frame.
    // So the empty peek comes directly before the lock.
    EXPECT_EQ(FakeCalls()[lock - 1], "PeekMessageA(none)");
}

TEST(Driver, CloseBeforeTheRenderEndsTheRunWithoutDrawing) {
    FakeScript script;
    // The fake delivers WM_CLOSE once the window is shown. The default window procedure handles
    // it, and the run still ends with kExitDone.
    script.close_when_shown = true;
    EXPECT_EQ(RunProgram(script), kExitDone);
    EXPECT_TRUE(Called("DefWindowProcA(WM_CLOSE)"));
    EXPECT_FALSE(Called("Lock(DDLOCK_WAIT)"));
    EXPECT_EQ(g_fake_kernel_calls, 0);
    EXPECT_TRUE(FakeBoxes().empty());
    EXPECT_EQ(FakeSurfaceReleases(), 1);
    EXPECT_EQ(FakeDirectDrawReleases(), 1);
    // Both objects are released once and the cursor count returns to 0, just as after a full run.
    EXPECT_EQ(FakeCursorCount(), 0);
}

// The clear and the render at both depths, on a surface whose rows are padded.
struct DepthCase {
    // When true the fake refuses the 24-bit mode, so the driver ends up at 32 bits (4 bytes per
    // pixel, g_is24bpp 0).
    bool refuse_24;
    int bytes_per_pixel;
    int is24bpp;
};

class DriverDepth : public ::testing::TestWithParam<DepthCase> {};

TEST_P(DriverDepth, ClearsAndDrawsAtTheDepthTheDisplayAccepts) {
    const DepthCase& c = GetParam();
    FakeScript script;
    script.refuse_24 = c.refuse_24;
    // Pads every row by 13 bytes, so a writer that steps rows by 640 × bytes per pixel instead of
    // the pitch lands pixels in the wrong place.
    script.extra_pitch = 13;
    EXPECT_EQ(RunProgram(script), kExitDone);
    EXPECT_EQ(g_is24bpp, c.is24bpp);
    ASSERT_EQ(FakeBytesPerPixel(), c.bytes_per_pixel);
    const std::vector<unsigned char>& m = FakeSurfaceMemory();
    const long pitch = FakeSurfacePitch();
    ASSERT_EQ(pitch, 640L * c.bytes_per_pixel + 13);
    long drawn = 0, cleared = 0, untouched = 0;
    for (long row = 0; row < 480; ++row) {
        for (long col = 0; col < 640; ++col) {
            const unsigned char* p = m.data() + row * pitch + col * c.bytes_per_pixel;
            if (row < 427) {
                drawn += p[0] == 254 && p[1] == 224 && p[2] == 15;
            } else {
                cleared += p[0] == 0 && p[1] == 0 && p[2] == 0;
            }
            // In 32-bit mode only three bytes per pixel are written. The fourth must keep the
            // fake's fill value.
            if (c.bytes_per_pixel == 4) untouched += p[3] == script.fill;
        }
        // The 13 padding bytes at the end of each row must never be written.
        for (long b = 640L * c.bytes_per_pixel; b < pitch; ++b) {
            untouched += m[static_cast<size_t>(row * pitch + b)] == script.fill;
        }
    }
    EXPECT_EQ(drawn, 640L * 427);
    EXPECT_EQ(cleared, 640L * (480 - 427));
    // 24 bits: 480 × 13 = 6240 untouched bytes. 32 bits: 6240 + 640 × 480 = 313440.
    EXPECT_EQ(untouched, 480L * 13 + (c.bytes_per_pixel == 4 ? 640L * 480 : 0));
}

INSTANTIATE_TEST_SUITE_P(Depths, DriverDepth,
                         ::testing::Values(DepthCase{false, 3, 1}, DepthCase{true, 4, 0}),
                         [](const ::testing::TestParamInfo<DepthCase>& i) {
                             // Gives "24_bits" (3 × 8) and "32_bits" (4 × 8).
                             return std::to_string(i.param.bytes_per_pixel * 8) + "_bits";
                         });

// The result text: label, three spaces, the number field, "s", four spaces and a line
// feed.
class ResultText : public ::testing::TestWithParam<ResultTextCase> {};

TEST_P(ResultText, FormatsTheElapsedSeconds) {
    const ResultTextCase& c = GetParam();
    char text[256];
    // Each case's number must sit between the label with three spaces and "s" with four spaces and
    // a line feed.
    FormatResult(text, sizeof(text), c.t0, c.t1);
    EXPECT_EQ(std::string(text), kLabel + "   " + c.number + "s    \n");
}

INSTANTIATE_TEST_SUITE_P(Table, ResultText, ::testing::ValuesIn(kResultTextCases),
                         [](const ::testing::TestParamInfo<ResultTextCase>& i) {
                             // Names like from_0_to_10000. Test names must be unique, so no two
                             // table rows may share both tick values.
                             return "from_" + std::to_string(i.param.t0) + "_to_" +
                                    std::to_string(i.param.t1);
                         });

TEST(Driver, TimesAcrossATickCounterWrap) {
    FakeScript script;
    // The unsigned difference is 0x10 + 0xFA0 = 16 + 4000 = 4016 ms, shown as " 4.016".
    script.ticks = {0xFFFFFFF0u, 0x00000FA0u};  // 16 ms before the wrap, 4000 after
    EXPECT_EQ(RunProgram(script), kExitDone);
    ASSERT_EQ(FakeBoxes().size(), 1u);
    EXPECT_EQ(FakeBoxes()[0].text, kLabel + "    4.016s    \n");
}

// How a box reaches the person, in order: drawn into the window; drawn and printed when
// no font has every character; the desktop's box without a window; printed without any
// display that shows boxes.
struct WayCase {
    bool display_up;
    const char* driver;
    bool have_window;
    bool font;
    BoxWay way;
};

// A real display driver with a window draws the box, and also prints it when the font lacks a
// character. Without a window, x11 gives the system box whatever the font. "offscreen", "dummy",
// no driver and no display all fall back to printing, even with a window and a font.
const WayCase kWays[] = {
    {true, "x11", true, true, kBoxDrawn},
    {true, "wayland", true, true, kBoxDrawn},
    {true, "KMSDRM", true, true, kBoxDrawn},
    {true, "x11", true, false, kBoxDrawnAndPrinted},
    {true, "x11", false, true, kBoxSystem},
    {true, "x11", false, false, kBoxSystem},
    {true, "offscreen", true, true, kBoxPrinted},
    {true, "dummy", true, false, kBoxPrinted},
    {true, nullptr, true, true, kBoxPrinted},
    {false, nullptr, false, true, kBoxPrinted},
};

TEST(Box, FallsBackInOrder) {
    for (const WayCase& c : kWays) {
        EXPECT_EQ(ChooseBoxWay(c.display_up, c.driver, c.have_window, c.font), c.way)
            << (c.driver ? c.driver : "no driver") << " window " << c.have_window << " font "
            << c.font;
    }
}

TEST(Box, TheResultBoxTakesTheWayTheDisplayOffers) {
    struct Case {
        const char* driver;
        bool font;
        BoxWay way;
    };
    for (const Case& c : {Case{"x11", true, kBoxDrawn}, Case{"x11", false, kBoxDrawnAndPrinted},
                          Case{"offscreen", true, kBoxPrinted}}) {
        FakeScript script;
        script.box_driver = c.driver;
        script.box_font = c.font;
        script.box_input = {BoxEvent{kEventKey, kKeyReturn, 0, 0}};
        // 800 ms is shown as " 0.800".
        script.ticks = {0, 800};
        EXPECT_EQ(RunProgram(script), kExitDone) << c.driver;
        ASSERT_EQ(FakeBoxes().size(), 1u);
        EXPECT_EQ(FakeBoxes()[0].way, c.way) << c.driver << " font " << c.font;
        EXPECT_TRUE(FakeBoxes()[0].dismissed);
        // A printed box reads no input. The drawn ones are dismissed by the single Return.
        EXPECT_EQ(FakeBoxes()[0].inputs_taken, c.way == kBoxPrinted ? 0 : 1);
        EXPECT_EQ(FakeBoxes()[0].text, kLabel + "    0.800s    \n");
    }
}

// Key events carry no position, and mouse events carry kKeyOther.
BoxEvent Key(BoxKey k) { return BoxEvent{kEventKey, k, 0, 0}; }
BoxEvent Press(int x, int y) { return BoxEvent{kEventPress, kKeyOther, x, y}; }
BoxEvent Release(int x, int y) { return BoxEvent{kEventRelease, kKeyOther, x, y}; }

// Input while the box is up: the number of events it takes until one dismisses it, or 0
// when none does. Points are given relative to the middle of OK.
struct InputCase {
    const char* name;
    std::vector<BoxEvent> input;
    int dismissed_after;
};

std::vector<InputCase> InputCases() {
    // Points are derived from the fake's OK rectangle. "right" and "below" are the first column
    // and row past it, since OK covers x to x + w - 1 and y to y + h - 1.
    const BoxRect ok = FakeBoxLayout().ok;
    const int cx = ok.x + ok.w / 2, cy = ok.y + ok.h / 2;
    const int right = ok.x + ok.w, below = ok.y + ok.h;  // just outside OK
    // Expected counts: a click dismisses only when both press and release fall on OK. Otherwise
    // the trailing Return or Space is what dismisses, at the third event. An unknown key never
    // dismisses, and a release without a press never does either.
    return {
        {"return", {Key(kKeyReturn)}, 1},
        {"space", {Key(kKeySpace)}, 1},
        {"escape", {Key(kKeyEscape)}, 1},
        {"close_request", {BoxEvent{kEventClose, kKeyOther, 0, 0}}, 1},
        {"other_keys_first", {Key(kKeyOther), Key(kKeyOther), Key(kKeyEscape)}, 3},
        {"click_on_ok", {Press(cx, cy), Release(cx, cy)}, 2},
        {"click_on_ok_corner", {Press(ok.x, ok.y), Release(right - 1, below - 1)}, 2},
        {"clicks_beside_ok", {Press(right, cy), Release(right, cy), Press(cx, below),
                              Release(cx, below), Press(20, 20), Release(20, 20)}, 0},
        {"press_outside_release_on_ok", {Press(right, cy), Release(cx, cy), Key(kKeyReturn)}, 3},
        {"press_on_ok_release_outside", {Press(cx, cy), Release(cx, below), Key(kKeySpace)}, 3},
        {"release_without_press", {Release(cx, cy), Key(kKeyOther)}, 0},
    };
}

class BoxInput : public ::testing::TestWithParam<InputCase> {};

TEST_P(BoxInput, IsDismissedOnlyByItsKeysClicksAndTheCloseRequest) {
    const InputCase& c = GetParam();
    FakeScript script;
    script.box_input = c.input;
    EXPECT_EQ(RunProgram(script), kExitDone);
    ASSERT_EQ(FakeBoxes().size(), 1u);
    EXPECT_EQ(FakeBoxes()[0].way, kBoxDrawn);
    if (c.dismissed_after > 0) {
        EXPECT_TRUE(FakeBoxes()[0].dismissed);
        EXPECT_EQ(FakeBoxes()[0].inputs_taken, c.dismissed_after);
    } else {
        EXPECT_FALSE(FakeBoxes()[0].dismissed);
        // An undismissed box must still have consumed every scripted event.
        EXPECT_EQ(FakeBoxes()[0].inputs_taken, static_cast<int>(c.input.size()));
    }
}

INSTANTIATE_TEST_SUITE_P(Events, BoxInput, ::testing::ValuesIn(InputCases()),
                         [](const ::testing::TestParamInfo<InputCase>& i) { return std::string(i.param.name); });

TEST(Box, TheRefusalBoxTakesTheSameKeys) {
    FakeScript script;
    // The unknown key is ignored and Escape dismisses at the second event, so Return is never
    // read.
    script.box_input = {Key(kKeyOther), Key(kKeyEscape), Key(kKeyReturn)};
    EXPECT_EQ(RunProgram(script, 0), kExitNo3DNow);
    ASSERT_EQ(FakeBoxes().size(), 1u);
    EXPECT_EQ(FakeBoxes()[0].caption, kCaptionNo3DNow);
    EXPECT_TRUE(FakeBoxes()[0].dismissed);
    EXPECT_EQ(FakeBoxes()[0].inputs_taken, 2);
}

// The box is centred and laid out at the screen's own resolution: on a screen of twice
// the lines, everything but the text is twice the size, and the face too.
TEST(Box, IsCentredWithItsPartsInsideAtEveryScreenSize) {
    const BoxMetrics m = FakeBoxMetrics();
    for (const int scale : {1, 2, 3}) {
        // At scale 3 the extra 161 columns make the width no longer 4:3. The unit must still
        // follow the 480-line height, giving 3.
        const int w = 640 * scale + (scale == 3 ? 161 : 0), h = 480 * scale;
        BoxMetrics scaled = m;
        scaled.caption_w *= scale;
        scaled.text_w *= scale;
        scaled.line_skip *= scale;
        scaled.ok_w *= scale;
        const BoxLayout l = LayoutBox(w, h, scaled);
        EXPECT_EQ(l.unit, scale);
        EXPECT_EQ(BoxFontSize(h), 16 * scale);
        // Left and right margins may differ by at most 1 pixel, which allows for an odd leftover.
        // The same holds vertically.
        EXPECT_LE(std::abs((l.box.x) - (w - l.box.x - l.box.w)), 1) << w;
        EXPECT_LE(std::abs((l.box.y) - (h - l.box.y - l.box.h)), 1) << h;
        const BoxLayout one = LayoutBox(640, 480, m);
        EXPECT_EQ(l.box.w, one.box.w * scale);
        EXPECT_EQ(l.box.h, one.box.h * scale);
        auto inside = [&](const BoxRect& r) {
            return r.x >= l.box.x && r.y >= l.box.y && r.x + r.w <= l.box.x + l.box.w &&
                   r.y + r.h <= l.box.y + l.box.h;
        };
        EXPECT_TRUE(inside(l.caption));
        EXPECT_TRUE(inside(l.ok));
        EXPECT_TRUE(inside(BoxRect{l.text_x, l.text_y, scaled.text_w, scaled.lines * scaled.line_skip}));
        EXPECT_GE(l.text_y, l.caption.y + l.caption.h);          // text under the caption bar
        EXPECT_GE(l.ok.y, l.text_y + scaled.lines * scaled.line_skip);  // OK under the text
        EXPECT_GE(l.ok.w, scaled.ok_w);
    }
    // A text wider than the screen's half still fits with its margins.
    BoxMetrics wide = m;
    // 500 is wider than half of 640. The box must still hold it with at least 24 pixels of margin
    // in all and stay on screen.
    wide.text_w = 500;
    const BoxLayout l = LayoutBox(640, 480, wide);
    EXPECT_GE(l.box.w, 500 + 24);
    EXPECT_GE(l.box.x, 0);
}

}  // namespace
