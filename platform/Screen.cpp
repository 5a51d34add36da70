/*
 * Answers the pointer position and primary screen size from Qt, unless an override is set;
 * overrides are process-wide and last until their setter is given an empty optional.
 */
#include "platform/Screen.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace {
std::optional<QPoint> cursorOverride;
std::optional<QSize> sizeOverride;
} // namespace

namespace Screen {

QPoint CursorPos()
{
    return cursorOverride ? *cursorOverride : QCursor::pos();
}

QSize Size()
{
    if (sizeOverride)
        return *sizeOverride;
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen the result is an invalid size.
    return screen ? screen->geometry().size() : QSize();
}

void SetCursorPosOverride(std::optional<QPoint> position)
{
    cursorOverride = position;
}

void SetSizeOverride(std::optional<QSize> size)
{
    sizeOverride = size;
}

} // namespace Screen
