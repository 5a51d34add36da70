/*
 * Holds font settings and emits Changed when a setter alters one, so that a listener such as the
 * form can fetch a new QFont. Size is not stored but converted to and from the height.
 */
#include "platform/Font.h"

#include <cmath>

TFont::TFont(QObject *parent) : QObject(parent) {}

void TFont::SetCharset(int value)
{
    if (charset_ == value)
        return;
    charset_ = value;
    emit Changed();
}

void TFont::SetColor(TColor value)
{
    if (color_ == value)
        return;
    color_ = value;
    emit Changed();
}

void TFont::SetHeight(int value)
{
    if (height_ == value)
        return;
    height_ = value;
    emit Changed();
}

void TFont::SetName(const QString &value)
{
    if (name_ == value)
        return;
    name_ = value;
    emit Changed();
}

void TFont::SetStyle(Vcl::TFontStyles value)
{
    if (style_ == value)
        return;
    style_ = value;
    emit Changed();
}

// Sizes are recorded at 96 pixels per inch.
int TFont::Size() const
{
    // Height -11 gives 8.25, rounded to 8 points.
    return int(std::lround(-height_ * 72.0 / 96.0));
}

void TFont::SetSize(int points)
{
    // 8 points give 10.67, rounded to 11 and stored as -11.
    SetHeight(-int(std::lround(points * 96.0 / 72.0)));
}

// Emits Changed once for the whole copy; null or the font itself is ignored.
void TFont::Assign(const TFont *source)
{
    if (!source || source == this)
        return;
    charset_ = source->charset_;
    color_ = source->color_;
    height_ = source->height_;
    name_ = source->name_;
    style_ = source->style_;
    emit Changed();
}

QFont TFont::ToQFont() const
{
    QFont font(name_);
    // Fonts of the original desktop are rarely installed; let the font matcher take a sans-serif face.
    font.setStyleHint(QFont::SansSerif);
    // A pixel size must be above zero, so height 0 becomes 1.
    font.setPixelSize(std::max(1, std::abs(height_)));
    font.setBold(style_.testFlag(Vcl::fsBold));
    font.setItalic(style_.testFlag(Vcl::fsItalic));
    font.setUnderline(style_.testFlag(Vcl::fsUnderline));
    font.setStrikeOut(style_.testFlag(Vcl::fsStrikeOut));
    return font;
}
