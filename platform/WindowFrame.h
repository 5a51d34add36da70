#pragma once

#include <QMargins>

#include <functional>
#include <optional>

class QObject;
class QRect;
class QWindow;

// What the window manager says of a top-level window's frame, read from the X server itself.
//
// Qt works a window's frame out when first asked and keeps the answer until the window next moves or
// resizes. Asked while the window manager is still framing the window, it guesses from the window tree and
// can keep a wrong guess: with nothing moving afterwards, a window went on believing a frame such as
// (0, 0, 2, 25). The window manager publishes the true frame in the window's _NET_FRAME_EXTENTS property, and
// the property's changes are what tell a window it has been framed; both are read here. What the program's windows
// ask of their size goes through here too (xcb_icccm_set_wm_normal_hints in the source): no steps to resize in.
namespace WindowFrame {

// Every wait on the window manager, in one place. Each bounds how long the program goes on believing that
// what it sees of a window is still the window manager's doing rather than the user's.

// After a window is shown or restored, its outer bounds (frame included) are made good on each move or resize
// that follows, for this long: long enough for the window manager to frame and place it, too short for a person
// to have taken hold of the window. After that, moves and resizes are the user's.
inline constexpr int OuterBoundsSettleMs = 1500;
// After the screen's available area changes, a window is kept on it on each move or resize that follows, for this
// long: the window manager moves windows by its own rule then, and may cross the window's request.
inline constexpr int ScreenChangeSettleMs = 1500;
// A popup keeps asking for its first place and size for this long after it is framed, and this many times
// at most, should the window manager's own requests cross them while it takes the window on.
inline constexpr int FirstPlaceHoldMs = 1000;
inline constexpr int FirstPlaceMostRequests = 3;
// How long the first popup is held back for the window manager's answer to what frame it will get, while the
// program goes on. A window manager answers within a round trip or not at all (fluxbox offers the question and
// never answers); without an answer the popup is placed for a guessed frame and follows the real one once framed.
inline constexpr int FrameForecastWaitMs = 200;
// A window hears the pointer leave its client area, but not its frame: while a popup is to close when the
// pointer leaves it, the pointer is looked at this often, well below what a person notices.
inline constexpr int PointerWatchIntervalMs = 50;

// The frame the window manager has published for the window. Nothing when it has not (yet) done so, when it
// publishes no frames at all, or off X11; callers then fall back on Qt's own figure.
std::optional<QMargins> Published(const QWindow *window);

// Asks the window manager what frame it will give the window once it is shown, for a window that has its native
// window but is not shown yet, and waits for nothing: answered is called from the event loop, once, with the frame
// as soon as it is published, or with nothing once waitMs have passed without it; never once context is gone.
// False, and no call, where the window manager answers no such questions, or off X11.
bool Forecast(QWindow *window, int waitMs, QObject *context, std::function<void(std::optional<QMargins>)> answered);

// Whether the window manager publishes frames: then a window without the property is not framed yet.
bool WindowManagerPublishesFrames();

// Calls back whenever the window manager publishes a new frame for one of this program's windows, after the
// event that told it has been handled: once for each window whose frame changed since the event loop last came
// round, however often it changed. Off X11 it never does. One callback for the process (TProcessState::FramePublished):
// a later call replaces it.
void OnPublished(std::function<void(QWindow *)> callback);

// Whether a window manager has taken the screen (on X11, one that says so on the root window); off X11 there is
// always one. Without one, nobody maximises a window that asks for it.
bool WindowManagerRunning();

// Gives the window, where no window manager runs, the device pixels of the area (logical pixels, as Qt's screens
// give it) to the last: at a scale factor such as 1.5 no logical size does, as the screen's own logical size is
// rounded (a screen of 1366 device pixels is 911 logical ones, which are 1367 device pixels). Off X11 it does nothing.
void CoverExactly(QWindow *window, const QRect &area);

// Asks that the window not be listed in taskbars and window switchers (_NET_WM_STATE_SKIP_TASKBAR and
// _NET_WM_STATE_SKIP_PAGER), for a native window about to be mapped: Qt's window flags give no such thing on X11,
// and Qt keeps what it finds on an unmapped window when it adds its own states. The window manager drops the states
// of a withdrawn window, so this is asked before every showing. Off X11 it does nothing.
void KeepOutOfTaskbars(QWindow *window);

// Sets the input hint of the window's WM_HINTS: whether the window manager is to give the window the keyboard. While
// it is false, a window manager that honours it gives the window the keyboard for no click and no request, Qt's
// included. Off X11 it does nothing.
void SetTakesKeyboard(QWindow *window, bool takes);

} // namespace WindowFrame
