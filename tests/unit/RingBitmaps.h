#pragma once

#include "controls/BoardHighlight.h"
#include "controls/BoardImage.h"

#include <QImage>
#include <QList>

#include <array>

// A circle's three ring bitmaps, each with the strength and the look (hot or not) it is rendered with.
struct RingBitmap
{
    const QImage *bitmap;
    float strength;
    bool hot;
};

inline std::array<RingBitmap, 3> RingBitmapsOf(const TBoardHighlight *circle)
{
    return {RingBitmap{&circle->RestBitmap(), circle->RestStrength(), false},
            RingBitmap{&circle->WarmBitmap(), circle->WarmStrength(), false},
            RingBitmap{&circle->HotBitmap(), circle->HotStrength(), true}};
}

// The circles on the board, in the order it paints them.
inline QList<TBoardHighlight *> CirclesOf(const TBoardImage *board)
{
    QList<TBoardHighlight *> circles;
    for (QObject *child : board->children())
        if (auto *circle = qobject_cast<TBoardHighlight *>(child))
            circles.append(circle);
    return circles;
}
