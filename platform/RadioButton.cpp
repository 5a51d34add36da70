#include "RadioButton.h"

#include "FormReader.h"
#include "Owner.h"

TRadioButton::TRadioButton(QObject *owner) : QRadioButton(nullptr)
{
    if (owner)
        Owner::SetOwner(this, owner);
    resize(113, 17);
    // A definition being read sets Checked before any handler is bound; the handler is not for that.
    connect(this, &QAbstractButton::toggled, this, [this](bool checked) {
        if (checked && !IsLoading(this))
            onClick_(this);
    });
}

void TRadioButton::SetCaption(const QString &value)
{
    setText(value);
    setAccessibleName(QString(value).remove(u'&'));
}

void TRadioButton::SetChecked(bool value)
{
    if (isChecked() != value)
        setChecked(value);
}
