#pragma once

#include "Control.h"

// A glowing circle over one part of the board. This is its outline so far: the board image drives
// the guided tour through the three operations below.
class TBoardHighlight : public TControl
{
    Q_OBJECT
public:
    explicit TBoardHighlight(QObject *owner = nullptr);

    // Mouse entry and leave as the circle handles them; WParam 0 means the circle's own.
    virtual void MouseEnter(TMessage &message);
    virtual void MouseLeave(TMessage &message);
    // What a mouse click on the circle does.
    virtual void Click();

    void Dispatch(TMessage &message) override;
};
