#pragma once

#include "platform/Messages.h"
#include "platform/Types.h"

#include <QWidget>

// A visible component placed by a form definition: position, size and the common switches as published
// properties, and one message dispatch fed with the mouse enter and leave events.
class TControl : public QWidget, public TMessageHandler
{
    Q_OBJECT
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(Vcl::TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(Vcl::TAnchors Anchors READ Anchors WRITE SetAnchors)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(bool ParentShowHint READ ParentShowHint WRITE SetParentShowHint)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_CLASSINFO("Translated", "Hint")
    Q_PROPERTY(int TabOrder READ TabOrder WRITE SetTabOrder)
public:
    explicit TControl(QWidget *parent = nullptr);

    int Left() const { return Bounds().x(); }
    void SetLeft(int value) { SetBounds(value, Top(), Width(), Height()); }
    int Top() const { return Bounds().y(); }
    void SetTop(int value) { SetBounds(Left(), value, Width(), Height()); }
    int Width() const { return Bounds().width(); }
    void SetWidth(int value) { SetBounds(Left(), Top(), value, Height()); }
    int Height() const { return Bounds().height(); }
    void SetHeight(int value) { SetBounds(Left(), Top(), Width(), value); }
    // The bounds the published Left, Top, Width and Height speak of: the widget's own geometry, unless a control
    // is shown at another scale than it was designed at (a circle on a zoomed board).
    virtual QRect Bounds() const { return geometry(); }
    // Every change of position or size passes here, so a control can keep the size it must have.
    virtual void SetBounds(int left, int top, int width, int height);

    bool Visible() const { return !isHidden(); }
    void SetVisible(bool value) { setVisible(value); }
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool value) { setEnabled(value); }
    Vcl::TAlign Align() const { return align_; }
    // An aligned control spans its parent's side (or the whole parent) and follows its resizes.
    void SetAlign(Vcl::TAlign value);
    Vcl::TAnchors Anchors() const { return anchors_; }
    void SetAnchors(Vcl::TAnchors value) { anchors_ = value; }
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool value) { showHint_ = value; }
    bool ParentShowHint() const { return parentShowHint_; }
    void SetParentShowHint(bool value) { parentShowHint_ = value; }
    QString Hint() const { return toolTip(); }
    void SetHint(const QString &value) { setToolTip(value); }
    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int value) { tabOrder_ = value; }

    void Dispatch(TMessage &message) override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void applyAlign();

private:
    Vcl::TAlign align_ = Vcl::alNone;
    Vcl::TAnchors anchors_ = Vcl::akLeft | Vcl::akTop;
    bool showHint_ = false;
    bool parentShowHint_ = true;
    int tabOrder_ = -1;
};
