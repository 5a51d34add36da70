#include "controls/SetupSupporter.h"

#include "controls/HelpForm.h"
#include "controls/TechForm.h"
#include "driver/LLPELKDRV.h"
#include "platform/Anchors.h"
#include "platform/Application.h"
#include "platform/Button.h"
#include "platform/Font.h"
#include "platform/Form.h"
#include "platform/Label.h"
#include "platform/MainMenu.h"
#include "platform/MenuItem.h"
#include "platform/Owner.h"
#include "platform/RichText.h"
#include "platform/Screen.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <type_traits>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Gives a label its font in one change: a label lays itself out again at every change of its font, and each
// font on the way would be looked up and loaded for nothing.
void setLabelFont(TLabel *label, const QString &name, int size, Vcl::TFontStyles style,
                  std::optional<TColor> color = std::nullopt)
{
    TFont font;
    font.Assign(label->Font());
    font.SetSize(size);
    font.SetName(name);
    font.SetStyle(style);
    if (color)
        font.SetColor(*color);
    label->Font()->Assign(&font);
}

// The supporter's hidden window: it only carries the timer.
class TimerWindow : public QObject
{
public:
    explicit TimerWindow(TSetupSupporter *supporter) : QObject(supporter), supporter_(supporter) {}

protected:
    void timerEvent(QTimerEvent *event) override
    {
        TMessage message{WM_TIMER, quintptr(event->timerId()), 0, 0};
        supporter_->WndProc(message);
    }

private:
    TSetupSupporter *supporter_;
};

enum class RichPiece
{
    Text,   // a name: braces and backslashes escaped, so that it reads as text
    Markup, // a translated piece of the help text, which goes in as written, markup and all
};

// A piece of the rich text, with whatever is not ASCII (in a text, whatever is not printable ASCII) spelled \uN with a
// ? for readers that know no Unicode.
QString richText(const QString &piece, RichPiece kind)
{
    const bool text = kind == RichPiece::Text;
    QString escaped;
    for (const QChar c : piece) {
        if (text && (c == u'\\' || c == u'{' || c == u'}'))
            escaped += u'\\' + QString(c);
        else if (text ? c.unicode() >= 0x20 && c.unicode() < 0x7F : c.unicode() < 0x80)
            escaped += c;
        else
            escaped += QStringLiteral("\\u%1?").arg(qint16(c.unicode()));
    }
    return escaped;
}

// Owned by its window, like every control of the supporter's windows, so that the window finds it by name.
QPushButton *makeButton(TForm *form, const char *name, const QString &caption, const QRect &bounds)
{
    auto *button = new QPushButton(caption, form->ClientWidget());
    Owner::SetOwner(button, form);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(bounds);
    button->show();
    return button;
}

// Calls a handler through a copy: a handler that assigns its own event anew must not destroy itself running.
template <class... Args> void Raise(const TEvent<Args...> &event, std::type_identity_t<Args>... args)
{
    const TEvent<Args...> handler = event;
    handler(args...);
}

// The memo and Close button of a window that shows a text: the support and installed-cards windows.
struct MemoWindowControls
{
    QPlainTextEdit *memo;
    QPushButton *close;
};

constexpr QSize CloseSize(73, 25);

// Fills the window with a read-only memo, made ready by prepareMemo, and a Close button beneath it that hides the
// window. The window is fitted to the two; the memo then grows with it and Close keeps to its bottom. Close
// stands at closeLeft, or without one in the middle of the fitted window.
MemoWindowControls buildMemoWindow(TSetupSupporter *supporter, TForm *window, const char *memoName,
                                   std::optional<int> closeLeft,
                                   const std::function<void(QPlainTextEdit *)> &prepareMemo)
{
    using namespace Vcl;
    auto *memo = new QPlainTextEdit(window->ClientWidget());
    Owner::SetOwner(memo, window);
    memo->setObjectName(QLatin1String(memoName));
    memo->setAccessibleName(window->Caption());
    memo->setGeometry(8, 8, 305, 89);
    memo->setReadOnly(true);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    prepareMemo(memo);
    memo->show();

    // Where a centred Close stands before the fitting does not matter, as long as it lies within the memo's width.
    auto *close = makeButton(window, "CloseButton", TSetupSupporter::tr("Close"),
                             QRect(QPoint(closeLeft.value_or(165), 105), CloseSize));
    close->setAutoDefault(true);
    QWidget::setTabOrder(close, memo);
    QObject::connect(close, &QPushButton::clicked, supporter, [supporter, close] {
        TApplication::RunHandler([supporter, close] { supporter->CloseButtonClick(close); });
    });
    close->setFocus();

    FitToControls(window);
    AnchorChild(memo, akLeft | akTop | akRight | akBottom);
    if (!closeLeft)
        close->move((window->ClientWidth() - close->width()) / 2, close->y());
    AnchorChild(close, akBottom);
    return {memo, close};
}

// The control a display's place holds now, if any.
template <class T> T *current(const std::function<T *()> &place)
{
    return place ? place() : nullptr;
}

// Written without undo steps: a live display would otherwise keep every reading it was ever given.
void replaceBlock(QTextDocument *document, int index, const QString &line)
{
    const bool undoRedo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    while (document->blockCount() <= index)
        cursor.insertBlock();
    const QTextBlock block = document->findBlockByNumber(index);
    cursor.setPosition(block.position());
    cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    cursor.insertText(line);
    cursor.endEditBlock();
    document->setUndoRedoEnabled(undoRedo);
}

} // namespace

void TCalibDisplays::Add(const TCalibDisplay &display)
{
    if (Count() >= Capacity)
        throw std::length_error("No room for more than 256 calibration displays");
    displays_.push_back(display);
}

TSetupSupporter::TSetupSupporter(QObject *owner) : timerWindow_(new TimerWindow(this))
{
    if (owner)
        Owner::SetOwner(this, owner);
}

// The timer dies with its window; nothing may restart it now.
TSetupSupporter::~TSetupSupporter()
{
    calibrating_ = false;
    if (timerId_)
        timerWindow_->killTimer(timerId_);
}

void TSetupSupporter::SetOnBeginCalib(const TNotifyEvent &value)
{
    onBeginCalib_ = value;
    UpdateTimer();
}

void TSetupSupporter::SetCalibrating(bool value)
{
    if (calibrating_ == value)
        return;
    calibrating_ = value;
    UpdateTimer();
}

void TSetupSupporter::AppIdle()
{
    TApplication::Instance()->SetOnIdle({});
    BuildWindows();
}

void TSetupSupporter::BuildWindows()
{
    // A supporter outside a form has no window to furnish.
    auto *mainWindow = qobject_cast<TForm *>(Owner::OwnerOf(this));
    if (!mainWindow)
        return;
    const QString card = CardName();
    TLabel *header = buildHeader(mainWindow);
    buildHelpWindow(mainWindow, card);
    buildSupportWindow(mainWindow);
    // The installed-cards window belongs to hosts that list their cards; without a list the cards count as
    // found.
    const bool cardsFound = onGetCardString_.Assigned() ? buildPCIForm(mainWindow, card) : true;
    header->SetCaption(HeaderCaption(card, bSeries_, cardsFound));

    showHelpPending_ = true;
    UpdateTimer();
}

TLabel *TSetupSupporter::buildHeader(TForm *mainWindow)
{
    using namespace Vcl;
    auto *header = new TLabel(mainWindow);
    HeaderLabel = header;
    header->setObjectName(QStringLiteral("HeaderLabel"));
    header->SetAlign(alTop);
    header->SetAlignment(taCenter);
    setLabelFont(header, QStringLiteral("Tahoma"), 18, fsBold, Colors::clBlack);
    header->setParent(mainWindow->ClientWidget());
    header->show();
    return header;
}

void TSetupSupporter::buildHelpWindow(TForm *mainWindow, const QString &card)
{
    using namespace Vcl;
    auto *help = new THelpForm(mainWindow);
    HelpForm = help;
    help->setObjectName(QStringLiteral("HelpForm"));
    help->SetCaption(tr("Instructions for Settings utility"));

    auto *helpLabel = new TLabel(help);
    help->HelpLabel = helpLabel;
    helpLabel->setObjectName(QStringLiteral("HelpLabel"));
    helpLabel->setParent(help->ClientWidget());
    helpLabel->SetAlign(alTop);
    helpLabel->SetAlignment(taCenter);
    helpLabel->SetCaption(tr("How to use this program"));
    setLabelFont(helpLabel, QStringLiteral("Verdana"), 12, fsBold);
    helpLabel->show();

    auto *helpRich = new QTextEdit(help->ClientWidget());
    Owner::SetOwner(helpRich, help);
    help->HelpRich = helpRich;
    helpRich->setObjectName(QStringLiteral("HelpRich"));
    helpRich->setAccessibleName(helpLabel->Caption());
    helpRich->setGeometry(0, 24, 305, 73);
    helpRich->setReadOnly(true);
    helpRich->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette background = helpRich->palette();
    background.setColor(QPalette::Base, ToQColor(TColor{0xDDDDDD}));
    helpRich->setPalette(background);
    helpRich->show();
    ReadRichText(HelpText(companyName_, card, bSeries_, multiPort_, onGetCardString_.Assigned()).toLatin1(),
                 *helpRich->document());
    // The text went in behind the view's cursor, which it left at the end: the reader starts at the top.
    helpRich->moveCursor(QTextCursor::Start);

    auto *start = makeButton(help, "StartButton", tr("Start"), QRect(0, 105, 173, 25));
    help->StartButton = start;
    start->setDefault(true);
    QWidget::setTabOrder(start, helpRich);
    connect(start, &QPushButton::clicked, help,
            [help, start] { TApplication::RunHandler([help, start] { help->StartButtonClick(start); }); });
    start->setFocus();

    SetClientSize(help, QSize(helpRich->width(), help->ClientHeight()));
    FitToControls(help);
    SetClientSize(help, QSize(help->ClientWidth(), help->ClientHeight() + 8));
    AnchorChild(helpRich, akLeft | akTop | akRight | akBottom);
    start->move((help->ClientWidth() - start->width()) / 2, start->y());
    AnchorChild(start, akBottom);
    // Scaled for the monitor it opens on: it is centred on the main window.
    SetClientSize(help, ScaledHelpClientSize(QSize(help->ClientWidth(), help->ClientHeight()),
                                             Screen::GeometryOf(mainWindow).size()));
}

void TSetupSupporter::buildSupportWindow(TForm *mainWindow)
{
    auto *tech = new TTechForm(mainWindow);
    TechForm = tech;
    tech->setObjectName(QStringLiteral("TechForm"));
    tech->SetCaption(tr("Technical Support"));

    const MemoWindowControls techControls =
        buildMemoWindow(this, tech, "TechMemo", std::nullopt, [this](QPlainTextEdit *memo) {
            memo->setPlainText(SupportText(companyName_, callHow_).replace(CRLF, QStringLiteral("\n")));
        });
    tech->TechMemo = techControls.memo;
    tech->CloseButton = techControls.close;
}

bool TSetupSupporter::buildPCIForm(TForm *mainWindow, const QString &card)
{
    using namespace Vcl;
    if (TMainMenu *menu = mainWindow->Menu()) {
        TMenuItem *items = menu->Items();
        for (int i = 0; i < items->Count(); ++i) {
            TMenuItem *file = items->Item(i);
            //: Must match the File menu's caption in the form definition's translation.
            if (file->Caption() != tr("&File"))
                continue;
            auto *entry = new TMenuItem(file);
            entry->setObjectName(QStringLiteral("DisplayPCI"));
            //: %1 is the card's name.
            entry->SetCaption(tr("Display %1 Cards Installed").arg(card));
            entry->SetOnClick(
                TNotifyEvent::Bind(this, &TSetupSupporter::DisplayPCIClick, QStringLiteral("DisplayPCIClick")));
            file->Insert(0, entry);
            break;
        }
    }

    auto *cards = new TPCIForm(mainWindow);
    PCIForm = cards;
    cards->setObjectName(QStringLiteral("PCIForm"));
    //: %1 is the card's name.
    cards->SetCaption(tr("%1 Cards installed").arg(card));
    // Shown before it has controls: it opens with a new empty window's size, which places Close.
    cards->show();

    // Close is centred on the window's width without the frame, which the window manager may not have drawn yet.
    const MemoWindowControls cardsControls =
        buildMemoWindow(this, cards, "PCIMemo", (cards->width() - CloseSize.width()) / 2, [](QPlainTextEdit *memo) {
            TFont font;
            font.SetName(QStringLiteral("Tahoma"));
            font.SetSize(10);
            font.SetStyle(fsBold);
            memo->setFont(font.ToQFont());
        });
    cards->PCIMemo = cardsControls.memo;
    cards->CloseButton = cardsControls.close;
    QPlainTextEdit *memo = cardsControls.memo;

    LLPELKDRV::BindDriver();
    const int count = LLPELKDRV::CardCount();
    bool found = false;
    if (count > 0) {
        memo->clear();
        for (int index = 0; index < count; ++index) {
            QString line;
            Raise(onGetCardString_, this, index, &line);
            if (line.isEmpty())
                continue;
            memo->appendPlainText(line);
            found = true;
        }
    }
    if (!found)
        memo->setPlainText(tr("No Card Found"));
    memo->moveCursor(QTextCursor::Start);
    return found;
}

void TSetupSupporter::UpdateTimer()
{
    if (timerId_) {
        timerWindow_->killTimer(timerId_);
        timerId_ = 0;
    }
    if (!calibrating_ && !showHelpPending_)
        return;
    timerId_ = timerWindow_->startTimer(TimerInterval);
    if (!timerId_)
        throw EOutOfResources("Not enough timers available");
}

void TSetupSupporter::WndProc(TMessage &message)
{
    if (message.Msg != WM_TIMER) {
        message.Result = 0;
        return;
    }
    TApplication::RunHandler([this] { TimerTick(); });
}

void TSetupSupporter::TimerTick()
{
    if (showHelpPending_) {
        if (HelpForm)
            ShowInFront(HelpForm);
        showHelpPending_ = false;
        UpdateTimer();
        return;
    }
    CalibrationTick();
}

void TSetupSupporter::CalibrationTick()
{
    Raise(onBeginCalib_, this);
    if (!onGetCalibString_.Assigned()) {
        SetCalibrating(false);
        TApplication::Instance()->MessageBox(tr("Error: calibration begun, but OnGetCalibString isn't assigned."),
                                             tr("OnGetCalibString Not Assigned"), QMessageBox::Warning,
                                             QMessageBox::Ok);
        StopCalibration();
        return;
    }
    // By index, re-reading the count: the host's handlers may change the list meanwhile.
    for (int i = 0; i < CalibDisplays.Count(); ++i)
        if (QWidget *control = current(CalibDisplays[i].HideControl))
            control->hide();
    bool itsAllBad = true;
    for (int channel = 0; channel < channels_; ++channel) {
        QString text;
        Raise(onGetCalibString_, this, quint8(channel), &itsAllBad, &text);
        SetChannelLine(channel, text);
    }
    if (!itsAllBad)
        return;
    SetCalibrating(false);
    const QMessageBox::StandardButton answer = TApplication::Instance()->MessageBox(
        tr("Total A/D failure. The card may not be installed, or it may be installed at a different base address."),
        tr("Total A/D failure"), QMessageBox::Warning, QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer == QMessageBox::Retry)
        SetCalibrating(true);
    else
        StopCalibration();
}

void TSetupSupporter::SetChannelLine(int channel, const QString &text)
{
    //: A calibration reading: the channel's number, a tab, then the reading.
    const QString line = tr("Channel %1").arg(channel) + u'\t' + text;
    for (int i = 0; i < CalibDisplays.Count(); ++i)
        if (QWidget *readings = current(CalibDisplays[i].Readings))
            ReplaceLine(readings, channel, line);
}

void TSetupSupporter::StopCalibration()
{
    if (changeButtons_) {
        for (int i = 0; i < CalibDisplays.Count(); ++i) {
            if (TButton *button = current(CalibDisplays[i].CalibButton)) {
                button->SetOnClick(onStartButtonClick_);
                button->SetCaption(tr("Start"));
            }
        }
    }
    SetCalibrating(false);
}

void TSetupSupporter::DisplayPCIClick(QObject *)
{
    if (PCIForm)
        ShowInFront(PCIForm);
}

void TSetupSupporter::CloseButtonClick(QObject *sender)
{
    auto *control = qobject_cast<QWidget *>(sender);
    if (QWidget *window = control ? ParentControl(control) : nullptr)
        window->hide();
}

QString HelpText(const QString &companyName, const QString &card, bool bSeries, bool multiPort, bool hasCardList)
{
    const QString name = richText(card, RichPiece::Text);
    // Each paragraph is translated whole, with its formatting groups: {\b ...} is bold, \cf1 yellow, \cf2 blue,
    // \cf3 red, \fs24 and \fs32 the font size.
    const auto paragraph = [](const QString &translation) {
        return richText(translation, RichPiece::Markup) + QStringLiteral(R"(\par\par)") + CRLF;
    };
    QString text =
        QStringLiteral(R"({\rtf1\ansi\ansicpg1252\deff0\deflang1033{\fonttbl{\f0\fswiss\fprq2\fcharset0 Verdana;}})"
                       R"({\colortbl\red64\green64\blue64;\red255\green255\blue64;\red64\green64\blue255;)"
                       R"(\red255\green64\blue64;}\viewkind4\uc1\pard\f0\fs32\cf0)") +
        CRLF + QStringLiteral(R"({\b )");
    //: The help text's heading: %1 is the maker's name, %2 the card's.
    const QString heading =
        bSeries ? TSetupSupporter::tr("%1 %2 Series Settings Program") : TSetupSupporter::tr("%1 %2 Settings Program");
    text += richText(heading, RichPiece::Markup).arg(richText(companyName, RichPiece::Text), name);
    text += QStringLiteral(R"(}\par\par\fs24)") + CRLF;
    text += paragraph(
        TSetupSupporter::tr("This program will help you configure the option jumpers and settings associated with "
                            "this product. You should have the product in-hand when first using this program."));
    //: Rich text: keep the groups in braces and their markup (\cf1 yellow, \cf2 blue, \cf3 red, \b bold, \fs24 size).
    text += paragraph(TSetupSupporter::tr(
        "{\\cf1\\fs24\\b Yellow circles} provide information on configuring jumpers and switches."));
    //: Rich text: keep the groups in braces and their markup (\cf1 yellow, \cf2 blue, \cf3 red, \b bold, \fs24 size).
    text += paragraph(
        TSetupSupporter::tr("{\\cf2\\fs24\\b Blue circles} are informational only. They provide information on "
                            "standard and optional features of the product family."));
    //: Rich text: keep the groups in braces and their markup (\cf1 yellow, \cf2 blue, \cf3 red, \b bold, \fs24 size).
    text += paragraph(
        TSetupSupporter::tr("{\\cf3\\fs24\\b Red circles} handle calibration and types of configuration that require "
                            "actually controlling the hardware device. Run this settings program again once the card "
                            "is installed. Repeat the {\\cf1 setup circles} (using the same settings) to configure "
                            "this program, then perform the {\\cf3 calibration circles}."));
    //: Rich text: keep the groups in braces and their markup (\cf1 yellow, \cf2 blue, \cf3 red, \b bold, \fs24 size).
    text += paragraph(
        TSetupSupporter::tr("Mouse over the highlight circles to see configuration or information popups for "
                            "{\\cf1 setup}, {\\cf2 features}, and {\\cf3 calibration}. Click a highlight circle to "
                            "make its popup remain on-screen. You can have all or as many of these popups onscreen "
                            "at the same time as you desire."));
    if (multiPort) {
        //: \emdash is a dash; the two spaces after it belong to the markup.
        text += paragraph(
            TSetupSupporter::tr("{\\fs32\\b Note:} Make sure to set the jumpers for each option group \\emdash  the "
                                "configuration options for each port are handled identically; this program only shows "
                                "the setup once, but you need to perform this setup for each group of options on your "
                                "device."));
    }
    if (hasCardList) {
        //: %1 is the card's name; the quoted menu item must match its caption.
        text +=
            paragraph(TSetupSupporter::tr("To see a list of %1 cards installed, click \"Display %1 Cards Installed\" "
                                          "under the File menu."))
                .arg(name);
    }
    text += u'}';
    return text;
}

QString SupportText(const QString &companyName, const QString &callHow)
{
    //: %1 is the maker's name, %2 says when and where to call, as the form definition puts it.
    return TSetupSupporter::tr("There are several ways to get technical support. First and fastest is to skim the "
                               "relevant sections of the manual. However, some questions require personal "
                               "assistance, and %1 stands ready to provide that help. You can call us %2 for any "
                               "of your product questions.")
               .arg(companyName, callHow) +
           CRLF + CRLF +
           //: %1 is the maker's name.
           TSetupSupporter::tr("In order to provide the best and fastest support possible, we ask that you be "
                               "at your computer when you call, and have the %1 product manual and Software "
                               "Master CD at hand.")
               .arg(companyName);
}

QString HeaderCaption(const QString &card, bool bSeries, bool cardsFound)
{
    //: %1 is the card's name.
    if (cardsFound)
        return (bSeries ? TSetupSupporter::tr("%1 Series Settings Program")
                        : TSetupSupporter::tr("%1 Settings Program"))
            .arg(card);
    //: %1 is the card's name.
    return (bSeries ? TSetupSupporter::tr("No %1 Series Card Found") : TSetupSupporter::tr("No %1 Found")).arg(card);
}

void ReplaceLine(QWidget *control, int index, const QString &line)
{
    if (index < 0)
        throw std::out_of_range("A line number cannot be negative");
    if (auto *memo = qobject_cast<QPlainTextEdit *>(control)) {
        replaceBlock(memo->document(), index, line);
    } else if (auto *rich = qobject_cast<QTextEdit *>(control)) {
        replaceBlock(rich->document(), index, line);
    } else if (auto *list = qobject_cast<QListWidget *>(control)) {
        while (list->count() <= index)
            list->addItem(QString());
        list->item(index)->setText(line);
    } else {
        throw std::invalid_argument(std::string("A ") + control->metaObject()->className() +
                                    " shows no text lines to write readings into");
    }
}

QSize ScaledHelpClientSize(QSize client, QSize screen)
{
    const double factor = std::max(1.0, std::min(screen.width() / 800.0, screen.height() / 450.0));
    // nearbyint rounds in the default mode: to nearest, ties to even.
    const int width = int(std::nearbyint(client.width() * factor));
    const int height = int(std::nearbyint(client.height() * factor));
    return QSize(width, height);
}

void FitToControls(TForm *form)
{
    QWidget *client = form->ClientWidget();
    QList<QWidget *> controls;
    QRect box;
    for (QWidget *control : client->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (control->isHidden() || control->isWindow())
            continue;
        controls.append(control);
        box |= control->geometry();
    }
    if (controls.isEmpty())
        return;
    for (QWidget *control : std::as_const(controls))
        control->move(control->pos() - box.topLeft());
    SetClientSize(form, box.size());
}

void SetClientSize(TForm *form, QSize size)
{
    QWidget *client = form->ClientWidget();
    const QSize before = client->size();
    form->resize(size);
    client->setGeometry(QRect(QPoint(0, 0), size));
    // A hidden widget hears of its new size only when shown; its controls must follow now.
    if (!client->isVisible() && before != size) {
        QResizeEvent resize(size, before);
        QCoreApplication::sendEvent(client, &resize);
    }
}
