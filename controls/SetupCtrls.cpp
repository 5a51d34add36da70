#include "SetupCtrls.h"

#include "Bitmap.h"
#include "BoardHighlight.h"
#include "BoardImage.h"
#include "Events.h"
#include "FormReader.h"
#include "JPEGImage.h"
#include "MainMenu.h"
#include "MenuItem.h"
#include "RadioPanel.h"
#include "ThreeJumper.h"
#include "Image.h"
#include "Label.h"
#include "RadioButton.h"

void RegisterSetupControls()
{
    RegisterJPEGGraphic();
    RegisterBitmapGraphic();
    RegisterEventType<TNotifyEvent>();
    RegisterComponentClass<TMainMenu>(QStringLiteral("TMainMenu"));
    RegisterComponentClass<TMenuItem>(QStringLiteral("TMenuItem"));
    RegisterComponentClass<TBoardImage>(QStringLiteral("TBoardImage"));
    RegisterComponentClass<TBoardHighlight>(QStringLiteral("TBoardHighlight"));
    RegisterComponentClass<TRadioPanel>(QStringLiteral("TRadioPanel"));
    RegisterComponentClass<TThreeJumper>(QStringLiteral("TThreeJumper"));
    RegisterComponentClass<TLabel>(QStringLiteral("TLabel"));
    RegisterComponentClass<TRadioButton>(QStringLiteral("TRadioButton"));
    RegisterComponentClass<TImage>(QStringLiteral("TImage"));
}
