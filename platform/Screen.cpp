/*
 * Answers where the pointer is and what area the screens cover, from Qt unless an override is set.
 * The two overrides are shared by the whole process and stay until replaced; passing nullopt hands
 * the question back to Qt. Size and GeometryOf read the same stored rectangle, so the size and
 * geometry setters overwrite each other.
 */
#include "platform/Screen.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {
std::optional<QPoint> cursorOverride;
std::optional<QRect> geometryOverride;
} // namespace

namespace Screen {

QPoint CursorPos()
{
    return cursorOverride ? *cursorOverride : QCursor::pos();
}

QSize Size()
{
    if (geometryOverride)
        return geometryOverride->size();
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize();
}

QRect GeometryOf(const QWidget *widget)
{
    if (geometryOverride)
        return *geometryOverride;
    const QScreen *screen = nullptr;
    if (widget) {
        // Null when the centre lies on no screen, as with a window pushed mostly off the desktop.
        screen = QGuiApplication::screenAt(widget->mapToGlobal(widget->rect().center()));
        if (!screen)
            screen = widget->screen();
    }
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

void SetCursorPosOverride(std::optional<QPoint> position)
{
    cursorOverride = position;
}

void SetSizeOverride(std::optional<QSize> size)
{
    geometryOverride = size ? std::optional<QRect>(QRect(QPoint(0, 0), *size)) : std::nullopt;
}

void SetGeometryOverride(std::optional<QRect> geometry)
{
    geometryOverride = geometry;
}

} // namespace Screen
