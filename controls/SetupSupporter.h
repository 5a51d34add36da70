#pragma once

#include "controls/PCIForm.h"
#include "platform/Events.h"
#include "platform/Messages.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>
#include <stdexcept>
#include <vector>

class QWidget;
class TButton;
class TLabel;
class THelpForm;
class TTechForm;

// A host's answer for one installed card: the text of its line (empty: no line) through the last argument.
using TPCIEvent = TEvent<QObject *, int, QString *>;
Q_DECLARE_METATYPE(TPCIEvent)
// A host's reading of one calibration channel: the shared all-bad flag, which a good reading clears, and
// the text to show through the last argument.
using TCalibEvent = TEvent<QObject *, quint8, bool *, QString *>;
Q_DECLARE_METATYPE(TCalibEvent)

// The platform cannot give what was asked of it, such as a timer.
class EOutOfResources : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One of the host's calibration displays. Each field is the place where the host keeps one of its controls,
// asked every time the control is used, so the host may replace the control meanwhile. An empty place, or
// one that holds no control, is passed over.
struct TCalibDisplay
{
    // Line n shows channel n: a QPlainTextEdit, QTextEdit or QListWidget.
    std::function<QWidget *()> Readings;
    // Put back to "Start" and the host's start handler when calibration stops.
    std::function<TButton *()> CalibButton;
    // Hidden on every calibration tick.
    std::function<QWidget *()> HideControl;
};

// The host's calibration displays, which the supporter only reads.
class TCalibDisplays
{
public:
    static constexpr int Capacity = 256;

    int Count() const { return int(displays_.size()); }
    // Throws std::out_of_range outside 0..Count() - 1.
    const TCalibDisplay &operator[](int index) const { return displays_.at(std::size_t(index)); }
    // Throws std::length_error when the list already holds Capacity displays.
    void Add(const TCalibDisplay &display);
    void Clear() { displays_.clear(); }

private:
    std::vector<TCalibDisplay> displays_;
};

// The product-independent furniture of the settings guide, built from the values below on the first idle
// moment: the header line across the main window, the help window with the tour's Start button and the
// technical-support window. One timer on a hidden object shows the help window once and paces a calibration.
class TSetupSupporter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString CompanyName READ CompanyName WRITE SetCompanyName)
    Q_PROPERTY(QString CardNameA READ CardNameA WRITE SetCardNameA)
    Q_PROPERTY(QString CardNameB READ CardNameB WRITE SetCardNameB)
    Q_PROPERTY(bool UseCardNameB READ UseCardNameB WRITE SetUseCardNameB)
    Q_PROPERTY(QString CallHow READ CallHow WRITE SetCallHow)
    Q_CLASSINFO("Translated", "CallHow")
    Q_PROPERTY(bool MultiPort READ MultiPort WRITE SetMultiPort)
    Q_PROPERTY(int Channels READ Channels WRITE SetChannels)
    Q_PROPERTY(bool ChangeButtons READ ChangeButtons WRITE SetChangeButtons)
    Q_PROPERTY(bool bSeries READ bSeries WRITE SetbSeries)
    Q_PROPERTY(TNotifyEvent OnBeginCalib READ OnBeginCalib WRITE SetOnBeginCalib)
    Q_PROPERTY(TPCIEvent OnGetCardString READ OnGetCardString WRITE SetOnGetCardString)
    Q_PROPERTY(TCalibEvent OnGetCalibString READ OnGetCalibString WRITE SetOnGetCalibString)
    Q_PROPERTY(TNotifyEvent OnStopButtonClick READ OnStopButtonClick WRITE SetOnStopButtonClick)
    Q_PROPERTY(TNotifyEvent OnStartButtonClick READ OnStartButtonClick WRITE SetOnStartButtonClick)
public:
    static constexpr int TimerInterval = 100;

    explicit TSetupSupporter(QObject *owner = nullptr);
    ~TSetupSupporter() override;

    QString CompanyName() const { return companyName_; }
    void SetCompanyName(const QString &value) { companyName_ = value; }
    QString CardNameA() const { return cardNameA_; }
    void SetCardNameA(const QString &value) { cardNameA_ = value; }
    QString CardNameB() const { return cardNameB_; }
    void SetCardNameB(const QString &value) { cardNameB_ = value; }
    bool UseCardNameB() const { return useCardNameB_; }
    void SetUseCardNameB(bool value) { useCardNameB_ = value; }
    QString CallHow() const { return callHow_; }
    void SetCallHow(const QString &value) { callHow_ = value; }
    bool MultiPort() const { return multiPort_; }
    void SetMultiPort(bool value) { multiPort_ = value; }
    // A byte: values outside 0..255 are clamped.
    int Channels() const { return channels_; }
    void SetChannels(int value) { channels_ = quint8(qBound(0, value, 255)); }
    bool ChangeButtons() const { return changeButtons_; }
    void SetChangeButtons(bool value) { changeButtons_ = value; }
    bool bSeries() const { return bSeries_; }
    void SetbSeries(bool value) { bSeries_ = value; }
    TNotifyEvent OnBeginCalib() const { return onBeginCalib_; }
    // Restarts the timer's period.
    void SetOnBeginCalib(const TNotifyEvent &value);
    TPCIEvent OnGetCardString() const { return onGetCardString_; }
    void SetOnGetCardString(const TPCIEvent &value) { onGetCardString_ = value; }
    TCalibEvent OnGetCalibString() const { return onGetCalibString_; }
    void SetOnGetCalibString(const TCalibEvent &value) { onGetCalibString_ = value; }
    TNotifyEvent OnStopButtonClick() const { return onStopButtonClick_; }
    void SetOnStopButtonClick(const TNotifyEvent &value) { onStopButtonClick_ = value; }
    TNotifyEvent OnStartButtonClick() const { return onStartButtonClick_; }
    void SetOnStartButtonClick(const TNotifyEvent &value) { onStartButtonClick_ = value; }

    // CardNameB when UseCardNameB, else CardNameA.
    QString CardName() const { return useCardNameB_ ? cardNameB_ : cardNameA_; }

    // Set once the windows are built; the next tick shows the help window and clears it.
    bool ShowHelpPending() const { return showHelpPending_; }
    bool Calibrating() const { return calibrating_; }
    // The timer runs while a calibration does.
    void SetCalibrating(bool value);

    // What BuildWindows makes, owned by the main window; empty until then. PCIForm exists only for a host
    // that lists its installed cards.
    QPointer<TLabel> HeaderLabel;
    QPointer<TPCIForm> PCIForm;
    QPointer<THelpForm> HelpForm;
    QPointer<TTechForm> TechForm;

    // Builds everything on the main window (the owner), once.
    void BuildWindows();

    // Stops the timer and starts it again for a full period while the help window waits for its first
    // showing or a calibration runs. Throws EOutOfResources when the platform has no timer to give.
    void UpdateTimer();

    // The hidden window's message handler: a timer message runs TimerTick, and whatever that raises goes to
    // the application's exception report.
    void WndProc(TMessage &message);

    TCalibDisplays CalibDisplays;

    // Writes "Channel <n>", a TAB and the text into line n of every display's Readings.
    void SetChannelLine(int channel, const QString &text);
    // Hands every display's button back to the host's start handler with the caption "Start" (only with
    // ChangeButtons), then ends the calibration.
    void StopCalibration();

public slots:
    // The application's idle handler: unhooks itself, so it runs once, and builds the windows.
    void AppIdle();
    // Hides the window of the control that sent the click.
    void CloseButtonClick(QObject *sender);
    // The File menu's entry for the installed-cards window: shows it and brings it to the front.
    void DisplayPCIClick(QObject *sender);

protected:
    void TimerTick();
    // One tick of a running calibration.
    virtual void CalibrationTick();

private:
    // The steps of BuildWindows: the header label across the main window's top (captioned once the cards are
    // counted), the help window with its Start button, and the technical-support window.
    TLabel *buildHeader(TForm *mainWindow);
    void buildHelpWindow(TForm *mainWindow, const QString &card);
    void buildSupportWindow(TForm *mainWindow);
    // Lists the cards the driver library counts in a new installed-cards window, with an entry at the top of
    // the File menu; answers whether any card gave a line.
    bool buildPCIForm(TForm *mainWindow, const QString &card);

    QString companyName_;
    QString cardNameA_;
    QString cardNameB_;
    bool useCardNameB_ = false;
    QString callHow_;
    bool multiPort_ = false;
    quint8 channels_ = 8;
    bool changeButtons_ = true;
    bool bSeries_ = true;
    TPCIEvent onGetCardString_;
    TCalibEvent onGetCalibString_;
    TNotifyEvent onStopButtonClick_;
    TNotifyEvent onStartButtonClick_;
    bool showHelpPending_ = false;
    bool calibrating_ = false;
    QObject *timerWindow_;
    int timerId_ = 0;
    TNotifyEvent onBeginCalib_;
};

// The texts, from the supporter's values (card: the card name in use; hasCardList: the host lists its
// installed cards). The help text is rich text; the support text's paragraphs are parted by CR LF.
QString HelpText(const QString &companyName, const QString &card, bool bSeries, bool multiPort, bool hasCardList);
QString SupportText(const QString &companyName, const QString &callHow);
QString HeaderCaption(const QString &card, bool bSeries, bool cardsFound);

// Replaces line 'index' of a control that shows text lines (QPlainTextEdit, QTextEdit, QListWidget), first
// adding empty lines where it has fewer. Throws std::invalid_argument for a control of any other kind.
void ReplaceLine(QWidget *control, int index, const QString &line);

// The help window's client size on a screen of the given size: scaled by the smaller of width / 800 and
// height / 450, never below 1, rounded half to even.
QSize ScaledHelpClientSize(QSize client, QSize screen);

// Moves the form's shown controls so that their bounding box starts at the client origin and gives the
// client area the size of that box.
void FitToControls(TForm *form);
// Gives the client area of a form without a menu bar the size at once, with its anchored and aligned
// controls following, also while the form is hidden.
void SetClientSize(TForm *form, QSize size);
