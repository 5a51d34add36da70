#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

class QPainter;
class TBoardHighlight;
class TMainMenu;
class TMenuItem;
class TPicture;

// What a highlight circle asks of the board image it lies on. The board carries its circles and knows them; a circle
// knows its board only as this, so that each can be read, built and tested without the other's code.
class TCircleBoard
{
public:
    // The board the circle lies on: its parent, when that is a board image of that very class (a circle on a class
    // derived from it acts alone), or null.
    static TCircleBoard *Of(const QWidget *circle)
    {
        auto *board = circle ? dynamic_cast<TCircleBoard *>(circle->parentWidget()) : nullptr;
        return board && board->IsBoardImage() ? board : nullptr;
    }

    // Of the board image's class itself, not of one derived from it.
    virtual bool IsBoardImage() const = 0;

    virtual TMainMenu *Menu() const = 0;
    virtual TPicture *Picture() const = 0;
    // Where the definition placed the board, captured at its first paint (0 until then).
    virtual int DesignLeft() const = 0;
    virtual int DesignTop() const = 0;
    // Draws the picture as the board's paint does, at least the part within 'area' (the board's coordinates).
    virtual void DrawPicture(QPainter &painter, const QRect &area) const = 0;

    virtual qreal Zoom() const = 0;
    // A designed rectangle of the board's coordinates, or an offset, at the zoom.
    virtual QRect Zoomed(const QRect &designed) const = 0;
    virtual QPoint Zoomed(QPoint designed) const = 0;
    // Pans as little as needed for the rectangle (the board's coordinates) to show.
    virtual void ShowInView(const QRect &rect) = 0;
    // Counts the changes of zoom and pan.
    virtual int ViewChanges() const = 0;

    // Gives the keyboard back to the board and activates its window.
    virtual void TakeKeyboardFocus() = 0;
    // Shows in the popup of the item's group how far the tour has come, when the item is on the tour's menu.
    virtual void MarkTourStop(const TMenuItem *item) = 0;

    // The circles of exactly TBoardHighlight on the board with that title and type, in child order.
    virtual QList<TBoardHighlight *> GroupMembers(const QString &title, int type) const = 0;
    // From a circle on the board: its title or type changed, or it is going.
    virtual void CircleChanged(const TBoardHighlight *circle) = 0;
    // From a circle on the board that moved in the z-order.
    virtual void CircleRestacked(TBoardHighlight *circle) = 0;

protected:
    ~TCircleBoard() = default;
};
