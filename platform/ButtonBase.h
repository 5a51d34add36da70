#pragma once

#include "Events.h"
#include "Owner.h"

#include <QAbstractButton>

// What every button placed by a form definition has, over the Qt button it is: its place and size, caption,
// visibility and click handler as properties. The classes built on it declare the properties (the meta-object
// compiler reads only the class it is given) and decide when OnClick is raised.
template <class QtButton>
class TButtonBase : public QtButton
{
public:
    TButtonBase(QObject *owner, QSize defaultSize) : QtButton(nullptr)
    {
        if (owner)
            Owner::SetOwner(this, owner);
        this->resize(defaultSize);
    }

    int Left() const { return this->x(); }
    void SetLeft(int value) { this->move(value, this->y()); }
    int Top() const { return this->y(); }
    void SetTop(int value) { this->move(this->x(), value); }
    int Width() const { return this->width(); }
    void SetWidth(int value) { this->resize(value, this->height()); }
    int Height() const { return this->height(); }
    void SetHeight(int value) { this->resize(this->width(), value); }
    QString Caption() const { return this->text(); }
    void SetCaption(const QString &value)
    {
        if (this->text() == value)
            return;
        this->setText(value);
        this->setAccessibleName(QString(value).remove(u'&'));
    }
    bool Visible() const { return !this->isHidden(); }
    void SetVisible(bool value) { this->setVisible(value); }
    bool Enabled() const { return this->isEnabled(); }
    void SetEnabled(bool value) { this->setEnabled(value); }
    TNotifyEvent OnClick() const { return onClick_; }
    void SetOnClick(const TNotifyEvent &value) { onClick_ = value; }

protected:
    // Runs the handler from a copy: a handler often hands the button another one (Start becomes Stop), and the
    // running one must survive that.
    void raiseClick()
    {
        const TNotifyEvent handler = onClick_;
        handler(this);
    }

private:
    TNotifyEvent onClick_;
};
