#pragma once

#include <QPoint>
#include <QSize>

#include <functional>
#include <optional>

// The cursor position and the screen size as the components read them, with seams that tests set because
// the offscreen platform has no real pointer.
namespace Screen {

QPoint CursorPos();
QSize Size();

void SetCursorPosOverride(std::optional<QPoint> position);
void SetSizeOverride(std::optional<QSize> size);

} // namespace Screen
