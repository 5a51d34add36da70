#pragma once

#include "platform/Types.h"

#include <QFont>
#include <QObject>

// A control's font as a form definition stores it. Height below zero is the character height in pixels
// without internal leading, which is what a Qt pixel size means.
class TFont : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Charset READ Charset WRITE SetCharset)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(Vcl::TFontStyles Style READ Style WRITE SetStyle)
    Q_PROPERTY(int Size READ Size WRITE SetSize)
public:
    static constexpr int DEFAULT_CHARSET = 1;

    explicit TFont(QObject *parent = nullptr);

    int Charset() const { return charset_; }
    void SetCharset(int value);
    TColor Color() const { return color_; }
    void SetColor(TColor value);
    int Height() const { return height_; }
    void SetHeight(int value);
    QString Name() const { return name_; }
    void SetName(const QString &value);
    Vcl::TFontStyles Style() const { return style_; }
    void SetStyle(Vcl::TFontStyles value);
    int Size() const;
    void SetSize(int points);

    void Assign(const TFont *source);
    QFont ToQFont() const;

signals:
    void Changed();

private:
    int charset_ = DEFAULT_CHARSET;
    TColor color_ = Colors::clWindowText;
    int height_ = -11;
    QString name_ = QStringLiteral("MS Sans Serif");
    Vcl::TFontStyles style_;
};
