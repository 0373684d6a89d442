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

class Event {
public:
    virtual ~Event() = default;
    virtual EventType getEventType() const = 0;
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

class WindowResizeEvent : public Event {
public:
    WindowResizeEvent(int32_t w, int32_t h) : width(w), height(h) {}
    ORB_EVENT_TYPE(WindowResize)
    int32_t width;
    int32_t height;
};

class KeyPressedEvent : public Event {
public:
    KeyPressedEvent(KeyCode k, int32_t m) : key(k), mods(m) {}
    ORB_EVENT_TYPE(KeyPressed)
    KeyCode key;
    int32_t mods;
};

class KeyReleasedEvent : public Event {
public:
    KeyReleasedEvent(KeyCode k, int32_t m) : key(k), mods(m) {}
    ORB_EVENT_TYPE(KeyReleased)
    KeyCode key;
    int32_t mods;
};

class MouseButtonPressedEvent : public Event {
public:
    MouseButtonPressedEvent(MouseCode b, float px, float py) : button(b), x(px), y(py) {}
    ORB_EVENT_TYPE(MouseButtonPressed)
    MouseCode button;
    float x; // cursor position when the button went down, window pixels from the top-left
    float y;
};

class MouseButtonReleasedEvent : public Event {
public:
    MouseButtonReleasedEvent(MouseCode b, float px, float py) : button(b), x(px), y(py) {}
    ORB_EVENT_TYPE(MouseButtonReleased)
    MouseCode button;
    float x;
    float y;
};

class MouseMovedEvent : public Event {
public:
    MouseMovedEvent(float px, float py) : x(px), y(py) {}
    ORB_EVENT_TYPE(MouseMoved)
    float x;
    float y;
};

class MouseScrolledEvent : public Event {
public:
    MouseScrolledEvent(float dx, float dy) : xOffset(dx), yOffset(dy) {}
    ORB_EVENT_TYPE(MouseScrolled)
    float xOffset;
    float yOffset;
};

// The window gained or lost the keyboard focus (another window was clicked, the user switched
// away).
class WindowFocusEvent : public Event {
public:
    explicit WindowFocusEvent(bool hasFocus) : focused(hasFocus) {}
    ORB_EVENT_TYPE(WindowFocus)
    bool focused;
};

// A button of the player's gamepad (Gamepad.h) went down or up.
class GamepadButtonPressedEvent : public Event {
public:
    explicit GamepadButtonPressedEvent(PadButton b) : button(b) {}
    ORB_EVENT_TYPE(GamepadButtonPressed)
    PadButton button;
};

class GamepadButtonReleasedEvent : public Event {
public:
    explicit GamepadButtonReleasedEvent(PadButton b) : button(b) {}
    ORB_EVENT_TYPE(GamepadButtonReleased)
    PadButton button;
};

// The player's gamepad was plugged in or went away.
class GamepadConnectionEvent : public Event {
public:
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
