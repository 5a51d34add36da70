#pragma once

#include <QtGlobal>

class QEvent;
class QObject;

// A window message as the components exchange them: number, two parameters and a result.
struct TMessage
{
    quint32 Msg = 0;
    quintptr WParam = 0;
    qintptr LParam = 0;
    qintptr Result = 0;
};

inline constexpr quint32 WM_ACTIVATE = 0x0006;
inline constexpr quint32 WM_TIMER = 0x0113;
inline constexpr quint32 WM_USER = 0x0400;
inline constexpr quint32 WM_STARTTOUR = WM_USER + 162; // 1186: starts the guided tour on a board image
inline constexpr quint32 CM_MOUSEENTER = 0xB013;
inline constexpr quint32 CM_MOUSELEAVE = 0xB014;

// WM_ACTIVATE's WParam.
inline constexpr quintptr WA_INACTIVE = 0;
inline constexpr quintptr WA_ACTIVE = 1;

// Implemented by every component that takes messages: one dispatch per control.
class TMessageHandler
{
public:
    virtual ~TMessageHandler() = default;
    virtual void Dispatch(TMessage &message) = 0;
};

// Delivers the message synchronously and answers its result; a target that takes no messages answers 0.
qintptr SendMessage(QObject *target, quint32 msg, quintptr wParam = 0, qintptr lParam = 0);

// Qt's enter, leave and activation events in the form the components expect (CM_MOUSEENTER,
// CM_MOUSELEAVE with WParam 0, WM_ACTIVATE). Answers false for every other event.
bool MessageFromEvent(const QEvent *event, TMessage &message);
