#pragma once

#include "platform/Control.h"
#include "platform/Events.h"

#include <QPointer>
#include <QStringList>

#include <QPlainTextEdit>

// What a highlight circle's popup shows: a hidden, flat panel on the main window that carries the
// explanatory text and any controls to show above it. The popup takes it over the first time it opens.
class TRadioPanel : public TControl
{
    Q_OBJECT
    Q_PROPERTY(bool RadioEnabled READ RadioEnabled WRITE SetRadioEnabled)
    Q_PROPERTY(QStringList Lines READ Lines WRITE SetLines)
    Q_CLASSINFO("Translated", "Lines")
    Q_PROPERTY(int MemoHeight READ MemoHeight WRITE SetMemoHeight)
    Q_PROPERTY(Vcl::TAnchors FinalAnchors READ FinalAnchors WRITE SetFinalAnchors)
    Q_PROPERTY(Vcl::TBevelCut BevelInner READ BevelInner WRITE SetBevelInner)
    Q_PROPERTY(Vcl::TBevelCut BevelOuter READ BevelOuter WRITE SetBevelOuter)
    Q_PROPERTY(int BevelWidth READ BevelWidth WRITE SetBevelWidth)
    Q_PROPERTY(int BorderWidth READ BorderWidth WRITE SetBorderWidth)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(TNotifyEvent OnRadioChange READ OnRadioChange WRITE SetOnRadioChange)
    Q_PROPERTY(TNotifyEvent OnActivate READ OnActivate WRITE SetOnActivate)
    Q_PROPERTY(TNotifyEvent OnDeactivate READ OnDeactivate WRITE SetOnDeactivate)
    // The panel and its memo size a popup window, every pixel of which is kept in memory.
    Q_CLASSINFO("Width range", "0..4096")
    Q_CLASSINFO("Height range", "0..4096")
    Q_CLASSINFO("MemoHeight range", "0..4096")
    // A frame a hundred pixels deep already fills any panel a popup shows; a bevel is drawn a line at a time.
    Q_CLASSINFO("BevelWidth range", "0..100")
    Q_CLASSINFO("BorderWidth range", "0..100")
public:
    explicit TRadioPanel(QObject *owner = nullptr);

    // Stored with the form; nothing in the program reads or fires them.
    bool RadioEnabled() const { return radioEnabled_; }
    void SetRadioEnabled(bool value) { radioEnabled_ = value; }
    TNotifyEvent OnRadioChange() const { return onRadioChange_; }
    void SetOnRadioChange(const TNotifyEvent &value) { onRadioChange_ = value; }

    QStringList Lines() const { return lines_; }
    void SetLines(const QStringList &value) { lines_ = value; }
    int MemoHeight() const { return memoHeight_; }
    void SetMemoHeight(int value) { memoHeight_ = value; }
    Vcl::TAnchors FinalAnchors() const { return finalAnchors_; }
    void SetFinalAnchors(Vcl::TAnchors value);
    Vcl::TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(Vcl::TBevelCut value);
    Vcl::TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(Vcl::TBevelCut value);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int value);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int value);
    TColor Color() const { return color_; }
    void SetColor(TColor value);
    bool TabStop() const { return focusPolicy() != Qt::NoFocus; }
    void SetTabStop(bool value) { setFocusPolicy(value ? Qt::TabFocus : Qt::NoFocus); }
    TNotifyEvent OnActivate() const { return onActivate_; }
    void SetOnActivate(const TNotifyEvent &value) { onActivate_ = value; }
    TNotifyEvent OnDeactivate() const { return onDeactivate_; }
    void SetOnDeactivate(const TNotifyEvent &value) { onDeactivate_ = value; }

    // Set by the popup that takes the panel.
    bool InPopup() const { return inPopup_; }
    void SetInPopup(bool value) { inPopup_ = value; }
    QPlainTextEdit *PopupMemo() const { return popupMemo_; }
    void SetPopupMemo(QPlainTextEdit *memo) { popupMemo_ = memo; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyColor();

    bool radioEnabled_ = false;
    QStringList lines_;
    int memoHeight_ = 58;
    Vcl::TAnchors finalAnchors_ = Vcl::akLeft | Vcl::akTop;
    Vcl::TBevelCut bevelInner_ = Vcl::bvNone;
    Vcl::TBevelCut bevelOuter_ = Vcl::bvNone;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
    TColor color_ = Colors::clBtnFace;
    bool inPopup_ = false;
    QPointer<QPlainTextEdit> popupMemo_;
    TNotifyEvent onRadioChange_;
    TNotifyEvent onActivate_;
    TNotifyEvent onDeactivate_;
};
