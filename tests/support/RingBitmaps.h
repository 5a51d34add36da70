#pragma once

#include <QList>

#include <array>

class QImage;
class TBoardHighlight;
class TBoardImage;

// A circle's three ring bitmaps, each with the strength and the look (hot or not) it is rendered with.
struct RingBitmap
{
    const QImage *bitmap;
    float strength;
    bool hot;
};

std::array<RingBitmap, 3> RingBitmapsOf(const TBoardHighlight *circle);

// The circles on the board, in the order it paints them.
QList<TBoardHighlight *> CirclesOf(const TBoardImage *board);
