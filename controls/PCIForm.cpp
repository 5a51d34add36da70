#include "controls/PCIForm.h"

#include "platform/Owner.h"

#include <QKeyEvent>
#include <QPushButton>

TPCIForm::TPCIForm(TForm *mainWindow) : TForm(mainWindow, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    Owner::SetOwner(this, mainWindow);
    resize(InitialWidth, InitialHeight);
}

// Close is the cancel button: Esc presses it wherever the focus is.
void TPCIForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && CloseButton && CloseButton->isVisible() && CloseButton->isEnabled()) {
        CloseButton->click();
        return;
    }
    TForm::keyPressEvent(event);
}
