#pragma once

#include <QMargins>

#include <functional>
#include <optional>

class QWindow;

// What the window manager says of a top-level window's frame, read from the X server itself.
//
// Qt works a window's frame out when first asked and keeps the answer until the window next moves or
// resizes. Asked while the window manager is still framing the window, it guesses from the window tree and
// can keep a wrong guess: with nothing moving afterwards, a window went on believing a frame such as
// (0, 0, 2, 25). The window manager publishes the true frame in the window's _NET_FRAME_EXTENTS property, and
// the property's changes are what tell a window it has been framed; both are read here.
namespace WindowFrame {

// The frame the window manager has published for the window. Nothing when it has not (yet) done so, when it
// publishes no frames at all, or off X11; callers then fall back on Qt's own figure.
std::optional<QMargins> Published(const QWindow *window);

// Asks the window manager what frame it will give the window once it is shown, for a window that has its native
// window but is not shown yet, and waits up to waitMs for the answer. Nothing when the window manager does not
// answer such questions, or not in time.
std::optional<QMargins> Forecast(QWindow *window, int waitMs);

// Whether the window manager publishes frames: then a window without the property is not framed yet.
bool WindowManagerPublishesFrames();

// Calls back whenever the window manager publishes a new frame for one of this program's windows, after the
// event that told it has been handled. Off X11 it never does. One callback for the process: a later call
// replaces it.
void OnPublished(std::function<void(QWindow *)> callback);

} // namespace WindowFrame
