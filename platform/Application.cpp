#include "Application.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QTimer>

namespace {
TApplication::MessageBoxHook &messageBoxHook()
{
    static TApplication::MessageBoxHook hook;
    return hook;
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
        if (onIdle_) {
            IdleHandler handler = onIdle_; // the handler may replace itself
            try {
                handler();
            } catch (const std::exception &error) {
                HandleException(error);
            }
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
        button->click();
    return true;
}

void TApplication::SetOnIdle(IdleHandler handler)
{
    onIdle_ = std::move(handler);
    if (onIdle_)
        idleTimer_->start();
    else
        idleTimer_->stop();
}

void TApplication::HandleException(const std::exception &error)
{
    MessageBox(QString::fromLocal8Bit(error.what()), QApplication::applicationDisplayName(), QMessageBox::Critical);
}

QMessageBox::StandardButton TApplication::MessageBox(const QString &text, const QString &caption,
                                                     QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                                     QMessageBox::StandardButton defaultButton)
{
    if (messageBoxHook())
        return messageBoxHook()(text, caption, icon, buttons);
    QMessageBox box(icon, caption, text, buttons);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.activateWindow();
    return QMessageBox::StandardButton(box.exec());
}

void TApplication::SetMessageBoxHook(MessageBoxHook hook)
{
    messageBoxHook() = std::move(hook);
}
