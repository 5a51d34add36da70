/*
 * Gathers a board's circles and each circle's ring bitmaps with their rendering parameters.
 */
#include "support/RingBitmaps.h"

#include "controls/BoardHighlight.h"
#include "controls/BoardImage.h"

std::array<RingBitmap, 3> RingBitmapsOf(const TBoardHighlight *circle)
{
    // The entries point at the circle's bitmaps without copying them.
    return {RingBitmap{&circle->RestBitmap(), circle->RestStrength(), false},
            RingBitmap{&circle->WarmBitmap(), circle->WarmStrength(), false},
            RingBitmap{&circle->HotBitmap(), circle->HotStrength(), true}};
}

QList<TBoardHighlight *> CirclesOf(const TBoardImage *board)
{
    QList<TBoardHighlight *> circles;
    // Only direct children count, in the order the board holds them.
    for (QObject *child : board->children())
        if (auto *circle = qobject_cast<TBoardHighlight *>(child))
            circles.append(circle);
    return circles;
}
