#include "Button.h"

#include "Owner.h"

TButton::TButton(QObject *owner) : QPushButton(nullptr)
{
    if (owner)
        Owner::SetOwner(this, owner);
    resize(75, 25);
    // A handler often hands the button another one (Start becomes Stop): the running one must survive that.
    connect(this, &QAbstractButton::clicked, this, [this] {
        const TNotifyEvent handler = onClick_;
        handler(this);
    });
}

void TButton::SetCaption(const QString &value)
{
    if (text() == value)
        return;
    setText(value);
    setAccessibleName(QString(value).remove(u'&'));
}
