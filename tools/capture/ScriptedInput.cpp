/*
 * Plays a text script of timed input events into a window's input handlers. load reads a file and
 * hands its text to parse, which appends one event per script line; deliver is then called again
 * and again with the current time and passes on what has come due, keeping its place in `next`.
 * Events go out in script order and are not sorted, so a line with an earlier time than the one
 * above it waits for that one. When parse fails, the events from the lines before the error stay
 * in the list.
 */
#include "tools/capture/ScriptedInput.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "engine/platform/Window.h"

// Accepts names in upper or lower case, single letters and digits, and raw key codes. The result
// -1 means no match, but it is also the value of GLFW_KEY_UNKNOWN, so the caller cannot tell the
// two apart from the result alone.
int keyCodeFromName(const std::string& raw) {
    std::string name;
    // toupper is undefined for negative values, which a plain char can hold, hence the cast.
    for (char c : raw)
        name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name.empty())
        return -1;
    // Two or more digits are a raw code, so "32" is the space bar and "65" is A. A single digit
    // means the key with that digit: "1" gives 49. Digits followed by something else, as in
    // "12ab", give -1.
    if (std::isdigit(static_cast<unsigned char>(name[0])) && name.size() > 1) {
        char* end = nullptr;
        const long code = std::strtol(name.c_str(), &end, 10);
        return *end == '\0' ? static_cast<int>(code) : -1;
    }
    if (name.size() == 1 && (std::isalnum(static_cast<unsigned char>(name[0]))))
        return name[0]; // GLFW uses ASCII for letters and digits
    static const std::map<std::string, int> names = {
        {"SPACE", GLFW_KEY_SPACE},
        {"ESCAPE", GLFW_KEY_ESCAPE},
        {"ESC", GLFW_KEY_ESCAPE},
        {"ENTER", GLFW_KEY_ENTER},
        {"TAB", GLFW_KEY_TAB},
        {"BACKSPACE", GLFW_KEY_BACKSPACE},
        {"LEFT", GLFW_KEY_LEFT},
        {"RIGHT", GLFW_KEY_RIGHT},
        {"UP", GLFW_KEY_UP},
        {"DOWN", GLFW_KEY_DOWN},
        {"LEFT_SHIFT", GLFW_KEY_LEFT_SHIFT},
        {"LEFT_CONTROL", GLFW_KEY_LEFT_CONTROL},
        {"F1", GLFW_KEY_F1},
        {"F2", GLFW_KEY_F2},
        {"F3", GLFW_KEY_F3},
        {"F4", GLFW_KEY_F4},
        {"F5", GLFW_KEY_F5},
        {"F6", GLFW_KEY_F6},
        {"F7", GLFW_KEY_F7},
        {"F8", GLFW_KEY_F8},
        {"F9", GLFW_KEY_F9},
        {"F10", GLFW_KEY_F10},
        {"F11", GLFW_KEY_F11},
        {"F12", GLFW_KEY_F12},
        {"UNKNOWN", GLFW_KEY_UNKNOWN},
    };
    auto it = names.find(name);
    return it == names.end() ? -1 : it->second;
}

namespace {
int buttonFromName(const std::string& name) {
    if (name == "left")
        return GLFW_MOUSE_BUTTON_LEFT;
    if (name == "right")
        return GLFW_MOUSE_BUTTON_RIGHT;
    if (name == "middle")
        return GLFW_MOUSE_BUTTON_MIDDLE;
    // Other buttons are given by number, 0 to 7, the range GLFW defines; "3x" and "8" give -1. The
    // test for an empty name is needed because strtol would stop right at its terminator and look
    // successful.
    char* end = nullptr;
    const long b = std::strtol(name.c_str(), &end, 10);
    return !name.empty() && *end == '\0' && b >= 0 && b < 8 ? static_cast<int>(b) : -1;
}
} // namespace

bool ScriptedInput::load(const std::string& path) {
    std::ifstream file(path);
    if (!file) {
        std::fprintf(stderr, "orb-capture: cannot open input file '%s'\n", path.c_str());
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    return parse(text.str(), path);
}

bool ScriptedInput::parse(const std::string& text, const std::string& source) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Cuts the comment off before the words are read, so it may follow an event on the same
        // line. A '#' can therefore not be part of a name or path.
        if (auto hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        Event e;
        std::string kind;
        if (!(words >> e.time))
            continue; // blank or comment
        // Reports the source, line number and text, and returns false so that callers can report
        // and leave parse in one statement.
        auto fail = [&](const char* why) {
            std::fprintf(stderr, "%s:%d: %s: \"%s\"\n", source.c_str(), number, why, line.c_str());
            return false;
        };
        if (!(words >> kind))
            return fail("missing event");
        std::string action, name;
        if (kind == "key") {
            if (!(words >> action >> name))
                return fail("expected: key down|up|tap <key>");
            e.code = keyCodeFromName(name);
            // The literal -1 is let through on purpose as the code of an unknown key; other
            // negative results are errors.
            if (e.code < 0 && name != "-1")
                return fail("unknown key");
            if (action == "down")
                e.kind = Event::Kind::KeyDown;
            else if (action == "up")
                e.kind = Event::Kind::KeyUp;
            else if (action == "tap")
                e.kind = Event::Kind::KeyTap;
            else
                return fail("expected down, up or tap");
        } else if (kind == "move") {
            e.kind = Event::Kind::Move;
            if (!(words >> e.x >> e.y))
                return fail("expected: move <x> <y>");
        } else if (kind == "button") {
            if (!(words >> action >> name))
                return fail("expected: button down|up|click <button>");
            e.code = buttonFromName(name);
            if (e.code < 0)
                return fail("unknown button");
            if (action == "down")
                e.kind = Event::Kind::ButtonDown;
            else if (action == "up")
                e.kind = Event::Kind::ButtonUp;
            else if (action == "click")
                e.kind = Event::Kind::ButtonClick;
            else
                return fail("expected down, up or click");
        } else if (kind == "scroll") {
            e.kind = Event::Kind::Scroll;
            if (!(words >> e.x >> e.y))
                return fail("expected: scroll <dx> <dy>");
        } else if (kind == "focus") {
            if (!(words >> action) || (action != "in" && action != "out"))
                return fail("expected: focus in|out");
            e.kind = action == "in" ? Event::Kind::FocusIn : Event::Kind::FocusOut;
        } else if (kind == "close") {
            e.kind = Event::Kind::Close;
        } else if (kind == "copy") {
            e.kind = Event::Kind::Copy;
            if (!(words >> e.from >> e.to))
                return fail("expected: copy <from> <to>");
        } else {
            return fail("unknown event");
        }
        events.push_back(e);
    }
    return true;
}

void ScriptedInput::deliver(OrbEngine::Window& window, float now) {
    // Delivers everything that is due, so a long gap between calls loses no events. The small
    // tolerance absorbs rounding in the clock: an event at 0.5 still goes out when `now` is
    // 0.4999995.
    while (next < events.size() && events[next].time <= now + 1e-6f) {
        const Event& e = events[next++];
        switch (e.kind) {
        case Event::Kind::KeyDown:
            // The last argument, the modifier bits, is 0 for all key events, even while the script
            // holds a shift or control key down.
            window.onKey(e.code, GLFW_PRESS, 0);
            break;
        case Event::Kind::KeyUp:
            window.onKey(e.code, GLFW_RELEASE, 0);
            break;
        case Event::Kind::KeyTap:
            // Both halves of a tap go out in the same call. A key that should stay down for some
            // time needs separate down and up lines.
            window.onKey(e.code, GLFW_PRESS, 0);
            window.onKey(e.code, GLFW_RELEASE, 0);
            break;
        case Event::Kind::Move:
            window.onCursorPos(e.x, e.y);
            break;
        case Event::Kind::ButtonDown:
            window.onMouseButton(e.code, GLFW_PRESS);
            break;
        case Event::Kind::ButtonUp:
            window.onMouseButton(e.code, GLFW_RELEASE);
            break;
        case Event::Kind::ButtonClick:
            window.onMouseButton(e.code, GLFW_PRESS);
            window.onMouseButton(e.code, GLFW_RELEASE);
            break;
        case Event::Kind::Scroll:
            window.onScroll(e.x, e.y);
            break;
        case Event::Kind::FocusIn:
        case Event::Kind::FocusOut:
            window.onFocus(e.kind == Event::Kind::FocusIn);
            break;
        case Event::Kind::Close:
            window.onClose();
            break;
        case Event::Kind::Copy: {
            // Replaced, not written into: a link at <to> must not carry the write to its target.
            std::error_code error;
            // A missing target is not an error here. The removal is also needed because copy_file
            // without options refuses to overwrite an existing file. Its error code is not looked
            // at: copy_file sets it anew, and if the old file is still there the copy fails and is
            // reported.
            std::filesystem::remove(e.to, error);
            std::filesystem::copy_file(e.from, e.to, error);
            // A failed copy is reported, but the script carries on with the next event.
            if (error)
                std::fprintf(stderr, "input: copy %s %s: %s\n", e.from.c_str(), e.to.c_str(),
                             error.message().c_str());
            break;
        }
        }
    }
}
