// The message box of the Linux layer, the part without SDL: which way a box is shown,
// where its parts go on the screen, and which input dismisses it. The SDL2 layer draws
// and runs the box with these; the test double runs scripted input through them.
#pragma once

// How MessageBoxA reaches the person, in order of preference.
enum BoxWay {
    kBoxDrawn,             // drawn into the program's own window, over the picture
    kBoxDrawnAndPrinted,   // drawn, but no installed font has every character: what the
                           // fonts have is drawn, and the whole text goes to stdout
    kBoxSystem,            // no window to draw in: the desktop's own message box
    kBoxPrinted,           // no box can be shown at all: caption and text on stdout
};

// display_up: the video subsystem is running; video_driver: its name (may be null);
// have_window: the owner window exists and can be drawn in; font_covers_text: an installed
// font has every character of the caption and text.
BoxWay ChooseBoxWay(bool display_up, const char* video_driver, bool have_window,
                    bool font_covers_text);

struct BoxRect {
    int x, y, w, h;
};

bool BoxContains(const BoxRect& r, int x, int y);

// What the text takes, measured in the face the box is drawn with.
struct BoxMetrics {
    int caption_w;        // width of the caption
    int text_w;           // width of the widest text line
    int lines;            // number of text lines
    int line_skip;        // from one line's top to the next
    int ok_w;             // width of "OK"
};

// The parts of a box, in screen pixels.
struct BoxLayout {
    int unit;          // 1 at 480 lines; grows with the screen so that the box keeps its size
    BoxRect box;       // the whole box, frame included
    BoxRect caption;   // the caption bar
    int caption_text_x, caption_text_y;
    int text_x, text_y;  // top-left of the first text line
    BoxRect ok;        // the OK button
};

// The face's pixel size for a screen of this height.
int BoxFontSize(int screen_h);

// Centres a box for the text's metrics on a screen of screen_w x screen_h.
BoxLayout LayoutBox(int screen_w, int screen_h, const BoxMetrics& m);

// Input while the box is up.
enum BoxKey { kKeyReturn, kKeySpace, kKeyEscape, kKeyOther };
enum BoxEventKind { kEventKey, kEventPress, kEventRelease, kEventClose };

struct BoxEvent {
    BoxEventKind kind;
    BoxKey key;  // kEventKey: the key pressed
    int x, y;    // kEventPress, kEventRelease: where the left button went down or up
};

// Between events: whether the left button went down on OK and has not come up yet.
struct BoxInputState {
    bool pressed_on_ok;
};

// True when the event dismisses the box: Return, Space or Escape; the left button
// pressed and released on OK; the desktop's close request. Everything else is ignored.
bool BoxDismissedBy(BoxInputState* state, const BoxEvent& e, const BoxRect& ok);
