/*
 * Delivers component messages by a direct call and turns four kinds of Qt event into such
 * messages.
 */
#include "platform/Messages.h"

#include <QEvent>
#include <QObject>

qintptr SendMessage(QObject *target, quint32 msg, quintptr wParam, qintptr lParam)
{
    // Finds the handler beside the QObject base at run time; a null target also yields null and so
    // answers 0.
    auto *handler = dynamic_cast<TMessageHandler *>(target);
    if (!handler)
        return 0;
    TMessage message{msg, wParam, lParam, 0};
    handler->Dispatch(message);
    return message.Result;
}

bool MessageFromEvent(const QEvent *event, TMessage &message)
{
    switch (event->type()) {
    case QEvent::Enter:
        message = {CM_MOUSEENTER, 0, 0, 0};
        return true;
    case QEvent::Leave:
        message = {CM_MOUSELEAVE, 0, 0, 0};
        return true;
    case QEvent::WindowActivate:
        message = {WM_ACTIVATE, WA_ACTIVE, 0, 0};
        return true;
    case QEvent::WindowDeactivate:
        message = {WM_ACTIVATE, WA_INACTIVE, 0, 0};
        return true;
    // The caller's message is left untouched for other events.
    default:
        return false;
    }
}
