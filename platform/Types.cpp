/*
 * Turns colour names into stored colour values, stored values into QColor, and captions into plain
 * text. Lookup and listing share one name table, built on first use. A system colour stays an
 * index until ToQColor reads the palette, so a palette change shows at the next conversion.
 */
#include "platform/Types.h"

#include <QApplication>
#include <QHash>
#include <QPalette>

using namespace Colors;

namespace {

const QHash<QString, TColor> &colorNames()
{
    static const QHash<QString, TColor> names = {
        {"clBlack", clBlack},
        {"clMaroon", clMaroon},
        {"clGreen", clGreen},
        {"clOlive", clOlive},
        {"clNavy", clNavy},
        {"clPurple", clPurple},
        {"clTeal", clTeal},
        {"clGray", clGray},
        {"clSilver", clSilver},
        {"clRed", clRed},
        {"clLime", clLime},
        {"clYellow", clYellow},
        {"clBlue", clBlue},
        {"clFuchsia", clFuchsia},
        {"clAqua", clAqua},
        {"clWhite", clWhite},
        {"clWindowText", clWindowText},
        {"clBtnFace", clBtnFace},
        {"clWindow", clWindow},
        {"clBtnText", clBtnText},
        {"clHighlight", clHighlight},
    };
    return names;
}

} // namespace

std::optional<TColor> ColorFromName(const QString &name)
{
    const QHash<QString, TColor> &names = colorNames();
    // The match is exact, case included: "clwhite" finds nothing.
    const auto found = names.constFind(name);
    if (found == names.constEnd())
        return std::nullopt;
    return *found;
}

QStringList ColorNames()
{
    QStringList names = colorNames().keys();
    // A QHash gives its keys in no fixed order.
    names.sort();
    return names;
}

QColor ToQColor(TColor color)
{
    // The high byte must be exactly 0x80: clBtnFace, 0x8000000F, passes and leaves index 0x0F.
    if ((color.Value & 0xFF000000u) == 0x80000000u) {
        const QPalette palette = QApplication::palette();
        switch (color.Value & 0xFFu) {
        case 0x05:
            return palette.color(QPalette::Base);
        case 0x08:
            return palette.color(QPalette::WindowText);
        case 0x0D:
            return palette.color(QPalette::Highlight);
        case 0x12:
            return palette.color(QPalette::ButtonText);
        case 0x0F:
        // An index without a case of its own gets the button colour.
        default:
            return palette.color(QPalette::Button);
        }
    }
    // Red comes from the low byte: clMaroon, 0x000080, becomes (128, 0, 0). The high byte is
    // dropped.
    return QColor(int(color.Value & 0xFF), int((color.Value >> 8) & 0xFF), int((color.Value >> 16) & 0xFF));
}

QString StripAmpersands(const QString &text)
{
    QString result = text;
    return result.remove(u'&');
}
