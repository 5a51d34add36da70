/*
 * Keeps child widgets in place relative to their parent's sides as the parent is resized.
 * AnchorChild records a child with a single keeper object per parent, which filters the parent's
 * resize events and has AnchoredGeometry work out the new rectangle, one axis at a time. Each
 * result starts from the geometry and parent size recorded at registration, so rounding does not
 * add up over many resizes.
 */
#include "platform/Anchors.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <cmath>

namespace {

int placeAxis(int start, int length, bool nearSide, bool farSide, int before, int after, int &newLength)
{
    newLength = length;
    if (nearSide && farSide) {
        // Start 10 and length 80 in a parent going from 100 to 150 give length 130; a shrink
        // beyond the length stops at 0.
        newLength = qMax(0, length + after - before);
        return start;
    }
    if (farSide)
        return start + after - before;
    if (nearSide)
        return start;
    if (before <= 0)
        return start;
    // With start 40, length 20 and a parent going from 100 to 200, the centre moves from 50 to 100
    // and the start becomes 90.
    const double centre = (start + length / 2.0) * after / before;
    return int(std::lround(centre - length / 2.0));
}

// One per parent: re-places the anchored children whenever the parent's size changes.
class AnchorKeeper : public QObject
{
public:
    explicit AnchorKeeper(QWidget *parent) : QObject(parent), parent_(parent)
    {
        setObjectName(QStringLiteral("qt_anchor_keeper"));
        parent->installEventFilter(this);
    }

    void add(QWidget *child, Vcl::TAnchors anchors)
    {
        // A QPointer empties when its widget is destroyed, so dead entries go here too; adding a
        // child again replaces its old record.
        entries_.removeIf([child](const Entry &entry) { return entry.child == child || !entry.child; });
        entries_.append({child, anchors, child->geometry(), parent_->size()});
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent_ && event->type() == QEvent::Resize)
            for (const Entry &entry : std::as_const(entries_))
                if (entry.child)
                    entry.child->setGeometry(
                        AnchoredGeometry(entry.original, entry.anchors, entry.parentSize, parent_->size()));
        return false;
    }

private:
    struct Entry
    {
        QPointer<QWidget> child;
        Vcl::TAnchors anchors;
        QRect original;
        QSize parentSize;
    };
    QWidget *parent_;
    QList<Entry> entries_;
};

} // namespace

QRect AnchoredGeometry(const QRect &original, Vcl::TAnchors anchors, QSize before, QSize after)
{
    int width = 0, height = 0;
    const int left = placeAxis(original.x(), original.width(), anchors.testFlag(Vcl::akLeft),
                               anchors.testFlag(Vcl::akRight), before.width(), after.width(), width);
    const int top = placeAxis(original.y(), original.height(), anchors.testFlag(Vcl::akTop),
                              anchors.testFlag(Vcl::akBottom), before.height(), after.height(), height);
    return QRect(left, top, width, height);
}

void AnchorChild(QWidget *child, Vcl::TAnchors anchors)
{
    QWidget *parent = child->parentWidget();
    if (!parent)
        return;
    // AnchorKeeper has no Q_OBJECT, so the type alone would match other QObject children; the name
    // singles out the keeper.
    auto *keeper = parent->findChild<AnchorKeeper *>(QStringLiteral("qt_anchor_keeper"), Qt::FindDirectChildrenOnly);
    if (!keeper)
        keeper = new AnchorKeeper(parent);
    keeper->add(child, anchors);
}
