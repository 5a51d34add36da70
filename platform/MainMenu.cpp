/*
 * Creates the root item that holds a window's top-level menu entries and passes the menu bar on to
 * it.
 */
#include "platform/MainMenu.h"

#include "platform/MenuItem.h"

#include <QMenuBar>

#include "platform/Owner.h"

TMainMenu::TMainMenu(QObject *owner) : QObject(owner), items_(new TMenuItem)
{
    // The root has no owner, so this parent link is what deletes it.
    items_->setParent(this);
    if (owner)
        Owner::SetOwner(this, owner);
}

TMainMenu::~TMainMenu() = default;

void TMainMenu::AttachTo(QMenuBar *bar)
{
    items_->SetContainer(bar);
}
