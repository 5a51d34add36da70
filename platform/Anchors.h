#pragma once

#include "platform/Types.h"

#include <QRect>
#include <QSize>

class QWidget;

// Where a child anchored to some sides of its parent goes when the parent's client area changes from
// 'before' to 'after': an anchored side keeps its distance to that side of the parent; a control anchored
// to neither side of an axis keeps its centre at the same proportion of the parent.
QRect AnchoredGeometry(const QRect &original, Vcl::TAnchors anchors, QSize before, QSize after);

// Remembers a child's geometry and anchors against its parent's present size and keeps it in place
// as the parent is resized.
void AnchorChild(QWidget *child, Vcl::TAnchors anchors);
