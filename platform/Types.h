#pragma once

#include <QColor>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// Enumerations and small value types shared by the components; their value names are the ones a form
// definition uses.
namespace Vcl {
Q_NAMESPACE

enum TAlign
{
    alNone,
    alTop,
    alBottom,
    alLeft,
    alRight,
    alClient
};
Q_ENUM_NS(TAlign)

enum TAnchorKind
{
    akLeft = 0x1,
    akTop = 0x2,
    akRight = 0x4,
    akBottom = 0x8
};
Q_DECLARE_FLAGS(TAnchors, TAnchorKind)
Q_FLAG_NS(TAnchors)

enum TWindowState
{
    wsNormal,
    wsMinimized,
    wsMaximized
};
Q_ENUM_NS(TWindowState)

enum TAlignment
{
    taLeftJustify,
    taRightJustify,
    taCenter
};
Q_ENUM_NS(TAlignment)

enum TBevelCut
{
    bvNone,
    bvLowered,
    bvRaised,
    bvSpace
};
Q_ENUM_NS(TBevelCut)

enum TBorderStyle
{
    bsNone,
    bsSingle
};
Q_ENUM_NS(TBorderStyle)

enum TFontStyle
{
    fsBold = 0x1,
    fsItalic = 0x2,
    fsUnderline = 0x4,
    fsStrikeOut = 0x8
};
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_FLAG_NS(TFontStyles)

} // namespace Vcl

Q_DECLARE_OPERATORS_FOR_FLAGS(Vcl::TAnchors)
Q_DECLARE_OPERATORS_FOR_FLAGS(Vcl::TFontStyles)

// A colour as stored: 0x00BBGGRR, red in the low byte, or a system colour (high byte 0x80, low byte the
// system colour index) resolved against the application palette when drawn.
struct TColor
{
    quint32 Value = 0;

    friend bool operator==(TColor a, TColor b) { return a.Value == b.Value; }
    friend bool operator!=(TColor a, TColor b) { return a.Value != b.Value; }
};
Q_DECLARE_METATYPE(TColor)

namespace Colors {
inline constexpr TColor clBlack{0x000000};
inline constexpr TColor clMaroon{0x000080};
inline constexpr TColor clGreen{0x008000};
inline constexpr TColor clOlive{0x008080};
inline constexpr TColor clNavy{0x800000};
inline constexpr TColor clPurple{0x800080};
inline constexpr TColor clTeal{0x808000};
inline constexpr TColor clGray{0x808080};
inline constexpr TColor clSilver{0xC0C0C0};
inline constexpr TColor clRed{0x0000FF};
inline constexpr TColor clLime{0x00FF00};
inline constexpr TColor clYellow{0x00FFFF};
inline constexpr TColor clBlue{0xFF0000};
inline constexpr TColor clFuchsia{0xFF00FF};
inline constexpr TColor clAqua{0xFFFF00};
inline constexpr TColor clWhite{0xFFFFFF};
inline constexpr TColor clWindowText{0x80000008};
inline constexpr TColor clBtnFace{0x8000000F};
inline constexpr TColor clWindow{0x80000005};
inline constexpr TColor clBtnText{0x80000012};
inline constexpr TColor clHighlight{0x8000000D};
} // namespace Colors

// The colour's name as written in a form definition ("clWhite"), or a number.
std::optional<TColor> ColorFromName(const QString &name);
// Every name ColorFromName knows, sorted.
QStringList ColorNames();
QColor ToQColor(TColor color);

// A caption as read out or listed, without its accelerator marks: "DC &Power" -> "DC Power".
QString StripAmpersands(const QString &text);
