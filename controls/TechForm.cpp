#include "controls/TechForm.h"

#include "platform/Owner.h"

#include <QKeyEvent>
#include <QPushButton>

TTechForm::TTechForm(TForm *mainWindow) : TForm(mainWindow, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    Owner::SetOwner(this, mainWindow);
}

// Close is the cancel button: Esc presses it wherever the focus is.
void TTechForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && CloseButton && CloseButton->isVisible() && CloseButton->isEnabled()) {
        CloseButton->click();
        return;
    }
    TForm::keyPressEvent(event);
}
