#pragma once

#include "platform/ProcessState.h"

#include <QElapsedTimer>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

class QTimer;

// What the components need of the application object: an idle hook, the standard exception report and
// message boxes, the last two behind a seam that tests answer. It also gives every window the desktop's
// keyboard convention that Qt keeps to dialogs: Return or Enter presses the focused button.
//
// An error that escapes a handler run by Qt's event loop ends the program, so such handlers run through
// RunHandler, which hands whatever it raises to the exception report.
class TApplication : public QObject
{
    Q_OBJECT
public:
    using IdleHandler = std::function<void()>;
    using MessageBoxHook = std::function<QMessageBox::StandardButton(
        const QString &text, const QString &caption, QMessageBox::Icon icon, QMessageBox::StandardButtons buttons)>;

    // Made by the first call, which must come once the QApplication exists: from then on it watches the keys.
    static TApplication *Instance();

    // Runs the handler each time the event loop has nothing else to do, until it is replaced or cleared.
    void SetOnIdle(IdleHandler handler);
    bool HasOnIdle() const { return bool(onIdle_); }

    // How many characters of an error's text its report shows, in the form reader's style: far more than the
    // program's own errors or a host's need, few enough that the box opens at once and fits on the screen
    // whatever the text, which may come from a driver or anywhere else.
    static constexpr qsizetype ReportLength = 500;

    // Tells the user about an error that a handler raised; the event loop goes on.
    void HandleException(const std::exception &error);
    // The same for an error of any type, including those that are no std::exception.
    void HandleException(std::exception_ptr error);

    // Runs the handler; whatever it raises goes to the exception report instead of on into Qt.
    static void RunHandler(const std::function<void()> &handler);

    // Why no window system that Qt may use can be reached, or empty when one can or when the platform named is
    // one we leave to Qt. Where the user names no platform (-platform, QT_QPA_PLATFORM), it names X to Qt wherever
    // X answers, and Wayland where only that does. Asked before the QApplication exists, since Qt aborts without
    // a display, blaming the installation.
    static QString ChooseDisplay(int argc, const char *const argv[]);

    // Removes from the environment a scale factor Qt would take but cannot use, before the QApplication reads it, so
    // that the program runs as if it were unset; answers a line for each one removed, saying what is wrong with it.
    static QStringList DropUnusableScaleFactors();

    // Modal, kept on top and brought to the front.
    QMessageBox::StandardButton MessageBox(const QString &text, const QString &caption, QMessageBox::Icon icon,
                                           QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                           QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

    // Tests replace the modal box with an answer of their own; an empty hook restores the real one.
    static void SetMessageBoxHook(MessageBoxHook hook);

    // What the program keeps beyond any one window for as long as it runs.
    TProcessState &State() { return state_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TApplication();

    IdleHandler onIdle_;
    QTimer *idleTimer_;
    // Since the idle hook was set: how long it has waited for shown windows to be painted.
    QElapsedTimer idleWait_;
    TProcessState state_;
};
