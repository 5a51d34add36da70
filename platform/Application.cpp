#include "platform/Application.h"

#include "platform/Echo.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QStringList>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <new>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
#define SETTINGS_X_DISPLAY_CHECK
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <cstring>
#endif

namespace {
TApplication::MessageBoxHook &messageBoxHook()
{
    static TApplication::MessageBoxHook hook;
    return hook;
}

#ifdef SETTINGS_X_DISPLAY_CHECK
// The value of a Qt option given as "-name value" or "--name value"; as with Qt, the last one counts.
QByteArray optionValue(int argc, const char *const argv[], const char *name)
{
    const QByteArray option = QByteArray("-") + name;
    QByteArray value;
    for (int i = 1; i + 1 < argc; ++i) {
        QByteArray argument(argv[i]);
        if (argument.startsWith("--"))
            argument.remove(0, 1);
        if (argument == option)
            value = argv[++i];
    }
    return value;
}

// Connects to the X server as Qt's X plugin would, through the same library, and lets go again.
bool canConnect(const QByteArray &display)
{
    // A failed connection comes back as an object in an error state, which must be freed all the same.
    xcb_connection_t *connection = xcb_connect(display.constData(), nullptr);
    const bool connected = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return connected;
}

// Connects to the Wayland compositor's socket where the client library would look for it, and lets go again.
bool canConnectToWayland(const QByteArray &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return false;
    const bool connected = ::connect(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(socket);
    return connected;
}

// Looks for each window system Qt may be asked for, as its plugin would, and keeps why each one cannot be reached.
class DisplaySearch
{
public:
    DisplaySearch(int argc, const char *const argv[]) : xDisplay_(optionValue(argc, argv, "display"))
    {
        if (xDisplay_.isEmpty())
            xDisplay_ = qgetenv("DISPLAY");
    }

    bool XAnswers()
    {
        if (xDisplay_.isEmpty()) {
            reasons_ << QStringLiteral("DISPLAY is not set");
            return false;
        }
        const bool connected = canConnect(xDisplay_);
        if (!connected)
            reasons_ << QStringLiteral("cannot connect to X server %1").arg(EchoBytes(xDisplay_));
        return connected;
    }

    // The display as the Wayland client library names it: WAYLAND_DISPLAY, or wayland-0 where that is unset; a
    // name that is no path lies in XDG_RUNTIME_DIR.
    bool WaylandAnswers()
    {
        // A socket the compositor handed down cannot be tried without taking it from Qt.
        if (qEnvironmentVariableIsSet("WAYLAND_SOCKET"))
            return true;
        const QByteArray name =
            qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ? qgetenv("WAYLAND_DISPLAY") : QByteArray("wayland-0");
        const QString shownName = EchoBytes(name);
        QByteArray path = name;
        if (!name.startsWith('/')) {
            const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
            if (runtime.isEmpty()) {
                reasons_ << QStringLiteral("cannot find Wayland display %1: XDG_RUNTIME_DIR is not set").arg(shownName);
                return false;
            }
            path = runtime + '/' + name;
        }
        if (canConnectToWayland(path))
            return true;
        reasons_ << QStringLiteral("cannot connect to Wayland display %1").arg(shownName);
        return false;
    }

    QString Reasons() const { return reasons_.join(QStringLiteral("; ")); }

private:
    QByteArray xDisplay_;
    QStringList reasons_;
};

// Where Qt, asked for no platform, would try Wayland first.
bool waylandSessionShows()
{
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland";
}

// The program starts no other program, so the environment tells only Qt.
void namePlatformToQt(const char *platform)
{
    qputenv("QT_QPA_PLATFORM", platform);
}
#endif

// The scale factors Qt is let take. Qt takes any number: at -1 it crashes at the first paint; at 0, 1e-5, 100 or
// infinity it shows or paints no window. No screen needs more than 16 (the densest want 4), and below 1/16 text is
// less than a pixel high.
constexpr double MinScaleFactor = 1.0 / 16;
constexpr double MaxScaleFactor = 16;

// Read as Qt reads it; NaN fails both comparisons.
bool usableScaleFactor(const QString &text)
{
    bool isNumber = false;
    const double factor = text.toDouble(&isNumber);
    return isNumber && factor >= MinScaleFactor && factor <= MaxScaleFactor;
}

// Entries of "factor" or "screen name=factor", by ";"; an empty entry names no screen and Qt passes it over.
bool usableScreenScaleFactors(const QString &list)
{
    const QStringList entries = list.split(u';', Qt::SkipEmptyParts);
    return std::all_of(entries.begin(), entries.end(),
                       [](const QString &entry) { return usableScaleFactor(entry.section(u'=', -1)); });
}

// The queue has not run empty while a shown window still waits to be painted: the window system asks for the first
// paint of a window (exposes it) a moment after it is shown. A minimised window is not painted, and one the window
// system leaves unexposed (on another workspace, say) stops holding the idle hook back after this long.
constexpr int IdlePaintWaitMs = 1000;

bool awaitingFirstPaint()
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget *window) {
        return window->isVisible() && !window->isMinimized() && window->windowHandle() &&
               !window->windowHandle()->isExposed();
    });
}

} // namespace

TApplication *TApplication::Instance()
{
    static TApplication *instance = new TApplication;
    return instance;
}

TApplication::TApplication() : idleTimer_(new QTimer(this))
{
    // A zero-interval timer fires whenever the event queue has run empty.
    idleTimer_->setInterval(0);
    connect(idleTimer_, &QTimer::timeout, this, [this] {
        if (onIdle_ && awaitingFirstPaint() && !idleWait_.hasExpired(IdlePaintWaitMs))
            return;
        if (onIdle_) {
            IdleHandler handler = onIdle_; // the handler may replace itself
            RunHandler(handler);
        }
        if (!onIdle_)
            idleTimer_->stop();
    });
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);
}

bool TApplication::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    auto *button = qobject_cast<QAbstractButton *>(watched);
    // A dialog has its own rules for Return (default and auto-default buttons), message boxes among them.
    if (!button || (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & ~Qt::KeypadModifier) || !button->hasFocus() || !button->isEnabled() ||
        !button->isVisible() || qobject_cast<QDialog *>(button->window()))
        return QObject::eventFilter(watched, event);
    // Holding the key down presses the button once.
    if (!key->isAutoRepeat())
        RunHandler([button] { button->click(); });
    return true;
}

void TApplication::SetOnIdle(IdleHandler handler)
{
    onIdle_ = std::move(handler);
    if (onIdle_) {
        idleWait_.start();
        idleTimer_->start();
    } else {
        idleTimer_->stop();
    }
}

void TApplication::HandleException(const std::exception &error)
{
    // What a failed allocation says of itself means nothing to a user.
    const QString text = dynamic_cast<const std::bad_alloc *>(&error) ? QStringLiteral("Out of memory")
                                                                      : EchoBytes(error.what(), ReportLength);
    MessageBox(text, QApplication::applicationDisplayName(), QMessageBox::Critical);
}

void TApplication::HandleException(std::exception_ptr error)
{
    try {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &known) {
            HandleException(known);
        } catch (...) {
            MessageBox(QStringLiteral("An unknown error occurred"), QApplication::applicationDisplayName(),
                       QMessageBox::Critical);
        }
    } catch (...) {
        // Nothing may leave here into the event loop; when even the report fails, only the error stream is left.
        std::fputs("Settings: an error occurred and could not be reported\n", stderr);
    }
}

void TApplication::RunHandler(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (...) {
        Instance()->HandleException(std::current_exception());
    }
}

QString TApplication::ChooseDisplay(int argc, const char *const argv[])
{
#ifdef SETTINGS_X_DISPLAY_CHECK
    DisplaySearch search(argc, argv);
    QByteArray platform = optionValue(argc, argv, "platform");
    if (platform.isEmpty())
        platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty()) {
        // Only on X can the program put its popups beside their parts: X wherever it answers, even where Qt would
        // pick Wayland itself; Wayland where only that answers.
        if (search.XAnswers()) {
            namePlatformToQt("xcb");
            return {};
        }
        if (waylandSessionShows() && search.WaylandAnswers()) {
            namePlatformToQt("wayland");
            return {};
        }
        return search.Reasons();
    }
    // A list of fallbacks, each with its own settings after a colon, tried in order; Qt's plugins for Wayland are
    // one per kind of graphics buffer.
    for (const QByteArray &fallback : platform.split(';')) {
        const QByteArray name = fallback.split(':').constFirst();
        if (name == "xcb") {
            if (search.XAnswers())
                return {};
        } else if (name.startsWith("wayland")) {
            if (search.WaylandAnswers())
                return {};
        } else {
            return {};
        }
    }
    return search.Reasons();
#else
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    return {};
#endif
}

QStringList TApplication::DropUnusableScaleFactors()
{
    const QString range = QStringLiteral("from %1 to %2").arg(MinScaleFactor).arg(MaxScaleFactor);
    QStringList dropped;
    const auto check = [&](const char *name, bool (*usable)(const QString &), const QString &what) {
        const QString value = qEnvironmentVariable(name);
        // Set but empty stands for unset, in a shell as for Qt.
        if (value.isEmpty() || usable(value))
            return;
        qunsetenv(name);
        dropped << QStringLiteral("%1 \"%2\" is ignored: %3 must be a number %4")
                       .arg(QLatin1String(name), Echo(value), what, range);
    };
    check("QT_SCALE_FACTOR", usableScaleFactor, QStringLiteral("a scale factor"));
    check("QT_SCREEN_SCALE_FACTORS", usableScreenScaleFactors, QStringLiteral("each scale factor"));
    return dropped;
}

QMessageBox::StandardButton TApplication::MessageBox(const QString &text, const QString &caption,
                                                     QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                                     QMessageBox::StandardButton defaultButton)
{
    if (messageBoxHook())
        return messageBoxHook()(text, caption, icon, buttons);
    QMessageBox box(icon, caption, text, buttons);
    // First: a message box given a modality resets its window flags.
    box.setWindowModality(Qt::ApplicationModal);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // Raised and activated once shown: until then the box has no native window, and both requests would be
    // lost. exec() keeps a box that is already shown as it is.
    box.show();
    box.raise();
    box.activateWindow();
    return QMessageBox::StandardButton(box.exec());
}

void TApplication::SetMessageBoxHook(MessageBoxHook hook)
{
    messageBoxHook() = std::move(hook);
}
