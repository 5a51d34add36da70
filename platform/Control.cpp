/*
 * Keeps a widget where its alignment puts it: SetBounds and SetAlign end in applyAlign, and an
 * event filter on the parent runs it again when the parent is resized. Messages made from Qt
 * events go to Dispatch before Qt handles the event.
 */
#include "platform/Control.h"

#include <QEvent>

TControl::TControl(QWidget *parent) : QWidget(parent) {}

void TControl::SetBounds(int left, int top, int width, int height)
{
    setGeometry(left, top, qMax(0, width), qMax(0, height));
    applyAlign();
}

void TControl::SetAlign(Vcl::TAlign value)
{
    if (align_ == value)
        return;
    align_ = value;
    if (parentWidget())
        parentWidget()->installEventFilter(this);
    applyAlign();
}

// Calls setGeometry, not SetBounds, which would call back here without end. In a parent of 300 by
// 200, an alBottom control 20 high gets 0, 180, 300, 20.
void TControl::applyAlign()
{
    const QWidget *parent = parentWidget();
    if (align_ == Vcl::alNone || !parent)
        return;
    const int w = parent->width(), h = parent->height();
    switch (align_) {
    case Vcl::alTop:
        setGeometry(0, 0, w, height());
        break;
    case Vcl::alBottom:
        setGeometry(0, h - height(), w, height());
        break;
    case Vcl::alLeft:
        setGeometry(0, 0, width(), h);
        break;
    case Vcl::alRight:
        setGeometry(w - width(), 0, width(), h);
        break;
    case Vcl::alClient:
        setGeometry(0, 0, w, h);
        break;
    case Vcl::alNone:
        break;
    }
}

bool TControl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        applyAlign();
    return QWidget::eventFilter(watched, event);
}

void TControl::Dispatch(TMessage &) {}

bool TControl::event(QEvent *event)
{
    TMessage message;
    if (MessageFromEvent(event, message))
        Dispatch(message);
    // A control aligned before it had this parent does not watch it yet.
    if (event->type() == QEvent::ParentChange && align_ != Vcl::alNone && parentWidget()) {
        parentWidget()->installEventFilter(this);
        applyAlign();
    }
    return QWidget::event(event);
}
