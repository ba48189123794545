/*
 * Holds the part of the message box that needs no SDL: ChooseBoxWay picks how a box is shown,
 * LayoutBox turns measured text into centred screen rectangles, and BoxDismissedBy folds input
 * events one at a time into a BoxInputState. The ok rectangle from LayoutBox is what
 * BoxDismissedBy hit-tests, and every size scales by one unit, screen_h / 480 floored at 1.
 */
#include "box.h"

#include <algorithm>
#include <cstring>

BoxWay ChooseBoxWay(bool display_up, const char* video_driver, bool have_window,
                    bool font_covers_text) {
    // SDL's offscreen and dummy drivers show nothing to anyone.
    if (!display_up || video_driver == nullptr || std::strcmp(video_driver, "offscreen") == 0 ||
        std::strcmp(video_driver, "dummy") == 0) {
        return kBoxPrinted;
    }
    // The font matters only once there is a window to draw in; a running display without one gets
    // the desktop's box.
    if (!have_window) return kBoxSystem;
    return font_covers_text ? kBoxDrawn : kBoxDrawnAndPrinted;
}

bool BoxContains(const BoxRect& r, int x, int y) {
    // Half-open on both axes: for r = {10, 10, 5, 5}, x = 14 is inside and x = 15 is not.
    return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

int BoxFontSize(int screen_h) {
    // 480 or fewer lines give 16 pixels; 1080 lines give 1080 / 480 = 2, so 32.
    return 16 * std::max(1, screen_h / 480);
}

BoxLayout LayoutBox(int screen_w, int screen_h, const BoxMetrics& m) {
    BoxLayout l;
    const int u = std::max(1, screen_h / 480);
    l.unit = u;
    const int frame = 3 * u;       // two bevels and a line of face
    const int margin = 12 * u;
    const int bar_h = m.line_skip + 4 * u;
    const int button_w = std::max(75 * u, m.ok_w + 16 * u);
    const int button_h = m.line_skip + 8 * u;
    // The widest of text, caption and button, each with a margin on both sides, but never narrower
    // than 160 units.
    const int inner_w = std::max({m.text_w + 2 * margin, m.caption_w + 2 * margin,
                                  button_w + 2 * margin, 160 * u});
    const int text_h = m.lines * m.line_skip;
    l.box.w = inner_w + 2 * frame;
    // From the top: frame, caption bar, margin, text lines, margin, button, margin, frame.
    l.box.h = 2 * frame + bar_h + margin + text_h + margin + button_h + margin;
    l.box.x = (screen_w - l.box.w) / 2;
    l.box.y = (screen_h - l.box.h) / 2;
    l.caption = BoxRect{l.box.x + frame, l.box.y + frame, inner_w, bar_h};
    l.caption_text_x = l.caption.x + 4 * u;
    l.caption_text_y = l.caption.y + 2 * u;
    l.text_x = l.box.x + frame + margin;
    l.text_y = l.caption.y + bar_h + margin;
    l.ok = BoxRect{l.box.x + (l.box.w - button_w) / 2, l.text_y + text_h + margin, button_w,
                   button_h};
    return l;
}

bool BoxDismissedBy(BoxInputState* state, const BoxEvent& e, const BoxRect& ok) {
    switch (e.kind) {
        case kEventKey: return e.key != kKeyOther;
        case kEventClose: return true;
        case kEventPress:
            state->pressed_on_ok = BoxContains(ok, e.x, e.y);
            return false;
        case kEventRelease: {
            // A click needs both press and release on OK; pressing on OK, dragging off and
            // releasing elsewhere dismisses nothing.
            const bool click = state->pressed_on_ok && BoxContains(ok, e.x, e.y);
            state->pressed_on_ok = false;
            return click;
        }
    }
    // Reached only for a kind outside the four handled cases.
    return false;
}
