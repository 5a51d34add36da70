// Builds the main window from arbitrary definition text and works it as a user would: shown and painted, every
// circle hovered, left over its popup and clicked, every jumper clicked, every radio button and button pressed,
// the help window's Start, every menu entry, each board walked from the keyboard, every popup's Previous, Next,
// Done and Esc, and finally the window deleted. Nothing may crash, hang, leak or leave a window of it behind.
//
// Deterministic by construction: the pointer and the screen are the components' seams, events go straight to the
// widgets, and the event loop runs without timers. The timers the program's flow waits for (the idle hook that
// builds the supporter's windows, the supporter's tick that shows the help window) are fired here, each once,
// when the user would wait for them.

#include "app/MainForm.h"
#include "controls/BoardHighlight.h"
#include "controls/BoardImage.h"
#include "controls/HelpForm.h"
#include "controls/PopupForm.h"
#include "controls/RadioPanel.h"
#include "controls/SetupCtrls.h"
#include "controls/SetupSupporter.h"
#include "controls/ThreeJumper.h"
#include "platform/Application.h"
#include "platform/Button.h"
#include "platform/FormReader.h"
#include "platform/MenuItem.h"
#include "platform/Owner.h"
#include "platform/RadioButton.h"
#include "platform/Screen.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmapCache>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

#include <sys/personality.h>
#include <unistd.h>

namespace {

// What a definition may ask for here, so that an input measures behaviour, not memory or the font rasteriser:
// controls and windows no larger than a large screen, all of them together a few screens' worth (each circle
// keeps three bitmaps of its size), and text no taller than a screen's tenth. An input beyond these is refused
// before or right after the window is shown, and before anything is painted.
constexpr int MaxSide = 1024;
constexpr qint64 MaxTotalArea = qint64(4) * MaxSide * MaxSide;
constexpr int MaxFontPixels = 100;

const QPoint Away(-1000, -1000);

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// The event loop's work without its timers: posted events, window-system events, deferred deletes.
void settle()
{
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::X11ExcludeTimers);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Delivers the tick the timer is waiting for, as the event loop would.
void fire(QTimer *timer)
{
    QTimerEvent tick(timer->timerId());
    QCoreApplication::sendEvent(timer, &tick);
}

// The application's idle hook runs until it unhooks itself, as it would once the queue ran empty.
void runIdle()
{
    TApplication *application = TApplication::Instance();
    QTimer *idle = application->findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
    for (int turn = 0; idle && application->HasOnIdle() && turn < 4; ++turn) {
        fire(idle);
        settle();
    }
}

bool fontFits(const QFont &font)
{
    return font.pixelSize() <= MaxFontPixels && font.pointSizeF() <= MaxFontPixels;
}

bool withinBounds(const TMainForm *form)
{
    if (form->width() > MaxSide || form->height() > MaxSide || !fontFits(form->font()))
        return false;
    qint64 area = qint64(form->width()) * form->height();
    for (const QWidget *widget : form->findChildren<QWidget *>()) {
        if (widget->width() > MaxSide || widget->height() > MaxSide || !fontFits(widget->font()))
            return false;
        area += qint64(widget->width()) * widget->height();
        // A popup grows by its panel's memo below the panel.
        if (const auto *panel = qobject_cast<const TRadioPanel *>(widget)) {
            if (panel->MemoHeight() > MaxSide)
                return false;
            area += qint64(panel->width()) * panel->MemoHeight();
        }
    }
    return area <= MaxTotalArea;
}

// What the window holds of a class, in its tree or owned elsewhere (the supporter and menu entries have no Qt
// parent), in a fixed order; guarded, since working one may delete another.
template <class T> QList<QPointer<T>> collect(const QObject *root)
{
    QList<QPointer<T>> found;
    const auto add = [&](QObject *object) {
        if (auto *typed = qobject_cast<T *>(object); typed && !found.contains(typed))
            found.append(typed);
    };
    for (QObject *object : root->findChildren<QObject *>())
        add(object);
    for (QObject *object : Owner::Components(root))
        add(object);
    return found;
}

QPoint centreOf(const QWidget *widget)
{
    return widget->rect().center();
}

void moveTo(const QWidget *widget, QPoint local)
{
    Screen::SetCursorPosOverride(widget->mapToGlobal(local));
}

void enter(QWidget *widget)
{
    moveTo(widget, centreOf(widget));
    const QPoint local = centreOf(widget);
    QEnterEvent event(local, local, widget->mapToGlobal(local));
    QCoreApplication::sendEvent(widget, &event);
}

// The pointer has gone to where (or far off the screen) when the widget hears it leave.
void leave(QWidget *widget, std::optional<QPoint> where = std::nullopt)
{
    Screen::SetCursorPosOverride(where.value_or(Away));
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}

void click(QWidget *widget)
{
    const QPoint local = centreOf(widget);
    moveTo(widget, local);
    const QPoint global = widget->mapToGlobal(local);
    QPointer<QWidget> target(widget);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    // The press may have closed what the widget lives on.
    if (target) {
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &release);
    }
    settle();
}

void pressKey(QWidget *widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    settle();
}

// Every window of the program that is on the screen, painted once through its backing store and once grabbed.
void paintAll(const TMainForm *form)
{
    QList<QWidget *> windows{const_cast<TMainForm *>(form)};
    for (QWidget *widget : form->findChildren<QWidget *>())
        if (widget->isWindow())
            windows.append(widget);
    for (QWidget *window : windows) {
        if (!window->isVisible())
            continue;
        window->repaint();
        (void)window->grab();
    }
    settle();
}

// A circle as the pointer meets it: in and over onto the popup that opens, off that, in again and a click that
// keeps the popup open, and off far away.
void workCircle(TBoardHighlight *circle)
{
    const QPointer<TBoardHighlight> alive(circle);
    enter(circle);
    settle();
    if (!alive)
        return;
    const QPointer<TPopupForm> popup = circle->Popup();
    if (popup && popup->isVisible()) {
        leave(circle, popup->geometry().center());
        settle();
        if (popup)
            leave(popup);
        settle();
    } else {
        leave(circle);
        settle();
    }
    if (!alive || !circle->isVisible())
        return;
    enter(circle);
    settle();
    if (!alive || !circle->isVisible())
        return;
    click(circle);
    if (alive)
        leave(circle);
    settle();
}

// The keyboard's walk over a board: every stop and round again, back one, a click that keeps the popup, and Esc.
void walkBoard(const QPointer<TBoardImage> &board, qsizetype circles)
{
    for (qsizetype stop = 0; stop <= circles && board; ++stop)
        pressKey(board, Qt::Key_Right);
    for (const int key : {Qt::Key_Left, Qt::Key_Return, Qt::Key_Space, Qt::Key_Escape})
        if (board)
            pressKey(board, key);
}

void workPopups(const TMainForm *form)
{
    for (const char *button : {"PreviousButton", "NextButton", "DoneButton"})
        for (const QPointer<TPopupForm> &popup : collect<TPopupForm>(form))
            if (popup && popup->isVisible())
                if (auto *pushButton = popup->findChild<QPushButton *>(QLatin1String(button)))
                    click(pushButton);
    for (const QPointer<TPopupForm> &popup : collect<TPopupForm>(form))
        if (popup && popup->isVisible())
            pressKey(popup, Qt::Key_Escape);
}

void clickVisible(const QList<QPointer<QWidget>> &widgets)
{
    for (const QPointer<QWidget> &widget : widgets)
        if (widget && widget->isVisible() && widget->isEnabled())
            click(widget);
}

template <class T> QList<QPointer<QWidget>> widgetsOf(const QObject *root)
{
    QList<QPointer<QWidget>> widgets;
    for (const QPointer<T> &widget : collect<T>(root))
        widgets.append(widget.data());
    return widgets;
}

// Every entry without sub-entries, chosen once, in the menus' order.
void chooseMenuEntries(TMainForm *form)
{
    QList<QPointer<TMenuItem>> entries;
    const auto gather = [&](auto &self, TMenuItem *item) -> void {
        for (int i = 0; i < item->Count(); ++i) {
            TMenuItem *child = item->Item(i);
            if (child->Count() == 0)
                entries.append(child);
            else
                self(self, child);
        }
    };
    if (TMainMenu *menu = form->Menu())
        gather(gather, menu->Items());
    for (const QPointer<TMenuItem> &entry : entries) {
        if (!entry || !entry->Enabled() || !entry->Visible())
            continue;
        entry->Click();
        settle();
    }
}

void drive(TMainForm *form)
{
    const QPointer<TMainForm> alive(form);
    paintAll(form);

    // The supporter's windows come at the first idle moment, the help window at its next tick, and its Start
    // begins the tour.
    runIdle();
    for (const QPointer<TSetupSupporter> &supporter : collect<TSetupSupporter>(form)) {
        if (supporter && supporter->ShowHelpPending()) {
            TMessage tick{WM_TIMER, 0, 0, 0};
            supporter->WndProc(tick);
            settle();
        }
    }
    paintAll(form);
    for (const QPointer<THelpForm> &help : collect<THelpForm>(form))
        if (help && help->isVisible() && help->StartButton)
            click(help->StartButton);

    for (const QPointer<TBoardHighlight> &circle : collect<TBoardHighlight>(form))
        if (circle && circle->isVisible())
            workCircle(circle);
    paintAll(form);

    // With every popup kept open, what they show can be worked.
    clickVisible(widgetsOf<TThreeJumper>(form));
    clickVisible(widgetsOf<TRadioButton>(form));
    clickVisible(widgetsOf<TButton>(form));
    paintAll(form);

    workPopups(form);
    chooseMenuEntries(form);
    paintAll(form);
    const qsizetype circles = collect<TBoardHighlight>(form).size();
    for (const QPointer<TBoardImage> &board : collect<TBoardImage>(form))
        walkBoard(board, circles);
    paintAll(form);
    workPopups(form);
    // Done and Esc close whatever popup is open; no handler a definition can name opens one again.
    for (const QPointer<TPopupForm> &popup : collect<TPopupForm>(form))
        check(!popup->isVisible());
    check(alive);
}

// The offscreen platform says for every raise and size hint that it cannot; thousands of times a minute that
// would bury what matters in the log.
QtMessageHandler qtMessageHandler = nullptr;

void dropPlatformNotices(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support")))
        return;
    qtMessageHandler(type, context, message);
}

// Hash tables place their entries by a seed that Qt draws when it loads and by the addresses of the objects they
// hold. Left to chance, both make one input take other paths through them in each process, which the fuzzer would
// read as coverage that comes and goes. The process starts over once with the seed fixed and the addresses no
// longer randomised; where that is refused, it goes on as it is.
void startRepeatable(char **argv)
{
    static const char restarted[] = "SETTINGS_FUZZ_RESTARTED";
    if (getenv(restarted))
        return;
    setenv(restarted, "1", 1);
    setenv("QT_HASH_SEED", "0", 1);
    const int persona = personality(0xffffffff);
    if (persona != -1)
        personality(persona | ADDR_NO_RANDOMIZE);
    execv("/proc/self/exe", argv);
}

} // namespace

// fontconfig loses a block of its own while it parses its configuration, once, when Qt first lists the fonts.
// It never calls back into our code, so nothing of ours can hide behind this.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int *, char ***arguments)
{
    startRepeatable(*arguments);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "fuzz_window";
    static char *argv[] = {name, nullptr};
    // Never destroyed: at exit, Qt's own statics may go before it, and the pointing device that the mouse events
    // here were given would be torn down after its registry.
    new QApplication(argc, argv);
    qtMessageHandler = qInstallMessageHandler(dropPlatformNotices);
    // The window is closed and deleted here, not by the last window closing.
    QApplication::setQuitOnLastWindowClosed(false);
    TApplication::Instance();
    // An error a handler raises is reported in a box; a modal box would wait for a user who never comes.
    TApplication::SetMessageBoxHook(
        [](const QString &, const QString &, QMessageBox::Icon, QMessageBox::StandardButtons buttons) {
            return buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::Ok;
        });
    RegisterSetupControls();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Screen::SetCursorPosOverride(Away);
    auto form = std::make_unique<TMainForm>();
    int verdict = 0;
    try {
        // Pictures come from the program's own resources, so a definition can name the photograph.
        ReadForm(form.get(), QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), QStringLiteral("fuzz"),
                 QStringLiteral(":"));
        if (!withinBounds(form.get())) {
            verdict = -1;
        } else {
            form->DoCreate();
            form->Show();
            settle();
            // Showing stretches aligned controls over the window, which the screen bounds.
            if (withinBounds(form.get()))
                drive(form.get());
            else
                verdict = -1;
        }
    } catch (const EFormError &) {
    }
    form.reset();
    settle();
    // The style caches what it draws under keys that include each widget's palette, new in every window: no later
    // window finds those pixmaps again, and only a timer that never runs here would let them go.
    QPixmapCache::clear();
    // An idle hook of the deleted window unhooks itself at its next turn.
    runIdle();
    check(!TApplication::Instance()->HasOnIdle());
    // Everything the window made went with it: popups, help and support windows, menus.
    check(QApplication::topLevelWidgets().isEmpty());
    return verdict;
}
