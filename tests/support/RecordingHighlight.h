#pragma once

#include "controls/BoardHighlight.h"
#include "platform/Messages.h"

#include <QStringList>

// A circle that records the messages and clicks it is sent instead of acting on them.
class RecordingHighlight : public TBoardHighlight
{
public:
    QStringList calls;
    void MouseEnter(TMessage &m) override { calls << QStringLiteral("enter %1 %2").arg(m.Msg).arg(m.WParam); }
    void Click() override { calls << QStringLiteral("click"); }
    void MouseLeave(TMessage &m) override { calls << QStringLiteral("leave %1 %2").arg(m.Msg).arg(m.WParam); }
};
