#pragma once

#include "platform/ButtonBase.h"

#include <QRadioButton>

// A radio button placed by a form definition. Checking it, by a click or by code, unchecks its siblings
// and raises OnClick; checking the one already checked raises nothing. As on the classic desktops, a radio
// button is a tab stop while it is checked (Tab reaches a group at its checked button, arrow keys move
// within it); TabStop set afterwards overrides that until the next change.
class TRadioButton : public TButtonBase<QRadioButton>
{
    Q_OBJECT
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_CLASSINFO("Translated", "Caption")
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
    Q_PROPERTY(int TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TNotifyEvent OnClick READ OnClick WRITE SetOnClick)
public:
    explicit TRadioButton(QObject *owner = nullptr);

    bool Checked() const { return isChecked(); }
    void SetChecked(bool value);
    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int value) { tabOrder_ = value; }
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool value);

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    void applyTabStop();

    int tabOrder_ = -1;
    bool tabStop_ = false;
};
