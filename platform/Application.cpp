#include "Application.h"

#include <QApplication>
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
