// Prints, as JSON, where the program puts its popups on a screen whose main window was measured: the
// end-to-end tests compare what they see with these figures instead of reckoning them a second time.
//
//   layout_report --outer 1280x1024 --client-origin 0,37 --popup-frame 1,20,1,5 --screen 1280x1024
//
// --outer: the main window's size with its frame; --client-origin: the top-left corner of its client area
// (below the menu bar) on the screen; --popup-frame: the frame the window manager gives a popup.
// Run with QT_QPA_PLATFORM=offscreen.
#include "BoardHighlight.h"
#include "BoardImage.h"
#include "FormReader.h"
#include "MainForm.h"
#include "PopupForm.h"
#include "RadioPanel.h"
#include "SetupCtrls.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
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

} // namespace

int main(int argc, char *argv[])
{
    RegisterSetupControls();
    QApplication application(argc, argv);

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption outerOption(QStringLiteral("outer"), QStringLiteral("main window with frame"),
                                         QStringLiteral("WxH"));
    const QCommandLineOption originOption(QStringLiteral("client-origin"),
                                          QStringLiteral("main client area's corner on the screen"),
                                          QStringLiteral("X,Y"));
    const QCommandLineOption frameOption(QStringLiteral("popup-frame"), QStringLiteral("a popup's frame"),
                                         QStringLiteral("l,t,r,b"));
    const QCommandLineOption screenOption(QStringLiteral("screen"), QStringLiteral("screen size"),
                                          QStringLiteral("WxH"));
    parser.addOptions({outerOption, originOption, frameOption, screenOption});
    parser.process(application);

    const auto outer = numbers(parser.value(outerOption), QStringLiteral("x"), 2);
    const auto origin = numbers(parser.value(originOption), QStringLiteral(","), 2);
    const auto frame = numbers(parser.value(frameOption), QStringLiteral(","), 4);
    const auto screen = numbers(parser.value(screenOption), QStringLiteral("x"), 2);
    if (!outer || !origin || !frame || !screen)
        return fail(QStringLiteral("needs --outer WxH --client-origin X,Y --popup-frame l,t,r,b --screen WxH"));
    const QSize outerSize((*outer)[0], (*outer)[1]);
    const QPoint clientOrigin((*origin)[0], (*origin)[1]);
    const QMargins popupFrame((*frame)[0], (*frame)[1], (*frame)[2], (*frame)[3]);
    const QSize screenSize((*screen)[0], (*screen)[1]);

    std::unique_ptr<TMainForm> form;
    try {
        form = CreateMainForm();
    } catch (const EFormError &error) {
        return fail(error.Message());
    }
    // Shown normal: a maximised window would take the offscreen screen's size instead of the measured one.
    form->SetWindowState(Vcl::wsNormal);
    form->Show();
    if (!waitFor([&] { return form->windowHandle() && form->windowHandle()->isExposed(); }))
        return fail(QStringLiteral("the main window was never exposed"));
    // The board centres itself on the window's outer size, which the offscreen frame would distort: the outer
    // bounds are set the way the form definition sets them.
    form->SetWidth(outerSize.width());
    form->SetHeight(outerSize.height());
    if (!waitFor([&] { return form->OuterGeometry().size() == outerSize; }))
        return fail(QStringLiteral("the main window did not take the outer size %1x%2")
                        .arg(outerSize.width())
                        .arg(outerSize.height()));
    // The board image takes its place at paint.
    form->grab();
    if (form->OuterGeometry().size() != outerSize)
        return fail(QStringLiteral("the main window's outer size changed while it was painted"));

    QJsonArray circles;
    for (TBoardHighlight *circle : form->BoardImage1->findChildren<TBoardHighlight *>()) {
        QJsonObject entry{
            {QStringLiteral("name"), circle->objectName()},
            {QStringLiteral("title"), circle->Title()},
            {QStringLiteral("displayTitle"), circle->DisplayTitle()},
            {QStringLiteral("createPopup"), circle->CreatePopup()},
            {QStringLiteral("box"), rectJson(circle->geometry().translated(form->BoardImage1->pos() + clientOrigin))}};
        TRadioPanel *panel = circle->RadioPanel();
        entry.insert(QStringLiteral("radioPanel"), panel ? panel->objectName() : QString());
        // Every popup of this board shows an info panel; one without would be sized from defaults kept private
        // to the popup, so it gets no figures here.
        if (circle->CreatePopup() && panel) {
            const int memoHeight = panel->MemoHeight();
            const QSize client = PopupClientSize(true, panel->size(), memoHeight, popupFrame);
            const QPoint corner = PopupPlacement(circle) + clientOrigin;
            const QRect geometry = PopupClientGeometry(corner, client, popupFrame, screenSize);
            const TPopupLayout layout = PopupLayout(client, memoHeight);
            const QPoint at = geometry.topLeft();
            entry.insert(QStringLiteral("popup"),
                         QJsonObject{{QStringLiteral("placement"), QJsonArray{corner.x(), corner.y()}},
                                     {QStringLiteral("client"), rectJson(geometry)},
                                     {QStringLiteral("memo"), rectJson(layout.memo.translated(at))},
                                     {QStringLiteral("previous"), rectJson(layout.previous.translated(at))},
                                     {QStringLiteral("next"), rectJson(layout.next.translated(at))},
                                     {QStringLiteral("done"), rectJson(layout.done.translated(at))},
                                     {QStringLiteral("status"), rectJson(layout.status.translated(at))}});
        }
        circles.append(entry);
    }
    const QRect board(form->BoardImage1->pos() + clientOrigin, form->BoardImage1->size());
    const QJsonObject report{{QStringLiteral("board"), rectJson(board)}, {QStringLiteral("circles"), circles}};
    std::fputs(QJsonDocument(report).toJson(QJsonDocument::Indented).constData(), stdout);
    return 0;
}
