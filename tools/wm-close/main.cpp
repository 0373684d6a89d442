// orb-wm-close: asks a window to close the way a window manager does, with a WM_DELETE_WINDOW
// client message, so the program runs its normal shutdown. Usage: orb-wm-close <pid>
// (every top-level window whose _NET_WM_PID is <pid> is asked).
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Returns -1 when the property is missing, has another type or is empty, so main's comparison with
// a real process id skips that window.
long windowPid(Display* display, ::Window window) {
    // True means look up only: if no client has ever interned the name, no window can carry the
    // property.
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == None)
        return -1;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    // Offset 0 and length 1 ask for one 32-bit item. Xlib hands format 32 data back as an array of
    // longs, 8 bytes each on 64-bit Linux, hence the read through unsigned long.
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data && count == 1)
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    // Xlib may allocate data even when count is 0, so the release does not depend on the check
    // above.
    if (data)
        XFree(data);
    return pid;
}

void sendClose(Display* display, ::Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever events it selected.
    XSendEvent(display, window, False, NoEventMask, &event);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: orb-wm-close <pid>\n");
        return 2;
    }
    const long pid = std::strtol(argv[1], nullptr, 10);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "orb-wm-close: cannot open display\n");
        return 1;
    }
    ::Window rootReturn = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    int asked = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &rootReturn, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) {
            if (windowPid(display, children[i]) == pid) {
                sendClose(display, children[i]);
                ++asked;
            }
        }
        if (children)
            XFree(children);
    }
    // XSendEvent only queues its request in Xlib's buffer; this pushes the queue to the server.
    XFlush(display);
    XCloseDisplay(display);
    // Status 0 means at least one window was asked, not that it has closed.
    if (asked == 0) {
        std::fprintf(stderr, "orb-wm-close: no window of process %ld\n", pid);
        return 1;
    }
    return 0;
}
