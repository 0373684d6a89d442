// Timed input for runs without a person. A text file, one event per line, '#' starts a comment:
//
//   <seconds> key down|up|tap <key>      key: GLFW number, a letter or digit, or a name such as
//                                        SPACE, ESCAPE, ENTER, F1..F12, LEFT_SHIFT, UP, V
//   <seconds> move <x> <y>               pointer position in window pixels from the top-left
//   <seconds> button down|up|click <b>   b: left, right, middle or a number
//   <seconds> scroll <dx> <dy>
//   <seconds> focus in|out               the window gains or loses the keyboard focus
//   <seconds> close                      a close request, as from the window manager
//   <seconds> copy <from> <to>           replaces the file <to> by a copy of <from> (paths from
//                                        the working directory; a link at <to> is replaced, its
//                                        target left alone), as an edit saved while the game
//                                        runs, for runs that then reload it with F5 or F6
//
// Times are seconds of the run's fixed clock (frame index x --dt); events are delivered in file
// order before the first frame whose time has reached theirs, through the same path as the
// window's callbacks.
#pragma once

#include <string>
#include <vector>

namespace OrbEngine {
class Window;
}

class ScriptedInput {
public:
    // False (after printing the file, line and text) when the file cannot be read or parsed.
    bool load(const std::string& path);
    bool parse(const std::string& text, const std::string& source);
    // Delivers every event whose time is at most `now`.
    void deliver(OrbEngine::Window& window, float now);
    bool finished() const { return next >= events.size(); }

    struct Event {
        float time = 0.0f;
        enum class Kind {
            KeyDown,
            KeyUp,
            KeyTap,
            Move,
            ButtonDown,
            ButtonUp,
            ButtonClick,
            Scroll,
            FocusIn,
            FocusOut,
            Close,
            Copy
        } kind;
        int code = 0;
        double x = 0.0, y = 0.0;
        std::string from, to; // Copy
    };
    std::vector<Event> events;

private:
    std::size_t next = 0;
};

// GLFW key number for a name ("W", "SPACE", "F3", "87"), or -1.
int keyCodeFromName(const std::string& name);
