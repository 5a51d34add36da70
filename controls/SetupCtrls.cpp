#include "SetupCtrls.h"

#include "Bitmap.h"
#include "BoardHighlight.h"
#include "BoardImage.h"
#include "Button.h"
#include "Events.h"
#include "FormReader.h"
#include "Image.h"
#include "JPEGImage.h"
#include "Label.h"
#include "MainMenu.h"
#include "MenuItem.h"
#include "RadioButton.h"
#include "RadioPanel.h"
#include "SetupSupporter.h"
#include "ThreeJumper.h"

void RegisterSetupControls()
{
    RegisterJPEGGraphic();
    RegisterBitmapGraphic();
    RegisterEventType<TNotifyEvent>();
    RegisterEventType<TPCIEvent>();
    RegisterEventType<TCalibEvent>();
    RegisterComponentClass<TMainMenu>(QStringLiteral("TMainMenu"));
    RegisterComponentClass<TMenuItem>(QStringLiteral("TMenuItem"));
    RegisterComponentClass<TBoardImage>(QStringLiteral("TBoardImage"));
    RegisterComponentClass<TBoardHighlight>(QStringLiteral("TBoardHighlight"));
    RegisterComponentClass<TRadioPanel>(QStringLiteral("TRadioPanel"));
    RegisterComponentClass<TThreeJumper>(QStringLiteral("TThreeJumper"));
    RegisterComponentClass<TLabel>(QStringLiteral("TLabel"));
    RegisterComponentClass<TRadioButton>(QStringLiteral("TRadioButton"));
    RegisterComponentClass<TButton>(QStringLiteral("TButton"));
    RegisterComponentClass<TImage>(QStringLiteral("TImage"));
    RegisterComponentClass<TSetupSupporter>(QStringLiteral("TSetupSupporter"));
}
