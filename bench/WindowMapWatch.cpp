#include "WindowMapWatch.h"

#include <chrono>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

namespace {

qint64 monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Xlib's own handler ends the process on any error; a window that is gone before its pid is read is expected.
int ignoreError(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

WindowMapWatch::WindowMapWatch() : m_display(XOpenDisplay(nullptr))
{
    if (!m_display)
        return;
    XSetErrorHandler(ignoreError);
    m_pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
    XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
    XSync(m_display, False);
}

WindowMapWatch::~WindowMapWatch()
{
    if (m_display)
        XCloseDisplay(m_display);
}

qint64 WindowMapWatch::windowPid(unsigned long window)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    qint64 pid = -1;
    // A window already gone by now gives an error event, not a value; its pid stays unknown.
    if (XGetWindowProperty(m_display, window, m_pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 32 && count == 1)
        pid = static_cast<qint64>(*reinterpret_cast<unsigned long*>(data)); // format 32 arrives as longs
    if (data)
        XFree(data);
    return pid;
}

qint64 WindowMapWatch::waitForMap(qint64 pid, int timeoutMs)
{
    if (!m_display)
        return -1;
    const qint64 deadline = monotonicNs() + qint64(timeoutMs) * 1000000;
    for (;;) {
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type != MapNotify)
                continue;
            const qint64 seen = monotonicNs();
            if (windowPid(event.xmap.window) == pid)
                return seen;
        }
        const qint64 left = deadline - monotonicNs();
        if (left <= 0)
            return -1;
        pollfd connection{ConnectionNumber(m_display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(left / 1000000) + 1);
    }
}
