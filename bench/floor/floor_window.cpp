// The floor of the start-up and hover benchmarks: the least Qt Widgets program that shows what Settings shows
// at start, the photograph centred in a maximised main window with a menu bar (File, Help) and one line of text.
// Built with the program's compiler flags and nothing of ours linked; the photograph is compiled in, as the
// program's is.
//
//   floor_window                               start, as Settings starts
//   floor_window --hover X,Y,W,H --popup X,Y,W,H
//       also a prepared tool window at the popup's place and size, shown while the pointer is over the hover
//       rectangle (screen coordinates), as a circle shows its popup
//   floor_window --tour X,Y,W,H[;X,Y,W,H...]
//       prepared tool windows, one a stop: Return shows the first, a click in the shown one shows the next, Esc
//       hides it

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace {

QRect rectangle(const QString &text)
{
    const QStringList numbers = text.split(QLatin1Char(','));
    if (numbers.size() != 4)
        return {};
    return QRect(numbers[0].toInt(), numbers[1].toInt(), numbers[2].toInt(), numbers[3].toInt());
}

std::unique_ptr<QWidget> preparedToolWindow(const QRect &geometry)
{
    auto window = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    window->setWindowTitle(QStringLiteral("Popup"));
    window->setGeometry(geometry);
    (void)window->winId(); // made now, as a prepared window is
    return window;
}

// Shows the prepared windows as the program's popups appear: on the pointer's motion into the hover rectangle, or
// one after another through a tour.
class PopupFloor : public QObject
{
public:
    QRect hover;
    std::vector<std::unique_ptr<QWidget>> windows;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (windows.empty())
            return false;
        if (!hover.isNull() && event->type() == QEvent::MouseMove) {
            const bool inside = hover.contains(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
            if (inside != windows.front()->isVisible())
                show(inside ? 0 : -1);
        } else if (hover.isNull() && event->type() == QEvent::KeyPress &&
                   static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return && shown_ < 0) {
            show(0);
        } else if (hover.isNull() && event->type() == QEvent::KeyPress &&
                   static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && shown_ >= 0) {
            show(-1);
        } else if (hover.isNull() && event->type() == QEvent::MouseButtonRelease && shown_ >= 0 &&
                   object == windows[size_t(shown_)].get()) {
            show((shown_ + 1) % int(windows.size()));
        }
        return false;
    }

private:
    void show(int index)
    {
        if (shown_ >= 0)
            windows[size_t(shown_)]->hide();
        shown_ = index;
        if (index < 0)
            return;
        windows[size_t(index)]->show();
        windows[size_t(index)]->activateWindow();
    }

    int shown_ = -1;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Setup"));
    window.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("&Exit"), &window, &QWidget::close);
    window.menuBar()->addMenu(QStringLiteral("&Help"))->addAction(QStringLiteral("&Technical Support"));
    QWidget central;
    central.setStyleSheet(QStringLiteral("background: white"));
    QVBoxLayout layout(&central);
    QLabel text(QStringLiteral("Move the pointer over a circle to learn about that part of the board."));
    QLabel picture;
    picture.setPixmap(QPixmap(QStringLiteral(":/board.jpg")));
    picture.setAlignment(Qt::AlignCenter);
    layout.addWidget(&text);
    layout.addWidget(&picture, 1);
    window.setCentralWidget(&central);

    PopupFloor popups;
    const QStringList arguments = QApplication::arguments();
    for (qsizetype index = 1; index + 1 < arguments.size(); ++index) {
        if (arguments[index] == QLatin1String("--hover"))
            popups.hover = rectangle(arguments[index + 1]);
        else if (arguments[index] == QLatin1String("--popup") || arguments[index] == QLatin1String("--tour"))
            for (const QString &stop : arguments[index + 1].split(QLatin1Char(';')))
                popups.windows.push_back(preparedToolWindow(rectangle(stop)));
    }
    if (!popups.windows.empty()) {
        window.setMouseTracking(true);
        central.setMouseTracking(true);
        text.setMouseTracking(true);
        picture.setMouseTracking(true);
        application.installEventFilter(&popups);
    }
    window.showMaximized();
    return QApplication::exec();
}
