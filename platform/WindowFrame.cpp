#include "platform/WindowFrame.h"

#include "platform/Application.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace WindowFrame {
namespace {

// Null without an application object or off X11. The connection belongs to Qt, so callers must not
// close it.
xcb_connection_t *connection()
{
    if (!qGuiApp)
        return nullptr;
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Blocks for one round trip. The 0 asks the server to create a missing atom, so XCB_ATOM_NONE
// comes back when the request fails.
xcb_atom_t internAtom(xcb_connection_t *xcb, const char *name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(xcb, 0, uint16_t(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(xcb_intern_atom_reply(xcb, cookie, nullptr),
                                                                         &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The program talks to one X server for its whole life, so the atoms are looked up once.
xcb_atom_t frameExtentsAtom(xcb_connection_t *xcb)
{
    static const xcb_atom_t atom = internAtom(xcb, "_NET_FRAME_EXTENTS");
    return atom;
}

using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>;

// count is in 32-bit units. A property the window lacks still yields a reply, with type none and
// format 0, so the check below turns it into null just like one of another type.
PropertyReply property32(xcb_connection_t *xcb, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                         uint32_t count)
{
    const xcb_get_property_cookie_t cookie = xcb_get_property(xcb, 0, window, property, type, 0, count);
    PropertyReply reply(xcb_get_property_reply(xcb, cookie, nullptr), &std::free);
    if (reply && (reply->type != type || reply->format != 32))
        reply.reset();
    return reply;
}

// Rounds to the nearest whole pixel: 5 device pixels at ratio 2 are 2.5 and give 3.
int toLogical(uint32_t devicePixels, qreal ratio)
{
    return int(std::lround(double(devicePixels) / ratio));
}

// Watches the X events for changes of _NET_FRAME_EXTENTS on the program's windows. Another client may change the
// property as fast as it can send: each window is read once after the events at hand have been handled, however
// often it changed, so that neither the work nor what is kept for it grows with the number of changes.
class PropertyWatch : public QAbstractNativeEventFilter
{
public:
    struct Question
    {
        quint64 id;
        QPointer<QWindow> window;
        QPointer<QObject> context;
        std::function<void(std::optional<QMargins>)> answered;
    };

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        xcb_connection_t *xcb = connection();
        if (!xcb || notify->atom != frameExtentsAtom(xcb))
            return false;
        // Only windows whose events the program asked for come here: a handful.
        if (std::find(changed_.begin(), changed_.end(), notify->window) == changed_.end())
            changed_.push_back(notify->window);
        if (!readQueued_) {
            // Qt has not yet seen the event; the windows are read once it has.
            readQueued_ = true;
            QMetaObject::invokeMethod(
                qGuiApp, [this] { readChanged(); }, Qt::QueuedConnection);
        }
        return false;
    }

    void ask(QWindow *window, int waitMs, QObject *context, std::function<void(std::optional<QMargins>)> answered)
    {
        // A question whose asker went before its bound passed is answered never.
        std::erase_if(questions_, [](const Question &question) { return !question.context; });
        const quint64 id = ++lastQuestion_;
        questions_.push_back({id, window, context, std::move(answered)});
        QTimer::singleShot(waitMs, context, [this, id] { answer(id, std::nullopt); });
    }

private:
    void readChanged()
    {
        readQueued_ = false;
        const std::vector<xcb_window_t> changed = std::exchange(changed_, {});
        QList<QPointer<QWindow>> windows;
        for (QWindow *window : QGuiApplication::topLevelWindows())
            if (window->handle() &&
                std::find(changed.begin(), changed.end(), xcb_window_t(window->winId())) != changed.end())
                windows.append(window);
        for (const QPointer<QWindow> &window : std::as_const(windows)) {
            if (!window)
                continue;
            for (const Question &question : std::vector<Question>(questions_))
                if (question.window == window)
                    if (std::optional<QMargins> frame = Published(window))
                        answer(question.id, frame);
            // A copy: the callback may be replaced while it runs.
            if (const std::function<void(QWindow *)> told = TApplication::Instance()->State().FramePublished;
                window && told)
                told(window);
        }
    }

    // Each question is answered once: by the window manager or by its bound, whichever comes first.
    void answer(quint64 id, std::optional<QMargins> frame)
    {
        const auto found = std::find_if(questions_.begin(), questions_.end(),
                                        [id](const Question &question) { return question.id == id; });
        if (found == questions_.end())
            return;
        const Question question = std::move(*found);
        questions_.erase(found);
        if (question.context && question.answered)
            question.answered(frame);
    }

    std::vector<xcb_window_t> changed_;
    bool readQueued_ = false;
    std::vector<Question> questions_;
    quint64 lastQuestion_ = 0;
};

// Lives as long as the process: an application holds only a pointer to its filters.
PropertyWatch *propertyWatch()
{
    static PropertyWatch watch;
    static QPointer<QGuiApplication> watched;
    if (!connection())
        return nullptr;
    if (watched != qGuiApp) {
        qGuiApp->installNativeEventFilter(&watch);
        watched = qGuiApp;
    }
    return &watch;
}

const xcb_screen_t *rootScreen(xcb_connection_t *xcb)
{
    return xcb_setup_roots_iterator(xcb_get_setup(xcb)).data;
}

// A window manager lists what it supports on the root window; the list is short.
bool windowManagerSupports(xcb_connection_t *xcb, xcb_atom_t feature)
{
    const xcb_screen_t *screen = rootScreen(xcb);
    if (!screen)
        return false;
    static const xcb_atom_t supported = internAtom(xcb, "_NET_SUPPORTED");
    const PropertyReply reply = property32(xcb, screen->root, supported, XCB_ATOM_ATOM, 1024);
    if (!reply)
        return false;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
    return std::find(atoms, atoms + count, feature) != atoms + count;
}

} // namespace

std::optional<QMargins> Published(const QWindow *window)
{
    xcb_connection_t *xcb = connection();
    if (!xcb || !window || !window->handle())
        return std::nullopt;
    const PropertyReply reply =
        property32(xcb, xcb_window_t(window->winId()), frameExtentsAtom(xcb), XCB_ATOM_CARDINAL, 4);
    if (!reply || xcb_get_property_value_length(reply.get()) != 4 * 4)
        return std::nullopt;
    // In the order left, right, top, bottom, in device pixels.
    const auto *sides = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    const qreal ratio = window->devicePixelRatio() > 0 ? window->devicePixelRatio() : 1.0;
    // QMargins takes left, top, right, bottom, hence the swapped middle indexes: 1, 2, 30, 4 at
    // ratio 1 becomes (1, 30, 2, 4).
    return QMargins(toLogical(sides[0], ratio), toLogical(sides[2], ratio), toLogical(sides[1], ratio),
                    toLogical(sides[3], ratio));
}

bool WindowManagerPublishesFrames()
{
    xcb_connection_t *xcb = connection();
    return xcb && windowManagerSupports(xcb, frameExtentsAtom(xcb));
}

bool Forecast(QWindow *window, int waitMs, QObject *context, std::function<void(std::optional<QMargins>)> answered)
{
    xcb_connection_t *xcb = connection();
    if (!xcb || !window || !window->handle() || !context)
        return false;
    static const xcb_atom_t request = internAtom(xcb, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_screen_t *screen = rootScreen(xcb);
    PropertyWatch *watch = propertyWatch();
    if (!screen || !watch || !windowManagerSupports(xcb, request))
        return false;
    // Asked before the question goes out, so that no answer can come unheard.
    watch->ask(window, waitMs, context, std::move(answered));
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window->winId());
    message.type = request;
    xcb_send_event(xcb, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(xcb);
    return true;
}

void OnPublished(std::function<void(QWindow *)> callback)
{
    if (propertyWatch())
        TApplication::Instance()->State().FramePublished = std::move(callback);
}

bool WindowManagerRunning()
{
    xcb_connection_t *xcb = connection();
    if (!xcb)
        return true;
    static const xcb_atom_t check = internAtom(xcb, "_NET_SUPPORTING_WM_CHECK");
    const xcb_screen_t *screen = rootScreen(xcb);
    return screen && property32(xcb, screen->root, check, XCB_ATOM_WINDOW, 1);
}

void CoverExactly(QWindow *window, const QRect &area)
{
    xcb_connection_t *xcb = connection();
    const xcb_screen_t *root = xcb ? rootScreen(xcb) : nullptr;
    if (!root || !window || !window->handle() || !window->screen())
        return;
    // Qt keeps a screen's corner in device pixels and scales from there; the X screen's own edges bound the
    // rounding of the far sides.
    const QPoint origin = window->screen()->geometry().topLeft();
    const qreal ratio = window->devicePixelRatio() > 0 ? window->devicePixelRatio() : 1.0;
    const auto device = [ratio](int logical, int from) { return from + int(std::lround((logical - from) * ratio)); };
    const int left = device(area.left(), origin.x());
    const int top = device(area.top(), origin.y());
    const int right = std::min(device(area.left() + area.width(), origin.x()), int(root->width_in_pixels));
    const int bottom = std::min(device(area.top() + area.height(), origin.y()), int(root->height_in_pixels));
    const uint32_t values[] = {uint32_t(left), uint32_t(top), uint32_t(std::max(1, right - left)),
                               uint32_t(std::max(1, bottom - top))};
    xcb_configure_window(xcb, xcb_window_t(window->winId()),
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_flush(xcb);
}

void KeepOutOfTaskbars(QWindow *window)
{
    xcb_connection_t *xcb = connection();
    if (!xcb || !window || !window->handle())
        return;
    static const xcb_atom_t state = internAtom(xcb, "_NET_WM_STATE");
    static const xcb_atom_t skipped[] = {internAtom(xcb, "_NET_WM_STATE_SKIP_TASKBAR"),
                                         internAtom(xcb, "_NET_WM_STATE_SKIP_PAGER")};
    const auto id = xcb_window_t(window->winId());
    std::vector<xcb_atom_t> atoms;
    if (const PropertyReply reply = property32(xcb, id, state, XCB_ATOM_ATOM, 1024)) {
        const auto *values = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
        atoms.assign(values, values + xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t)));
    }
    const size_t had = atoms.size();
    for (const xcb_atom_t atom : skipped)
        if (std::find(atoms.begin(), atoms.end(), atom) == atoms.end())
            atoms.push_back(atom);
    if (atoms.size() != had)
        xcb_change_property(xcb, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32, uint32_t(atoms.size()),
                            atoms.data());
}

void SetTakesKeyboard(QWindow *window, bool takes)
{
    xcb_connection_t *xcb = connection();
    if (!xcb || !window || !window->handle())
        return;
    // flags, input, initial state, icon pixmap, icon window, icon x and y, icon mask, window group; what Qt has set
    // (the group, an initial state) stays.
    constexpr uint32_t Fields = 9;
    constexpr uint32_t InputHint = 1;
    uint32_t hints[Fields] = {};
    const auto id = xcb_window_t(window->winId());
    if (const PropertyReply reply = property32(xcb, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, Fields))
        std::memcpy(hints, xcb_get_property_value(reply.get()),
                    std::min(sizeof hints, size_t(xcb_get_property_value_length(reply.get()))));
    hints[0] |= InputHint;
    hints[1] = takes ? 1 : 0;
    xcb_change_property(xcb, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, Fields, hints);
    xcb_flush(xcb);
}

} // namespace WindowFrame

// Qt writes every window's size hints through this one call of the ICCCM helper library, and at a scale factor other
// than 1 it gives each window a resize increment of the factor, rounded, whether or not the window asked for one:
// QWindow::sizeIncrement cannot say "none" then, as Qt takes an empty increment for one logical pixel and scales it.
// A window manager that honours increments then keeps a maximised window up to one step short of its work area, or
// snaps a resized one to even device pixels. Along with it goes a base size, scaled from none (-2x-2 at factor 2,
// which some window managers take for 65534 pixels). Defined here, in the program, the call comes to us instead of
// the library (the program exports it for that), and the hints go out without either for every window that asked
// for no steps of its own: as at a factor of 1.
extern "C" xcb_void_cookie_t xcb_icccm_set_wm_normal_hints(xcb_connection_t *c, xcb_window_t window,
                                                           xcb_size_hints_t *hints)
{
    constexpr uint32_t steps = XCB_ICCCM_SIZE_HINT_P_RESIZE_INC | XCB_ICCCM_SIZE_HINT_BASE_SIZE;
    if (hints->flags & XCB_ICCCM_SIZE_HINT_P_RESIZE_INC) {
        // Qt writes the hints while it creates the native window too, before the window knows its id: that window
        // has asked for nothing yet.
        const QList<QWindow *> windows = QGuiApplication::allWindows();
        const auto asking = std::find_if(windows.begin(), windows.end(), [window](const QWindow *candidate) {
            return candidate->handle() && xcb_window_t(candidate->winId()) == window;
        });
        if (asking == windows.end() || (*asking)->sizeIncrement().isEmpty()) {
            hints->flags &= ~steps;
            hints->width_inc = hints->height_inc = 0;
            hints->base_width = hints->base_height = 0;
        }
    }
    return xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
                               sizeof(*hints) / sizeof(uint32_t), hints);
}
