#pragma once

#include <QtGlobal>

struct _XDisplay;

/// Sees, from outside the process, the moment the X server maps a process's top-level window: its own
/// connection to the display listens to the root window's children being mapped, and a mapped window is
/// told apart by the process id it carries (_NET_WM_PID, which Qt sets before mapping).
class WindowMapWatch
{
public:
    /// Connects to the display named by DISPLAY and starts listening at once, so that a window mapped
    /// before waitForMap is called is still seen.
    WindowMapWatch();
    ~WindowMapWatch();
    WindowMapWatch(const WindowMapWatch&) = delete;
    WindowMapWatch& operator=(const WindowMapWatch&) = delete;

    bool isValid() const { return m_display != nullptr; }
    /// The monotonic clock (ns) when the map of a window of process pid reached this watch; -1 when none
    /// came within timeoutMs.
    qint64 waitForMap(qint64 pid, int timeoutMs);

private:
    qint64 windowPid(unsigned long window);

    _XDisplay* m_display = nullptr;
    unsigned long m_pidAtom = 0;
};
