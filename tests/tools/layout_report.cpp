// Prints, as JSON, what the program makes of its form definition and, for a screen whose main window was
// measured, where it puts its board and popups; with --images, writes the pictures it paints (the board at rest,
// each circle's three ring bitmaps, each jumper in each of its states) as PNG files. The end-to-end tests compare
// what they see with these instead of reckoning any of it a second time.
//
//   layout_report [--images DIR] [--outer 1280x1024 --client-origin 0,37 --popup-frame 1,20,1,5 --screen 1280x1024
//                 [--screen-origin 1280,0]]
//                 [--main-frame 0,0,1280,1024 --help-frame 1,20,1,5 --help-screen 1280x1024]
//                 [--zoom 2 [--board-at 40,60]]
//
// --outer: the main window's size with its frame; --client-origin: the top-left corner of its client area
// (below the menu bar) on the screen; --popup-frame: the frame the window manager gives a popup; --screen: the size
// of the monitor the main window is on, whose corner on the desktop --screen-origin gives (0,0 unless told). Without
// them the main window keeps the size its definition gives, and no screen figures are printed. --main-frame: the main
// window's outer bounds on the screen, --help-frame the help window's frame and --help-screen the screen's size:
// with all three, the help window's client rectangle, sized for that screen and centred on the main window.
// --zoom: the board zoomed so (after its first paint at its natural size), its pictures and places at that zoom;
// --board-at: where the zoomed board's corner lies on the screen, as the program shows it, for the popups' places.
// Run with QT_QPA_PLATFORM=offscreen.
#include "app/Language.h"
#include "app/MainForm.h"
#include "controls/BoardHighlight.h"
#include "controls/BoardImage.h"
#include "controls/HelpForm.h"
#include "controls/PopupForm.h"
#include "controls/RadioPanel.h"
#include "controls/SetupCtrls.h"
#include "controls/SetupSupporter.h"
#include "controls/TechForm.h"
#include "controls/ThreeJumper.h"
#include "platform/FormReader.h"
#include "platform/MainMenu.h"
#include "platform/MenuItem.h"
#include "platform/Owner.h"
#include "platform/Screen.h"

#include <QAccessible>
#include <QApplication>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QDir>
#include <QIcon>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextEdit>
#include <QWindow>

#include <cstdio>
#include <functional>
#include <optional>

namespace {

// The form settles within a few event-loop turns; this bound only stops a broken run.
constexpr int WaitBoundMs = 30000;

std::optional<QList<int>> numbers(const QString &text, const QString &separators, int count)
{
    const QStringList parts = text.split(QRegularExpression(QStringLiteral("[%1]").arg(separators)));
    if (parts.size() != count)
        return std::nullopt;
    QList<int> values;
    for (const QString &part : parts) {
        bool ok = false;
        values << part.toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    return values;
}

QJsonArray rectJson(const QRect &rect)
{
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

bool waitFor(const std::function<bool()> &condition)
{
    QDeadlineTimer deadline(WaitBoundMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

int fail(const QString &message)
{
    std::fprintf(stderr, "layout_report: %s\n", qPrintable(message));
    return 2;
}

QString className(const QObject *object)
{
    return QString::fromLatin1(object->metaObject()->className());
}

QJsonObject properties(const QObject *object, const QObject *form);

// A published value as the definition reads: enumerations by their names, colours as 0x00BBGGRR, events by the
// method they are bound to, components by their names and owned sub-objects (a font) by their own values.
// Values of other types are left out.
std::optional<QJsonValue> propertyJson(const QMetaProperty &property, const QVariant &value, const QObject *form)
{
    if (property.isEnumType()) {
        const QMetaEnum enumeration = property.enumerator();
        QVariant number = value;
        if (!number.convert(QMetaType::fromType<int>()))
            return std::nullopt;
        if (enumeration.isFlag())
            return QJsonValue(QString::fromLatin1(enumeration.valueToKeys(number.toInt())));
        return QJsonValue(QString::fromLatin1(enumeration.valueToKey(number.toInt())));
    }
    const QMetaType type = value.metaType();
    if (type == QMetaType::fromType<TColor>())
        return QJsonValue(QStringLiteral("0x%1").arg(value.value<TColor>().Value, 8, 16, QLatin1Char('0')));
    if (type == QMetaType::fromType<TNotifyEvent>()) {
        const TNotifyEvent event = value.value<TNotifyEvent>();
        return event.Assigned() ? QJsonValue(event.MethodName) : QJsonValue();
    }
    if (type.flags().testFlag(QMetaType::PointerToQObject)) {
        const QObject *target = value.value<QObject *>();
        if (!target)
            return QJsonValue();
        if (Owner::OwnerOf(target) == form)
            return QJsonValue(target->objectName());
        return properties(target, form);
    }
    switch (type.id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QStringList:
        return QJsonValue::fromVariant(value);
    default:
        return std::nullopt;
    }
}

// The object's own published properties, those of our classes: Qt's own are not part of a definition.
QJsonObject properties(const QObject *object, const QObject *form)
{
    QJsonObject values;
    const QMetaObject *meta = object->metaObject();
    for (int index = 0; index < meta->propertyCount(); ++index) {
        const QMetaProperty property = meta->property(index);
        if (property.enclosingMetaObject()->className()[0] == 'Q' || !property.isReadable())
            continue;
        if (const auto value = propertyJson(property, property.read(object), form))
            values.insert(QString::fromLatin1(property.name()), *value);
    }
    return values;
}

QString parentName(const QObject *component)
{
    if (const auto *item = qobject_cast<const TMenuItem *>(component))
        return item->Parent() ? item->Parent()->objectName() : QString();
    if (component->isWidgetType())
        if (const QWidget *parent = static_cast<const QWidget *>(component)->parentWidget()) {
            // A control on a form lives in the form's client area.
            if (const auto *form = qobject_cast<const TForm *>(parent->window()))
                if (parent == form->ClientWidget())
                    return form->objectName();
            return parent->objectName();
        }
    return QString();
}

// Every component of the window as the definition made it: class, name, parent, place and size, and what it
// publishes (texts, captions, titles, references).
QJsonArray components(const TMainForm *form)
{
    QJsonArray list;
    QList<const QObject *> all{form};
    for (const QObject *component : Owner::Components(form))
        all.append(component);
    for (const QObject *component : all) {
        QJsonObject entry{{QStringLiteral("class"), className(component)},
                          {QStringLiteral("name"), component->objectName()},
                          {QStringLiteral("parent"), parentName(component)}};
        if (component->isWidgetType()) {
            const auto *widget = static_cast<const QWidget *>(component);
            const auto *window = qobject_cast<const TForm *>(widget);
            const QRect bounds = window ? window->OuterGeometry() : widget->geometry();
            entry.insert(QStringLiteral("place"), QJsonArray{bounds.x(), bounds.y()});
            entry.insert(QStringLiteral("size"), QJsonArray{bounds.width(), bounds.height()});
        }
        entry.insert(QStringLiteral("properties"), properties(component, form));
        list.append(entry);
    }
    return list;
}

QJsonObject menuJson(const TMenuItem *item)
{
    QJsonArray items;
    for (int index = 0; index < item->Count(); ++index)
        items.append(menuJson(item->Item(index)));
    return {{QStringLiteral("name"), item->objectName()},
            {QStringLiteral("caption"), item->Caption()},
            {QStringLiteral("text"), StripAmpersands(item->Caption())},
            {QStringLiteral("checked"), item->Checked()},
            {QStringLiteral("items"), items}};
}

QList<TBoardHighlight *> circlesOf(const TMainForm *form)
{
    return form->BoardImage1 ? form->BoardImage1->findChildren<TBoardHighlight *>(Qt::FindDirectChildrenOnly)
                             : QList<TBoardHighlight *>();
}

QString typeName(TBoardHighlight::THighlightType type)
{
    return QString::fromLatin1(QMetaEnum::fromType<TBoardHighlight::THighlightType>().valueToKey(type));
}

// What a screen reader calls the control.
QString accessibleName(QObject *control)
{
    const QAccessibleInterface *face = QAccessible::queryAccessibleInterface(control);
    return face ? face->text(QAccessible::Name) : QString();
}

// The highlight groups in the order of their first members.
QJsonArray groups(const QList<TBoardHighlight *> &circles)
{
    QJsonArray list;
    QList<const TBoardHighlight *> seen;
    for (const TBoardHighlight *circle : circles) {
        if (seen.contains(circle))
            continue;
        QJsonArray members;
        for (const TBoardHighlight *member : circle->Group()) {
            members.append(member->objectName());
            seen.append(member);
        }
        const TRadioPanel *panel = circle->RadioPanel();
        list.append(QJsonObject{
            {QStringLiteral("title"), circle->Title()},
            {QStringLiteral("displayTitle"), circle->DisplayTitle()},
            {QStringLiteral("type"), typeName(circle->HighlightType())},
            {QStringLiteral("menu"), StripAmpersands(TBoardHighlight::TypeMenuCaption(circle->HighlightType()))},
            {QStringLiteral("members"), members},
            {QStringLiteral("radioPanel"), panel ? panel->objectName() : QString()}});
    }
    return list;
}

// The windows of the setup supporter, and the names their controls are found by.
QJsonObject supporterWindows(const TMainForm *form)
{
    QJsonObject windows{{QStringLiteral("main"), QJsonObject{{QStringLiteral("title"), form->Caption()}}}};
    if (!form->SetSup)
        return windows;
    if (const THelpForm *help = form->SetSup->HelpForm) {
        QJsonObject entry{{QStringLiteral("title"), help->Caption()}};
        if (help->HelpRich)
            entry.insert(QStringLiteral("text"), help->HelpRich->accessibleName());
        if (help->StartButton)
            entry.insert(QStringLiteral("start"), help->StartButton->text());
        windows.insert(QStringLiteral("help"), entry);
    }
    if (const TTechForm *tech = form->SetSup->TechForm)
        windows.insert(QStringLiteral("support"), QJsonObject{{QStringLiteral("title"), tech->Caption()}});
    return windows;
}

// keepAlpha: for a picture that the window manager blends (the icon). The fourth byte of a ring bitmap is no
// alpha: only the colour is what the screen shows.
bool save(const QImage &image, const QDir &folder, const QString &name, QJsonObject &files, const QString &key,
          bool keepAlpha = false)
{
    const QString path = folder.filePath(name + QStringLiteral(".png"));
    if (!image.convertToFormat(keepAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB888).save(path))
        return false;
    files.insert(key, path);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    RegisterSetupControls();
    QApplication application(argc, argv);
    // In the language the program would speak here, so that its texts and titles are the program's.
    InstallTranslations(application);
    // The icon the program gives all its windows at start, from its resources.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icon.png")));

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption imagesOption(QStringLiteral("images"), QStringLiteral("folder for the painted pictures"),
                                          QStringLiteral("DIR"));
    const QCommandLineOption outerOption(QStringLiteral("outer"), QStringLiteral("main window with frame"),
                                         QStringLiteral("WxH"));
    const QCommandLineOption originOption(QStringLiteral("client-origin"),
                                          QStringLiteral("main client area's corner on the screen"),
                                          QStringLiteral("X,Y"));
    const QCommandLineOption frameOption(QStringLiteral("popup-frame"), QStringLiteral("a popup's frame"),
                                         QStringLiteral("l,t,r,b"));
    const QCommandLineOption screenOption(QStringLiteral("screen"), QStringLiteral("screen size"),
                                          QStringLiteral("WxH"));
    const QCommandLineOption mainFrameOption(QStringLiteral("main-frame"),
                                             QStringLiteral("the main window's outer bounds on the screen"),
                                             QStringLiteral("x,y,w,h"));
    const QCommandLineOption helpFrameOption(QStringLiteral("help-frame"), QStringLiteral("the help window's frame"),
                                             QStringLiteral("l,t,r,b"));
    const QCommandLineOption helpScreenOption(QStringLiteral("help-screen"),
                                              QStringLiteral("the screen size the help window is sized for"),
                                              QStringLiteral("WxH"));
    const QCommandLineOption screenOriginOption(QStringLiteral("screen-origin"),
                                                QStringLiteral("the screen's corner on the desktop"),
                                                QStringLiteral("X,Y"), QStringLiteral("0,0"));
    const QCommandLineOption zoomOption(QStringLiteral("zoom"), QStringLiteral("the board's zoom"),
                                        QStringLiteral("Z"));
    const QCommandLineOption boardAtOption(
        QStringLiteral("board-at"), QStringLiteral("the zoomed board's corner on the screen"), QStringLiteral("X,Y"));
    parser.addOptions({imagesOption, outerOption, originOption, frameOption, screenOption, screenOriginOption,
                       mainFrameOption, helpFrameOption, helpScreenOption, zoomOption, boardAtOption});
    parser.process(application);

    const bool measured = parser.isSet(outerOption) || parser.isSet(originOption) || parser.isSet(frameOption) ||
                          parser.isSet(screenOption);
    const auto outer = numbers(parser.value(outerOption), QStringLiteral("x"), 2);
    const auto origin = numbers(parser.value(originOption), QStringLiteral(","), 2);
    const auto frame = numbers(parser.value(frameOption), QStringLiteral(","), 4);
    const auto screen = numbers(parser.value(screenOption), QStringLiteral("x"), 2);
    const auto screenOrigin = numbers(parser.value(screenOriginOption), QStringLiteral(","), 2);
    if (measured && (!outer || !origin || !frame || !screen))
        return fail(QStringLiteral("needs all of --outer WxH --client-origin X,Y --popup-frame l,t,r,b --screen WxH"));
    if (!screenOrigin)
        return fail(QStringLiteral("--screen-origin needs X,Y"));
    const bool helpCentred =
        parser.isSet(mainFrameOption) || parser.isSet(helpFrameOption) || parser.isSet(helpScreenOption);
    const auto mainFrame = numbers(parser.value(mainFrameOption), QStringLiteral(","), 4);
    const auto helpFrame = numbers(parser.value(helpFrameOption), QStringLiteral(","), 4);
    const auto helpScreen = numbers(parser.value(helpScreenOption), QStringLiteral("x"), 2);
    if (helpCentred && (!mainFrame || !helpFrame || !helpScreen))
        return fail(QStringLiteral("needs all of --main-frame x,y,w,h --help-frame l,t,r,b --help-screen WxH"));
    bool zoomRead = true;
    const double zoom = parser.isSet(zoomOption) ? parser.value(zoomOption).toDouble(&zoomRead) : 1.0;
    if (!zoomRead || zoom < TBoardImage::MinZoom || zoom > TBoardImage::MaxZoom)
        return fail(
            QStringLiteral("--zoom needs a number from %1 to %2").arg(TBoardImage::MinZoom).arg(TBoardImage::MaxZoom));
    const auto boardAt = numbers(parser.value(boardAtOption), QStringLiteral(","), 2);
    if (parser.isSet(boardAtOption) && (!boardAt || !measured))
        return fail(QStringLiteral("--board-at needs X,Y and the measured window (--outer ...)"));
    std::optional<QDir> images;
    if (parser.isSet(imagesOption)) {
        images = QDir(parser.value(imagesOption));
        if (!images->mkpath(QStringLiteral(".")))
            return fail(QStringLiteral("cannot make the folder %1").arg(parser.value(imagesOption)));
    }

    std::unique_ptr<TMainForm> form;
    try {
        form = CreateMainForm();
    } catch (const EFormError &error) {
        return fail(error.Message());
    }
    if (!form->BoardImage1)
        return fail(QStringLiteral("the definition has no board image"));
    const QJsonArray definition = components(form.get());

    // Shown normal: a maximised window would take the offscreen screen's size instead of the measured one.
    form->SetWindowState(Vcl::wsNormal);
    form->Show();
    if (!waitFor([&] { return form->windowHandle() && form->windowHandle()->isExposed(); }))
        return fail(QStringLiteral("the main window was never exposed"));
    const QSize outerSize = measured ? QSize((*outer)[0], (*outer)[1]) : form->OuterGeometry().size();
    const QPoint clientOrigin = measured ? QPoint((*origin)[0], (*origin)[1]) : QPoint();
    const QMargins popupFrame = measured ? QMargins((*frame)[0], (*frame)[1], (*frame)[2], (*frame)[3]) : QMargins();
    const QRect screenRect =
        measured ? QRect((*screenOrigin)[0], (*screenOrigin)[1], (*screen)[0], (*screen)[1]) : QRect();
    if (measured) {
        // The board centres itself on the window's outer size, which the offscreen frame would distort: the outer
        // bounds are set the way the form definition sets them.
        form->SetWidth(outerSize.width());
        form->SetHeight(outerSize.height());
        if (!waitFor([&] { return form->OuterGeometry().size() == outerSize; }))
            return fail(QStringLiteral("the main window did not take the outer size %1x%2")
                            .arg(outerSize.width())
                            .arg(outerSize.height()));
    }
    // The board image takes its place, the circles render their rings and the generated menus fill at the first
    // paint, all of them at rest: no pointer is over any circle here.
    form->grab();
    if (measured && form->OuterGeometry().size() != outerSize)
        return fail(QStringLiteral("the main window's outer size changed while it was painted"));
    if (form->SetSup)
        form->SetSup->BuildWindows();

    TBoardImage *board = form->BoardImage1;
    if (zoom != 1) {
        board->SetZoom(zoom);
        // Painted whole, every circle renders its rings at the zoom, also those the window leaves out of view.
        board->grab();
        // Put where the program shows it; nothing paints before the figures are read.
        if (boardAt)
            board->move(QPoint((*boardAt)[0], (*boardAt)[1]) - clientOrigin);
    }
    const QList<TBoardHighlight *> circleList = circlesOf(form.get());
    QJsonObject boardEntry{{QStringLiteral("name"), board->objectName()},
                           {QStringLiteral("place"), rectJson(board->geometry())},
                           {QStringLiteral("first"), board->First() ? board->First()->objectName() : QString()}};
    if (measured)
        boardEntry.insert(QStringLiteral("rect"), rectJson(QRect(board->pos() + clientOrigin, board->size())));
    if (images) {
        QJsonObject files;
        if (!save(board->grab().toImage(), *images, board->objectName(), files, QStringLiteral("rest")))
            return fail(QStringLiteral("cannot write into %1").arg(images->path()));
        boardEntry.insert(QStringLiteral("images"), files);
    }

    QJsonArray circles;
    for (TBoardHighlight *circle : circleList) {
        QJsonObject entry{{QStringLiteral("name"), circle->objectName()},
                          {QStringLiteral("title"), circle->Title()},
                          {QStringLiteral("displayTitle"), circle->DisplayTitle()},
                          {QStringLiteral("type"), typeName(circle->HighlightType())},
                          {QStringLiteral("createPopup"), circle->CreatePopup()},
                          {QStringLiteral("place"), rectJson(circle->geometry())},
                          {QStringLiteral("accessibleName"), accessibleName(circle)}};
        if (measured)
            entry.insert(QStringLiteral("box"), rectJson(circle->geometry().translated(board->pos() + clientOrigin)));
        TRadioPanel *panel = circle->RadioPanel();
        entry.insert(QStringLiteral("radioPanel"), panel ? panel->objectName() : QString());
        if (images) {
            QJsonObject files;
            const QString stem = circle->objectName() + u'-';
            if (!save(circle->RestBitmap(), *images, stem + QStringLiteral("rest"), files, QStringLiteral("rest")) ||
                !save(circle->WarmBitmap(), *images, stem + QStringLiteral("warm"), files, QStringLiteral("warm")) ||
                !save(circle->HotBitmap(), *images, stem + QStringLiteral("hot"), files, QStringLiteral("hot")))
                return fail(QStringLiteral("cannot write into %1").arg(images->path()));
            entry.insert(QStringLiteral("images"), files);
        }
        // Every popup of this board shows an info panel; one without would be sized from defaults kept private
        // to the popup, so it gets no figures here.
        if (measured && circle->CreatePopup() && panel) {
            const int memoHeight = panel->MemoHeight();
            // The panel's designed size: a popup keeps its own size at any zoom.
            const QSize client = PopupClientSize(true, panel->size(), memoHeight, popupFrame);
            const QPoint corner = PopupPlacement(circle) + clientOrigin;
            const QRect geometry = PopupClientGeometry(corner, client, popupFrame, screenRect);
            const TPopupLayout layout = PopupLayout(client, memoHeight);
            const QPoint at = geometry.topLeft();
            // The popup takes the panel into its client area's top-left corner.
            entry.insert(QStringLiteral("popup"),
                         QJsonObject{{QStringLiteral("placement"), QJsonArray{corner.x(), corner.y()}},
                                     {QStringLiteral("client"), rectJson(geometry)},
                                     {QStringLiteral("panel"), rectJson(QRect(at, panel->size()))},
                                     {QStringLiteral("memo"), rectJson(layout.memo.translated(at))},
                                     {QStringLiteral("previous"), rectJson(layout.previous.translated(at))},
                                     {QStringLiteral("next"), rectJson(layout.next.translated(at))},
                                     {QStringLiteral("done"), rectJson(layout.done.translated(at))},
                                     {QStringLiteral("status"), rectJson(layout.status.translated(at))}});
        }
        circles.append(entry);
    }

    // Each jumper as it paints itself in each state it can take; it is left in the state it had.
    QJsonArray jumpers;
    for (TThreeJumper *jumper : form->findChildren<TThreeJumper *>()) {
        QJsonObject entry{{QStringLiteral("name"), jumper->objectName()},
                          {QStringLiteral("parent"), parentName(jumper)},
                          {QStringLiteral("place"), rectJson(jumper->geometry())}};
        if (images) {
            QJsonObject files;
            const TThreeJumper::TJumperState kept = jumper->JumperState();
            const QMetaEnum states = QMetaEnum::fromType<TThreeJumper::TJumperState>();
            for (int index = 0; index < states.keyCount(); ++index) {
                const auto state = TThreeJumper::TJumperState(states.value(index));
                jumper->SetJumperState(state);
                if (jumper->JumperState() != state)
                    continue; // an open cap is refused while AllowOpen is off
                const QString key = QString::fromLatin1(states.key(index));
                if (!save(jumper->grab().toImage(), *images, jumper->objectName() + u'-' + key, files, key))
                    return fail(QStringLiteral("cannot write into %1").arg(images->path()));
            }
            jumper->SetJumperState(kept);
            entry.insert(QStringLiteral("images"), files);
        }
        jumpers.append(entry);
    }

    // The main menu with the menus the circles added to it.
    const QJsonArray menus =
        form->Menu() ? menuJson(form->Menu()->Items())[QStringLiteral("items")].toArray() : QJsonArray();
    QJsonObject windows = supporterWindows(form.get());
    if (helpCentred && form->SetSup && form->SetSup->HelpForm) {
        // The help window here was sized for this process's own screen: it has its designed size only where that
        // screen is too small to scale it.
        const QSize unscaled(1000, 1000);
        if (ScaledHelpClientSize(unscaled, Screen::Size()) != unscaled)
            return fail(QStringLiteral("the help window was scaled for this screen; run on a smaller one"));
        const QRect main((*mainFrame)[0], (*mainFrame)[1], (*mainFrame)[2], (*mainFrame)[3]);
        const QMargins frame((*helpFrame)[0], (*helpFrame)[1], (*helpFrame)[2], (*helpFrame)[3]);
        const QSize client =
            ScaledHelpClientSize(form->SetSup->HelpForm->size(), QSize((*helpScreen)[0], (*helpScreen)[1]));
        QJsonObject help = windows[QStringLiteral("help")].toObject();
        help.insert(QStringLiteral("client"), rectJson(CentredClientGeometry(main, client, frame)));
        windows.insert(QStringLiteral("help"), help);
    }
    QJsonObject report{{QStringLiteral("components"), definition}, {QStringLiteral("windows"), windows},
                       {QStringLiteral("menus"), menus},           {QStringLiteral("groups"), groups(circleList)},
                       {QStringLiteral("board"), boardEntry},      {QStringLiteral("circles"), circles},
                       {QStringLiteral("jumpers"), jumpers}};
    if (images) {
        QJsonObject files;
        const QIcon icon = QApplication::windowIcon();
        for (const QSize &size : icon.availableSizes())
            if (!save(icon.pixmap(size).toImage(), *images,
                      QStringLiteral("icon-%1x%2").arg(size.width()).arg(size.height()), files,
                      QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), true))
                return fail(QStringLiteral("cannot write into %1").arg(images->path()));
        report.insert(QStringLiteral("icon"), files);
    }
    std::fputs(QJsonDocument(report).toJson(QJsonDocument::Indented).constData(), stdout);
    return 0;
}
