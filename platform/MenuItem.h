#pragma once

#include "platform/Events.h"

#include <QList>
#include <QMultiHash>
#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QWidget;

// One menu entry; an item with sub-items opens a menu. The Qt widgets are made and kept in step here, so
// inserting an item anywhere shows it at once in a menu bar or menu that is already on screen.
class TMenuItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_CLASSINFO("Translated", "Caption")
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TNotifyEvent OnClick READ OnClick WRITE SetOnClick)
public:
    explicit TMenuItem(QObject *owner = nullptr);
    ~TMenuItem() override;

    QString Caption() const;
    void SetCaption(const QString &value);
    bool Checked() const;
    void SetChecked(bool value);
    bool Enabled() const;
    void SetEnabled(bool value);
    bool Visible() const;
    void SetVisible(bool value);
    TNotifyEvent OnClick() const { return onClick_; }
    void SetOnClick(const TNotifyEvent &value) { onClick_ = value; }

    // Sub-items.
    int Count() const { return items_.size(); }
    TMenuItem *Item(int index) const { return items_.value(index); }
    int IndexOf(const TMenuItem *item) const { return items_.indexOf(const_cast<TMenuItem *>(item)); }
    void Insert(int index, TMenuItem *item);
    void Add(TMenuItem *item) { Insert(Count(), item); }
    void Remove(TMenuItem *item);
    TMenuItem *Parent() const { return parentItem_; }
    // The first sub-item with that caption, or null; found by the caption, however many sub-items there are.
    TMenuItem *Find(const QString &caption) const;

    // Runs OnClick, as choosing the entry does, then emits Clicked.
    virtual void Click();

    QAction *Action() const { return action_; }
    // The widget that shows the sub-items: the item's own menu, or the menu bar for a main menu's root.
    QWidget *Container() const;
    void SetContainer(QWidget *container);

signals:
    // Right after OnClick has run, also when its error went to the exception report.
    void Clicked();

private:
    QAction *action_;
    QMenu *menu_ = nullptr;
    QPointer<QWidget> container_;
    QList<TMenuItem *> items_;
    QMultiHash<QString, TMenuItem *> byCaption_;
    TMenuItem *parentItem_ = nullptr;
    TNotifyEvent onClick_;
};
