#include "platform/RadioButton.h"

#include "platform/FormReader.h"

TRadioButton::TRadioButton(QObject *owner) : TButtonBase(owner, QSize(113, 17))
{
    applyTabStop();
    // A definition being read sets Checked before any handler is bound; the handler is not for that.
    connect(this, &QAbstractButton::toggled, this, [this](bool checked) {
        SetTabStop(checked);
        if (checked && !IsLoading(this))
            raiseClick();
    });
}

void TRadioButton::SetTabStop(bool value)
{
    tabStop_ = value;
    applyTabStop();
}

// A button that is no tab stop still takes the focus from a click or an arrow key.
void TRadioButton::applyTabStop()
{
    setFocusPolicy(tabStop_ ? Qt::StrongFocus : Qt::ClickFocus);
}

// Qt leaves the focused button its group's only tab stop; here each button's TabStop decides.
void TRadioButton::focusInEvent(QFocusEvent *event)
{
    TButtonBase::focusInEvent(event);
    if (QWidget *parent = parentWidget())
        for (TRadioButton *button : parent->findChildren<TRadioButton *>(Qt::FindDirectChildrenOnly))
            button->applyTabStop();
}

void TRadioButton::SetChecked(bool value)
{
    if (isChecked() != value)
        setChecked(value);
}
