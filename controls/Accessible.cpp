#include "controls/Accessible.h"

#include "controls/BoardHighlight.h"
#include "controls/BoardImage.h"
#include "controls/PopupForm.h"
#include "controls/RadioPanel.h"
#include "controls/ThreeJumper.h"
#include "platform/Application.h"
#include "platform/Image.h"
#include "platform/Label.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <array>
#include <limits>

namespace {

// The board image the circle lies on, of that very class, or null.
const TBoardImage *boardOf(const TBoardHighlight *circle)
{
    return static_cast<const TBoardImage *>(circle->Board());
}

// A control of ours that a screen reader presses as it would a push button: "Press" is its click. The click comes
// once the bus's call has been answered, as a push button's does, and its errors go to the exception report.
template <class Control> class AccessiblePressable : public QAccessibleWidget
{
public:
    explicit AccessiblePressable(Control *control) : QAccessibleWidget(control, QAccessible::Button) {}

    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }

    void doAction(const QString &action) override
    {
        if (action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        QTimer::singleShot(0, control(), [pressed = QPointer<Control>(control())] {
            TApplication::RunHandler([&] {
                if (pressed)
                    pressed->Click();
            });
        });
    }

protected:
    Control *control() const { return static_cast<Control *>(widget()); }
};

class AccessibleCircle : public AccessiblePressable<TBoardHighlight>
{
public:
    using AccessiblePressable::AccessiblePressable;

    QString text(QAccessible::Text type) const override
    {
        const TBoardHighlight *circle = control();
        // A name given to the circle other than its title is kept as given.
        if (type == QAccessible::Name &&
            (circle->accessibleName().isEmpty() || circle->accessibleName() == circle->DisplayTitle()))
            return CircleName(circle);
        if (type == QAccessible::Description && circle->accessibleDescription().isEmpty())
            return PopupText(circle);
        return QAccessibleWidget::text(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (const TBoardImage *board = boardOf(control())) {
            state.focusable = true;
            // The walk stops at a group, and its focus is on one circle of it, the one the walk went to.
            state.focused = board->hasFocus() && board->WalkedCircle() == control();
        }
        return state;
    }
};

class AccessibleBoard : public QAccessibleWidget
{
public:
    explicit AccessibleBoard(TBoardImage *board) : QAccessibleWidget(board, QAccessible::Grouping) {}

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Name && widget()->accessibleName().isEmpty())
            return QCoreApplication::translate("Accessible", "Board");
        return QAccessibleWidget::text(type);
    }

    // While the walk is on a circle, the focus is that circle's, not the board's.
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (walked())
            state.focused = false;
        return state;
    }

    QAccessibleInterface *focusChild() const override
    {
        if (TBoardHighlight *circle = walked())
            return QAccessible::queryAccessibleInterface(circle);
        return QAccessibleWidget::focusChild();
    }

private:
    TBoardHighlight *walked() const
    {
        const auto *board = static_cast<const TBoardImage *>(widget());
        return board->hasFocus() ? board->WalkedCircle() : nullptr;
    }
};

class AccessibleJumper : public AccessiblePressable<TThreeJumper>
{
public:
    using AccessiblePressable::AccessiblePressable;

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Name)
            return JumperName(control());
        if (type == QAccessible::Description && control()->accessibleDescription().isEmpty())
            return JumperStateText(control());
        if (type == QAccessible::Value)
            return JumperPositionWord(control());
        return QAccessibleWidget::text(type);
    }

    QString localizedActionDescription(const QString &action) const override
    {
        if (action == pressAction())
            return QCoreApplication::translate("Accessible", "Moves the cap on");
        return QAccessibleWidget::localizedActionDescription(action);
    }
};

// A popup puts the keyboard on its info panel: there the panel goes by the popup's title and is described by its
// text, so that a screen reader arriving with the keyboard says what the popup is about.
class AccessiblePanel : public QAccessibleWidget
{
public:
    explicit AccessiblePanel(TRadioPanel *panel) : QAccessibleWidget(panel, QAccessible::Grouping) {}

    QString text(QAccessible::Text type) const override
    {
        const auto *panel = static_cast<const TRadioPanel *>(widget());
        if (type == QAccessible::Name && panel->accessibleName().isEmpty() && panel->InPopup())
            return panel->window()->windowTitle();
        if (type == QAccessible::Description && panel->accessibleDescription().isEmpty())
            return panel->Lines().join(u'\n');
        return QAccessibleWidget::text(type);
    }
};

// A picture is read out by what it shows, in the words its definition gives.
class AccessibleImage : public QAccessibleWidget
{
public:
    explicit AccessibleImage(TImage *image) : QAccessibleWidget(image, QAccessible::Graphic) {}

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<const TImage *>(widget())->Description();
        return QAccessibleWidget::text(type);
    }
};

// Qt asks with the class names of the object's class and its bases, the most derived first.
QAccessibleInterface *accessibleControl(const QString &className, QObject *object)
{
    if (className == QLatin1String(TBoardHighlight::staticMetaObject.className()))
        if (auto *circle = qobject_cast<TBoardHighlight *>(object))
            return new AccessibleCircle(circle);
    if (className == QLatin1String(TBoardImage::staticMetaObject.className()))
        if (auto *board = qobject_cast<TBoardImage *>(object))
            return new AccessibleBoard(board);
    if (className == QLatin1String(TRadioPanel::staticMetaObject.className()))
        if (auto *panel = qobject_cast<TRadioPanel *>(object))
            return new AccessiblePanel(panel);
    if (className == QLatin1String(TImage::staticMetaObject.className()))
        if (auto *image = qobject_cast<TImage *>(object))
            return new AccessibleImage(image);
    if (className == QLatin1String(TThreeJumper::staticMetaObject.className()))
        if (auto *jumper = qobject_cast<TThreeJumper *>(object))
            return new AccessibleJumper(jumper);
    return nullptr;
}

// The pins' centres in the control's coordinates, as its picture shows them: the picture is drawn lying and
// then turned to the orientation.
std::array<QPointF, 3> pinCentres(const TThreeJumper *jumper)
{
    const bool upright = IsUprightOrientation(jumper->Orientation());
    const int w = upright ? jumper->height() : jumper->width();
    const int h = upright ? jumper->width() : jumper->height();
    const TJumperMeasures m = JumperMeasures(w, h);
    const std::array<QPointF, 3> lying{QPointF(m.P, m.Cy), QPointF(m.Cx, m.Cy), QPointF(w - m.P, m.Cy)};
    std::array<QPointF, 3> shown;
    for (size_t i = 0; i < lying.size(); ++i) {
        const qreal x = lying[i].x();
        const qreal y = lying[i].y();
        switch (jumper->Orientation()) {
        case TThreeJumper::otUp:
            shown[i] = {x, y};
            break;
        case TThreeJumper::otDown:
            shown[i] = {w - 1 - x, h - 1 - y};
            break;
        case TThreeJumper::otLeft:
            shown[i] = {y, w - 1 - x};
            break;
        case TThreeJumper::otRight:
            shown[i] = {h - 1 - y, x};
            break;
        }
    }
    return shown;
}

} // namespace

void InstallAccessibleControls()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(accessibleControl);
}

QString CircleName(const TBoardHighlight *circle)
{
    const TBoardImage *board = boardOf(circle);
    QList<TBoardHighlight *> group;
    if (board)
        for (TBoardHighlight *member : board->Circles())
            if (member == circle || circle->InGroupWith(member))
                group.append(member);
    if (group.size() < 2)
        return circle->DisplayTitle();
    //: A circle among the group's circles of one part: %1 is the part's title, %2 the circle's place, %3 how many.
    return QCoreApplication::translate("Accessible", "%1, %2 of %3")
        .arg(circle->DisplayTitle())
        .arg(group.indexOf(circle) + 1)
        .arg(group.size());
}

QString JumperName(const TThreeJumper *jumper)
{
    if (!jumper->accessibleName().isEmpty())
        return jumper->accessibleName();
    const QWidget *parent = jumper->parentWidget();
    if (!parent)
        return QCoreApplication::translate("Accessible", "Jumper");
    int number = 0;
    int count = 0;
    for (const QObject *child : parent->children()) {
        if (!qobject_cast<const TThreeJumper *>(child))
            continue;
        ++count;
        if (child == jumper)
            number = count;
    }
    return count > 1 ? QCoreApplication::translate("Accessible", "Jumper %1").arg(number)
                     : QCoreApplication::translate("Accessible", "Jumper");
}

// Of its parent's labels, the one nearest the pair of pins the cap joins among those on that pair's side: along the
// pins' line, at least halfway from the middle pin to the pair. That takes a word printed beyond the pair as well as
// one printed over it, as a column heading; a label beside the middle pin names neither pair.
QString JumperPositionWord(const TThreeJumper *jumper)
{
    const QWidget *parent = jumper->parentWidget();
    if (!parent || jumper->JumperState() == TThreeJumper::jsOpen)
        return {};
    const std::array<QPointF, 3> pins = pinCentres(jumper);
    const QPointF offset = jumper->pos();
    const QPointF middle = pins[1] + offset;
    const QPointF pair =
        (jumper->JumperState() == TThreeJumper::jsLeft ? (pins[0] + pins[1]) : (pins[1] + pins[2])) / 2 + offset;
    const QPointF beyond = pair - middle;
    const qreal reach = QPointF::dotProduct(beyond, beyond);
    QString word;
    qreal nearest = std::numeric_limits<qreal>::max();
    for (const QObject *child : parent->children()) {
        const auto *label = qobject_cast<const TLabel *>(child);
        if (!label || label->DisplayText().trimmed().isEmpty())
            continue;
        const QPointF centre = QRectF(label->geometry()).center();
        if (reach <= 0 || QPointF::dotProduct(centre - middle, beyond) < reach / 2)
            continue;
        const qreal distance = (centre - pair).manhattanLength();
        if (distance < nearest) {
            nearest = distance;
            word = label->DisplayText().trimmed();
        }
    }
    return word;
}

QString JumperStateText(const TThreeJumper *jumper)
{
    if (jumper->JumperState() == TThreeJumper::jsOpen)
        return QCoreApplication::translate("Accessible", "The cap is off");
    const QString pins = jumper->JumperState() == TThreeJumper::jsLeft
                             ? QCoreApplication::translate("Accessible", "pins 1 and 2")
                             : QCoreApplication::translate("Accessible", "pins 2 and 3");
    const QString word = JumperPositionWord(jumper);
    //: %1 says which pins, %2 is the label printed by them on the board (VBUS, VEXT).
    return word.isEmpty() ? QCoreApplication::translate("Accessible", "The cap joins %1").arg(pins)
                          : QCoreApplication::translate("Accessible", "The cap joins %1: %2").arg(pins, word);
}
