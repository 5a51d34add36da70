#include "Control.h"

#include <QEvent>

TControl::TControl(QWidget *parent) : QWidget(parent) {}

void TControl::SetBounds(int left, int top, int width, int height)
{
    setGeometry(left, top, qMax(0, width), qMax(0, height));
}

void TControl::Dispatch(TMessage &) {}

bool TControl::event(QEvent *event)
{
    TMessage message;
    if (MessageFromEvent(event, message)) {
        Dispatch(message);
    }
    return QWidget::event(event);
}
