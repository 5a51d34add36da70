/*
 * Forwards Qt's clicked signal to raiseClick, which runs OnClick, then emits Clicked.
 */
#include "platform/Button.h"

TButton::TButton(QObject *owner) : TButtonBase(owner, QSize(75, 25))
{
    connect(this, &QAbstractButton::clicked, this, [this] { raiseClick(); });
}
