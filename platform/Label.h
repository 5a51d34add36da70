/*
 * Declares a text label control whose look is held in private fields, with a property for each
 * setting, so code that works through Qt's meta-object system can reach them by name. The getters
 * are inline and return the field as it stands; the setters are ordinary functions, which leaves
 * room for the label to react to a new value. Painting and change events arrive through the two
 * protected overrides.
 */
#pragma once

#include "platform/Control.h"

// A forward declaration is enough for the pointers here; the generated meta-object code gets the
// full class through Q_MOC_INCLUDE.
class TFont;

// A line of text. With AutoSize it takes the size of its caption in its font; an "&" marks the
// keyboard accelerator, "&&" stands for one "&".
class TLabel : public TControl
{
    Q_OBJECT
    Q_MOC_INCLUDE("platform/Font.h")
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_CLASSINFO("Translated", "Caption")
    Q_PROPERTY(Vcl::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(TFont *Font READ Font)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
public:
    explicit TLabel(QObject *owner = nullptr);

    QString Caption() const { return caption_; }
    void SetCaption(const QString &value);
    Vcl::TAlignment Alignment() const { return alignment_; }
    void SetAlignment(Vcl::TAlignment value);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    TFont *Font() const { return font_; }
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool value);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool value);

    // The caption as shown, accelerator marks taken out.
    QString DisplayText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void adjustSize();

    QString caption_;
    Vcl::TAlignment alignment_ = Vcl::taLeftJustify;
    bool autoSize_ = true;
    // Has no initialiser, unlike its neighbours, so the constructor must set it.
    TFont *font_;
    bool parentFont_ = true;
    bool transparent_ = false;
    bool wordWrap_ = false;
};
