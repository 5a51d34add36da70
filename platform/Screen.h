#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>
#include <optional>

class QWidget;

// The cursor position and the screen size as the components read them, with seams that tests set because
// the offscreen platform has no real pointer.
namespace Screen {

QPoint CursorPos();
// The primary screen's size.
QSize Size();
// The whole rectangle, in desktop coordinates, of the screen (monitor) the widget is on: the one that holds its
// centre, else the one its window is on, else the primary one. With one monitor it is the primary screen at (0, 0).
QRect GeometryOf(const QWidget *widget);

void SetCursorPosOverride(std::optional<QPoint> position);
// One screen of that size at (0, 0), for Size and GeometryOf alike.
void SetSizeOverride(std::optional<QSize> size);
// One screen with that rectangle (a monitor beside another one has its corner elsewhere than at (0, 0)).
void SetGeometryOverride(std::optional<QRect> geometry);

} // namespace Screen
