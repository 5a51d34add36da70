/*
 * Fills the registries that later turn names into live objects: two graphic formats, three event
 * signatures and eleven component classes, in one straight run with no branches and no state of
 * its own.
 */
#include "controls/SetupCtrls.h"

#include "platform/Bitmap.h"
#include "controls/BoardHighlight.h"
#include "controls/Accessible.h"
#include "controls/BoardImage.h"
#include "platform/Button.h"
#include "platform/Events.h"
#include "platform/FormReader.h"
#include "platform/Image.h"
#include "platform/JPEGImage.h"
#include "platform/Label.h"
#include "platform/MainMenu.h"
#include "platform/MenuItem.h"
#include "platform/RadioButton.h"
#include "controls/RadioPanel.h"
#include "controls/SetupSupporter.h"
#include "controls/ThreeJumper.h"

void RegisterSetupControls()
{
    RegisterJPEGGraphic();
    // Screen readers see the painted controls (circles, board, jumpers) through interfaces of ours.
    InstallAccessibleControls();
    RegisterBitmapGraphic();
    // These three signatures cover the event properties of TSetupSupporter: plain notifications,
    // the card list's line (TPCIEvent) and a channel's reading (TCalibEvent). An event property
    // with different arguments is a different type, which these lines do not cover.
    RegisterEventType<TNotifyEvent>();
    RegisterEventType<TPCIEvent>();
    RegisterEventType<TCalibEvent>();
    // The name is a string written by hand beside the template argument, so the compiler does not
    // notice when the two differ, for instance after a class is renamed.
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
    // The supporter is a QObject without a surface of its own. The help, support and
    // installed-cards windows need no entry here, because it creates them itself with new once
    // BuildWindows runs.
    RegisterComponentClass<TSetupSupporter>(QStringLiteral("TSetupSupporter"));
}
