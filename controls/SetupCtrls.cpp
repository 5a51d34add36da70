/*
 * Start-up registration in one straight run: graphic classes and accessibility support first, then
 * the event types that component properties use, then the component classes themselves, with no
 * state kept here.
 */
#include "controls/SetupCtrls.h"

#include "controls/Accessible.h"
#include "controls/BoardHighlight.h"
#include "controls/BoardImage.h"
#include "controls/RadioPanel.h"
#include "controls/SetupSupporter.h"
#include "controls/ThreeJumper.h"
#include "platform/Bitmap.h"
#include "platform/Button.h"
#include "platform/Events.h"
#include "platform/FormReader.h"
#include "platform/Image.h"
#include "platform/JPEGImage.h"
#include "platform/Label.h"
#include "platform/MainMenu.h"
#include "platform/MenuItem.h"
#include "platform/RadioButton.h"

void RegisterSetupControls()
{
    RegisterJPEGGraphic();
    // Screen readers see the painted controls (circles, board, jumpers) through interfaces of ours.
    InstallAccessibleControls();
    RegisterBitmapGraphic();
    // Event properties carry these types: TRadioPanel's OnActivate, for one, is declared as a
    // TNotifyEvent.
    RegisterEventType<TNotifyEvent>();
    RegisterEventType<TPCIEvent>();
    RegisterEventType<TCalibEvent>();
    // Each class is listed by hand, so a new component for form definitions needs its own line;
    // windows that TSetupSupporter creates with new, such as THelpForm, have none.
    RegisterComponentClass<TMainMenu>();
    RegisterComponentClass<TMenuItem>();
    RegisterComponentClass<TBoardImage>();
    RegisterComponentClass<TBoardHighlight>();
    RegisterComponentClass<TRadioPanel>();
    RegisterComponentClass<TThreeJumper>();
    RegisterComponentClass<TLabel>();
    RegisterComponentClass<TRadioButton>();
    RegisterComponentClass<TButton>();
    RegisterComponentClass<TImage>();
    RegisterComponentClass<TSetupSupporter>();
}
