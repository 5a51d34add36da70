#pragma once

#include "platform/Types.h"

#include <QImage>

// The ring: pixels of 'image' (Format_RGB32) inside the ellipse that fills it are blended toward the ring colour,
// at strength S (0..1) scaled by the ring's profile; the hot variant has a white core on the ring's middle radius.
// Computed in single precision with halves rounded to even, so the result is the same on every machine.
// An image narrower or lower than 2 pixels is left as it is.
//
// The profile depends only on the image's size: it is worked out once per size and kept for the next circle of
// that size, within a small memory budget.
void RenderRing(QImage &image, float strength, TColor ringColor, bool hot);
