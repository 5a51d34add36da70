#include "MainMenu.h"

#include "MenuItem.h"

#include <QMenuBar>

TMainMenu::TMainMenu(QObject *owner) : QObject(owner), items_(new TMenuItem(this)) {}

TMainMenu::~TMainMenu() = default;

void TMainMenu::AttachTo(QMenuBar *bar)
{
    items_->SetContainer(bar);
}
