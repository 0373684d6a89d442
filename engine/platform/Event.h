// Window and input events. The window's callbacks build one event on the stack and hand it to
// the application's EventCallback synchronously; no handler may keep a reference to it.
#pragma once

#include <cstdint>
#include <functional>

namespace OrbEngine {

using KeyCode = uint16_t;  // the windowing library's key numbers (256 Escape, 290 F1, ...)
using MouseCode = uint8_t; // 0 left, 1 right, 2 middle
using PadButton = uint8_t; // the standard gamepad mapping's buttons (Gamepad.h: Pad::A, ...)

enum class EventType : int32_t {
    None = 0,
    WindowClose = 1,
    WindowResize = 2,
    KeyPressed = 3,
    KeyReleased = 4,
    MouseButtonPressed = 5,
    MouseButtonReleased = 6,
    MouseMoved = 7,
    MouseScrolled = 8,
    WindowFocus = 9,
    GamepadButtonPressed = 10,
    GamepadButtonReleased = 11,
    GamepadConnection = 12,
};

// Base of the window's events. A handler that consumes one sets `handled`, and it goes no further.
class Event {
public:
    virtual ~Event() = default;
    // Which of the event classes this is.
    virtual EventType getEventType() const = 0;
    // The type's name, for messages ("KeyPressed").
    virtual const char* getName() const = 0;

    bool handled = false;
};

#define ORB_EVENT_TYPE(type)                                                                                 \
    static constexpr EventType staticType = EventType::type;                                                 \
    EventType getEventType() const override {                                                                \
        return EventType::type;                                                                              \
    }                                                                                                        \
    const char* getName() const override {                                                                   \
        return #type;                                                                                        \
    }

class WindowCloseEvent : public Event {
public:
    ORB_EVENT_TYPE(WindowClose)
};

// The window's framebuffer got a new size, in pixels.
class WindowResizeEvent : public Event {
public:
    // A new size of w x h pixels.
    WindowResizeEvent(int32_t w, int32_t h) : width(w), height(h) {}
    ORB_EVENT_TYPE(WindowResize)
    int32_t width;
    int32_t height;
};

// A key went down; holding it sends no more (KeyCodes.h names the keys).
class KeyPressedEvent : public Event {
public:
    // Key `k` with the modifier bits `m` (the windowing library's).
    KeyPressedEvent(KeyCode k, int32_t m) : key(k), mods(m) {}
    ORB_EVENT_TYPE(KeyPressed)
    KeyCode key;
    int32_t mods;
};

// A key went up.
class KeyReleasedEvent : public Event {
public:
    // Key `k` with the modifier bits `m`.
    KeyReleasedEvent(KeyCode k, int32_t m) : key(k), mods(m) {}
    ORB_EVENT_TYPE(KeyReleased)
    KeyCode key;
    int32_t mods;
};

// A mouse button went down, with the pointer's position in window pixels from the top-left.
class MouseButtonPressedEvent : public Event {
public:
    // Button `b` at (px, py).
    MouseButtonPressedEvent(MouseCode b, float px, float py) : button(b), x(px), y(py) {}
    ORB_EVENT_TYPE(MouseButtonPressed)
    MouseCode button;
    float x; // cursor position when the button went down, window pixels from the top-left
    float y;
};

// A mouse button went up, with the pointer's position as for a press.
class MouseButtonReleasedEvent : public Event {
public:
    // Button `b` at (px, py).
    MouseButtonReleasedEvent(MouseCode b, float px, float py) : button(b), x(px), y(py) {}
    ORB_EVENT_TYPE(MouseButtonReleased)
    MouseCode button;
    float x;
    float y;
};

// The pointer moved, to a position in window pixels from the top-left.
class MouseMovedEvent : public Event {
public:
    // The pointer now at (px, py).
    MouseMovedEvent(float px, float py) : x(px), y(py) {}
    ORB_EVENT_TYPE(MouseMoved)
    float x;
    float y;
};

// The wheel or the touch pad scrolled, in the library's steps (one notch of a wheel is 1).
class MouseScrolledEvent : public Event {
public:
    // Scrolled by dx sideways and dy up (negative: down).
    MouseScrolledEvent(float dx, float dy) : xOffset(dx), yOffset(dy) {}
    ORB_EVENT_TYPE(MouseScrolled)
    float xOffset;
    float yOffset;
};

// The window gained or lost the keyboard focus (another window was clicked, the user switched
// away).
class WindowFocusEvent : public Event {
public:
    // The window gained (true) or lost the keyboard focus.
    explicit WindowFocusEvent(bool hasFocus) : focused(hasFocus) {}
    ORB_EVENT_TYPE(WindowFocus)
    bool focused;
};

// A button of the player's gamepad (Gamepad.h) went down or up.
class GamepadButtonPressedEvent : public Event {
public:
    // Button `b` of the standard mapping (Pad::A, ...).
    explicit GamepadButtonPressedEvent(PadButton b) : button(b) {}
    ORB_EVENT_TYPE(GamepadButtonPressed)
    PadButton button;
};

// A button of the player's gamepad went up.
class GamepadButtonReleasedEvent : public Event {
public:
    // Button `b` of the standard mapping.
    explicit GamepadButtonReleasedEvent(PadButton b) : button(b) {}
    ORB_EVENT_TYPE(GamepadButtonReleased)
    PadButton button;
};

// The player's gamepad was plugged in or went away.
class GamepadConnectionEvent : public Event {
public:
    // Plugged in (true) or gone.
    explicit GamepadConnectionEvent(bool isConnected) : connected(isConnected) {}
    ORB_EVENT_TYPE(GamepadConnection)
    bool connected;
};

#undef ORB_EVENT_TYPE

using EventCallback = std::function<void(Event&)>;

// Calls handler with the event cast to E when the event is of E's type.
template <typename E, typename F>
void dispatchEvent(Event& event, F&& handler) {
    if (event.getEventType() == E::staticType)
        handler(static_cast<E&>(event));
}

} // namespace OrbEngine
