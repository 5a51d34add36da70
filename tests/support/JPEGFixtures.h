#pragma once

#include <QByteArray>

// The same stream with its frame header (baseline or progressive) claiming another size.
inline QByteArray withClaimedSize(QByteArray jpeg, int width, int height)
{
    qsizetype sof = jpeg.indexOf("\xff\xc0");
    if (sof < 0)
        sof = jpeg.indexOf("\xff\xc2");
    Q_ASSERT(sof > 0);
    jpeg[sof + 5] = char(height >> 8);
    jpeg[sof + 6] = char(height);
    jpeg[sof + 7] = char(width >> 8);
    jpeg[sof + 8] = char(width);
    return jpeg;
}
