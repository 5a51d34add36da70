#include "RadioButton.h"

#include "FormReader.h"

TRadioButton::TRadioButton(QObject *owner) : TButtonBase(owner, QSize(113, 17))
{
    // A definition being read sets Checked before any handler is bound; the handler is not for that.
    connect(this, &QAbstractButton::toggled, this, [this](bool checked) {
        if (checked && !IsLoading(this))
            raiseClick();
    });
}

void TRadioButton::SetChecked(bool value)
{
    if (isChecked() != value)
        setChecked(value);
}
