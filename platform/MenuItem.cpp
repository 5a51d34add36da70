/*
 * Keeps a tree of menu entries in step with the QActions and widgets that show them. Insert and
 * Remove change the ordered list, the caption index, the parent link and the container widget
 * together, while SetCaption refiles an entry in its parent's index. A choice travels from
 * QAction::triggered through Click to the handler, then to Clicked.
 */
#include "platform/MenuItem.h"

#include "platform/Owner.h"

#include <QAction>
#include <QMenu>
#include <QSignalBlocker>

TMenuItem::TMenuItem(QObject *owner) : QObject(owner), action_(new QAction(this))
{
    if (owner)
        Owner::SetOwner(this, owner);
    // A checkable action flips itself when chosen; here the check mark is the click handler's business.
    connect(action_, &QAction::triggered, this, [this] {
        // Qt has flipped the state before triggered arrives, so flipping it back lets the handler
        // see the old one: a checked entry arrives unchecked and is checked again before Click.
        if (action_->isCheckable()) {
            const QSignalBlocker blocker(action_);
            action_->setChecked(!action_->isChecked());
        }
        Click();
    });
}

TMenuItem::~TMenuItem()
{
    if (parentItem_) {
        parentItem_->items_.removeAll(this);
        parentItem_->byCaption_.remove(Caption(), this);
    }
    // Sub-items are not deleted here; clearing their link keeps their own destructors from
    // reaching into this item's lists once it is gone.
    for (TMenuItem *item : std::as_const(items_))
        item->parentItem_ = nullptr;
    delete menu_;
}

QString TMenuItem::Caption() const
{
    return action_->text();
}

void TMenuItem::SetCaption(const QString &value)
{
    if (parentItem_) {
        // Must run before the action's text changes, since Caption() still has to give the old
        // key.
        parentItem_->byCaption_.remove(Caption(), this);
        parentItem_->byCaption_.insert(value, this);
    }
    action_->setText(value);
    if (menu_)
        menu_->setTitle(value);
}

bool TMenuItem::Checked() const
{
    return action_->isChecked();
}

// Only a checked item is checkable: styles draw an empty check box beside an unchecked checkable action.
void TMenuItem::SetChecked(bool value)
{
    if (value) {
        action_->setCheckable(true);
        action_->setChecked(true);
    } else {
        action_->setChecked(false);
        action_->setCheckable(false);
    }
}

bool TMenuItem::Enabled() const
{
    return action_->isEnabled();
}

void TMenuItem::SetEnabled(bool value)
{
    action_->setEnabled(value);
}

bool TMenuItem::Visible() const
{
    return action_->isVisible();
}

void TMenuItem::SetVisible(bool value)
{
    action_->setVisible(value);
}

void TMenuItem::Click()
{
    if (RaiseNotifyEvent(onClick_, this))
        emit Clicked();
}

QWidget *TMenuItem::Container() const
{
    return container_ ? container_.data() : menu_;
}

void TMenuItem::SetContainer(QWidget *container)
{
    if (container_)
        for (TMenuItem *item : std::as_const(items_))
            container_->removeAction(item->action_);
    container_ = container;
    if (container_)
        container_->addActions([this] {
            QList<QAction *> actions;
            for (TMenuItem *item : std::as_const(items_))
                actions.append(item->action_);
            return actions;
        }());
}

void TMenuItem::Insert(int index, TMenuItem *item)
{
    if (!item || item == this)
        return;
    // An item has one parent at a time. Within the same parent, index counts positions after this
    // removal: moving A in A, B, C to 2 gives B, C, A.
    if (item->parentItem_)
        item->parentItem_->Remove(item);
    index = qBound(0, index, items_.size());
    if (!container_ && !menu_) {
        menu_ = new QMenu;
        menu_->setTitle(Caption());
        action_->setMenu(menu_);
    }
    // Null when inserting at the end, which makes insertAction append.
    QAction *before = index < items_.size() ? items_.at(index)->action_ : nullptr;
    items_.insert(index, item);
    byCaption_.insert(item->Caption(), item);
    item->parentItem_ = this;
    Container()->insertAction(before, item->action_);
}

void TMenuItem::Remove(TMenuItem *item)
{
    if (!items_.removeOne(item))
        return;
    byCaption_.remove(item->Caption(), item);
    item->parentItem_ = nullptr;
    if (QWidget *container = Container())
        container->removeAction(item->action_);
}

TMenuItem *TMenuItem::Find(const QString &caption) const
{
    TMenuItem *first = nullptr;
    // The hash keeps equal captions adjacent but not in menu order, so positions decide: of
    // matches at 4 and 1, the one at 1 wins.
    for (auto found = byCaption_.constFind(caption); found != byCaption_.cend() && found.key() == caption; ++found)
        if (!first || items_.indexOf(*found) < items_.indexOf(first))
            first = *found;
    return first;
}
