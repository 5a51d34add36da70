/*
 * Draws a caption with mnemonic markers and, under AutoSize, fits the control to it. Changes to
 * caption, font, wrapping or AutoSize go through adjustSize, which measures the text from
 * DisplayText, while painting uses the raw caption. The font object feeds the widget's own font
 * and palette, and both measuring and painting read only those.
 */
#include "platform/Label.h"

#include "platform/Font.h"
#include "platform/Owner.h"

#include <QEvent>
#include <QPainter>

TLabel::TLabel(QObject *owner) : TControl(nullptr), font_(new TFont(this))
{
    if (owner)
        Owner::SetOwner(this, owner);
    SetBounds(x(), y(), 65, 17);
    connect(font_, &TFont::Changed, this, [this] {
        // Changing the label's own font ends its use of the parent's.
        parentFont_ = false;
        setFont(font_->ToQFont());
        setPalette([this] {
            QPalette palette = this->palette();
            palette.setColor(QPalette::WindowText, ToQColor(font_->Color()));
            return palette;
        }());
        adjustSize();
        update();
    });
}

void TLabel::SetCaption(const QString &value)
{
    if (caption_ == value)
        return;
    caption_ = value;
    // The accessible name leaves out the markers, so "&Save" is announced as "Save".
    setAccessibleName(DisplayText());
    adjustSize();
    update();
}

void TLabel::SetAlignment(Vcl::TAlignment value)
{
    if (alignment_ == value)
        return;
    alignment_ = value;
    update();
}

void TLabel::SetAutoSize(bool value)
{
    if (autoSize_ == value)
        return;
    autoSize_ = value;
    adjustSize();
}

void TLabel::SetParentFont(bool value)
{
    if (parentFont_ == value)
        return;
    parentFont_ = value;
    // Takes the parent's font as it is now; without a parent only the flag changes.
    if (parentFont_ && parentWidget())
        setFont(parentWidget()->font());
    adjustSize();
}

void TLabel::SetTransparent(bool value)
{
    if (transparent_ == value)
        return;
    transparent_ = value;
    update();
}

void TLabel::SetWordWrap(bool value)
{
    if (wordWrap_ == value)
        return;
    wordWrap_ = value;
    adjustSize();
    update();
}

QString TLabel::DisplayText() const
{
    QString text;
    for (qsizetype i = 0; i < caption_.size(); ++i) {
        // Skips the marker and takes the next character literally: "&Save && Exit" gives "Save &
        // Exit". A lone ampersand at the end is dropped.
        if (caption_.at(i) == u'&' && i + 1 < caption_.size())
            ++i;
        else if (caption_.at(i) == u'&')
            continue;
        text += caption_.at(i);
    }
    return text;
}

// An aligned label keeps the size its alignment gives it along that side; the text sets the rest.
void TLabel::adjustSize()
{
    // A wrapped label keeps the bounds it was given.
    if (!autoSize_ || wordWrap_)
        return;
    const QFontMetrics metrics(font());
    // Measured without markers because painting does not draw them either; counting them would
    // make the label too wide.
    const int textWidth = metrics.horizontalAdvance(DisplayText());
    const int textHeight = metrics.height();
    const bool fullWidth = Align() == Vcl::alTop || Align() == Vcl::alBottom || Align() == Vcl::alClient;
    SetBounds(x(), y(), fullWidth ? width() : textWidth, textHeight);
}

void TLabel::changeEvent(QEvent *event)
{
    // Catches fonts set on the widget by any route, not just through the font object.
    if (event->type() == QEvent::FontChange)
        adjustSize();
    TControl::changeEvent(event);
}

void TLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!transparent_)
        painter.fillRect(rect(), palette().color(QPalette::Window));
    int flags = Qt::TextShowMnemonic | Qt::AlignTop;
    flags |= alignment_ == Vcl::taCenter         ? Qt::AlignHCenter
             : alignment_ == Vcl::taRightJustify ? Qt::AlignRight
                                                 : Qt::AlignLeft;
    if (wordWrap_)
        flags |= Qt::TextWordWrap;
    painter.setPen(palette().color(QPalette::WindowText));
    // The raw caption goes in because TextShowMnemonic itself turns the markers into underlines.
    painter.drawText(rect(), flags, caption_);
}
