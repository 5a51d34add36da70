#pragma once

#include "platform/Events.h"
#include "platform/Owner.h"
#include "platform/Types.h"

#include <QPushButton>
#include <QRadioButton>

// The Qt button kinds with the signals our buttons add. The meta-object compiler reads no templates, so the
// signals are declared once for each kind here rather than in TButtonBase.
class TPushButtonSignals : public QPushButton
{
    Q_OBJECT
public:
    using QPushButton::QPushButton;

signals:
    // Right after OnClick has run, also when its error went to the exception report. Qt's own clicked comes
    // before the handler, and only from a press.
    void Clicked();
};

class TRadioButtonSignals : public QRadioButton
{
    Q_OBJECT
public:
    using QRadioButton::QRadioButton;

signals:
    // Right after OnClick has run, as for a push button.
    void Clicked();
};

template <class QtButton> struct ButtonWithSignals;
template <> struct ButtonWithSignals<QPushButton>
{
    using Type = TPushButtonSignals;
};
template <> struct ButtonWithSignals<QRadioButton>
{
    using Type = TRadioButtonSignals;
};

// What every button placed by a form definition has, over the Qt button it is: its place and size, caption,
// visibility and click handler as properties. The classes built on it declare the properties (the meta-object
// compiler reads only the class it is given) and decide when OnClick is raised.
template <class QtButton> class TButtonBase : public ButtonWithSignals<QtButton>::Type
{
public:
    TButtonBase(QObject *owner, QSize defaultSize) : ButtonWithSignals<QtButton>::Type(nullptr)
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
        this->setAccessibleName(StripAmpersands(value));
    }
    bool Visible() const { return !this->isHidden(); }
    void SetVisible(bool value) { this->setVisible(value); }
    bool Enabled() const { return this->isEnabled(); }
    void SetEnabled(bool value) { this->setEnabled(value); }
    TNotifyEvent OnClick() const { return onClick_; }
    void SetOnClick(const TNotifyEvent &value) { onClick_ = value; }

protected:
    // A handler often hands the button another one (Start becomes Stop): RaiseNotifyEvent runs it from a copy.
    void raiseClick()
    {
        if (RaiseNotifyEvent(onClick_, this))
            emit this->Clicked();
    }

private:
    TNotifyEvent onClick_;
};
