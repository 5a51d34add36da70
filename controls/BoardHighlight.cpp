#include "BoardHighlight.h"

#include "Owner.h"

TBoardHighlight::TBoardHighlight(QObject *owner) : TControl(nullptr)
{
    if (owner)
        Owner::SetOwner(this, owner);
}

void TBoardHighlight::MouseEnter(TMessage &) {}

void TBoardHighlight::MouseLeave(TMessage &) {}

void TBoardHighlight::Click() {}

void TBoardHighlight::Dispatch(TMessage &message)
{
    if (message.Msg == CM_MOUSEENTER)
        MouseEnter(message);
    else if (message.Msg == CM_MOUSELEAVE)
        MouseLeave(message);
    else
        TControl::Dispatch(message);
}
