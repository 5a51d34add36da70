#include "controls/Ring.h"

#include <QSize>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// The most pixels the blending below does at once (with AVX-512); the narrower kinds divide it.
constexpr int BlendGroup = 16;

// Whether the hot ring turns a pixel white, from the pixel's factor in the rest ring: where that factor doubled
// passes 1. Doubling a float is exact, so half of 1 is the bound; inside the ring's inner edge the factor is 0.16,
// outside the ellipse 0.
bool isWhiteCore(float restFactor)
{
    return restFactor > 0.5f;
}

// On x86-64 the rows are blended by code made for any processor and again for those with AVX2 and AVX-512, which
// do two and four times the pixels at once; the program picks one when it starts. All round every operation alike:
// none may fuse a multiply and an add, which the project's -ffp-contract=off sees to.
#if defined(__x86_64__) && defined(__ELF__) && (defined(__GNUC__) || defined(__clang__))
#define RING_BLEND_TARGETS __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define RING_BLEND_TARGETS
#endif

// How strongly each pixel of some rows of a circle takes the ring colour, before the strength scales it. It
// depends only on the pixel's place in the circle. Outside the ellipse it is 0, and blending by 0 leaves a pixel
// exactly as it was.
struct RingProfile
{
    // Rows first .. first + rows - 1 of a circle of 'size' pixels, at least 2 each way.
    RingProfile(QSize size, int first, int rows);

    int width;
    // Set only where a row is blended, [begin, end): the rest of each row is never read.
    std::unique_ptr<float[]> rest; // the rest and warm rings
    std::unique_ptr<float[]> hot;
    // Per row, the columns from the first to the last inside the ellipse; the others need no blending.
    std::vector<int> begin, end;
};

// The factors of the columns [begin, end) of one row, all inside the ellipse, with 'yy' the square of the row's
// place. Nothing branches, so that the compiler can do several pixels at once; each operation is the one a pixel
// at a time would do, so the factors are bit for bit the same.
RING_BLEND_TARGETS void profileRow(float *rest, float *hot, int begin, int end, float stepX, float yy)
{
    for (int column = begin; column < end; ++column) {
        const float x = float(column) * stepX - 1.0f;
        const float d = x * x + yy;
        const float ring = 1.0f - std::fabs(std::sqrt(d) - 0.875f) * 8.0f;
        const float doubled = 2.0f * ring;
        const bool edge = d >= 0.5929f;
        rest[column] = edge ? ring : 0.16f;
        // Past 1 the doubled factor turns back: the white core.
        hot[column] = edge ? (doubled > 1.0f ? 2.0f - doubled : doubled) : 0.16f;
    }
}

RingProfile::RingProfile(QSize size, int first, int rows)
    : width(size.width()), rest(new float[size_t(width) * size_t(rows)]), hot(new float[size_t(width) * size_t(rows)]),
      begin(rows), end(rows)
{
    const float stepX = 2.0f / float(size.width() - 1);
    const float stepY = 2.0f / float(size.height() - 1);
    for (int row = 0; row < rows; ++row) {
        const float y = float(first + row) * stepY - 1.0f;
        const float yy = y * y;
        // x grows with the column and rounding keeps the order, so the distance falls and then rises along a row:
        // the columns inside the ellipse are one run, found from both ends.
        const auto inside = [&](int column) {
            const float x = float(column) * stepX - 1.0f;
            return x * x + yy < 1.0f;
        };
        int from = 0, to = width;
        while (from < to && !inside(from))
            ++from;
        while (to > from && !inside(to - 1))
            --to;
        if (from == to)
            continue;
        const size_t offset = size_t(row) * size_t(width);
        float *restRow = rest.get() + offset, *hotRow = hot.get() + offset;
        profileRow(restRow, hotRow, from, to, stepX, yy);
        begin[row] = from;
        end[row] = to;
        // Widened to whole groups of pixels where the row allows, so that the blending runs on whole vectors of
        // the widest kind and leaves no pixels to do one by one; the pixels it takes in are blended by 0.
        const int wanted = (end[row] - begin[row] + BlendGroup - 1) / BlendGroup * BlendGroup;
        if (wanted <= width) {
            end[row] = std::min(width, begin[row] + wanted);
            begin[row] = end[row] - wanted;
        }
        for (float *factors : {restRow, hotRow}) {
            std::fill(factors + begin[row], factors + from, 0.0f);
            std::fill(factors + to, factors + end[row], 0.0f);
        }
    }
}

// Whole profiles are kept for the sizes met last, up to this many pixels in all (8 bytes each): every circle of a
// board at twice its size fits. A larger circle has each row's profile worked out as it is drawn.
constexpr qint64 ProfileBudget = 256 * 1024;

// The whole profile of a circle of 'size' pixels, or null when it is larger than the budget.
std::shared_ptr<const RingProfile> wholeProfile(QSize size)
{
    struct Kept
    {
        QSize size;
        std::shared_ptr<const RingProfile> profile;
    };
    static std::mutex mutex;
    static std::list<Kept> kept; // the last used first
    static qint64 keptPixels = 0;

    const auto pixelsOf = [](QSize size) { return qint64(size.width()) * size.height(); };
    if (pixelsOf(size) > ProfileBudget)
        return nullptr;
    const std::lock_guard<std::mutex> lock(mutex);
    const auto found = std::find_if(kept.begin(), kept.end(), [&](const Kept &entry) { return entry.size == size; });
    if (found != kept.end()) {
        kept.splice(kept.begin(), kept, found);
        return kept.front().profile;
    }
    while (!kept.empty() && keptPixels + pixelsOf(size) > ProfileBudget) {
        keptPixels -= pixelsOf(kept.back().size);
        kept.pop_back();
    }
    kept.push_front({size, std::make_shared<const RingProfile>(size, 0, size.height())});
    keptPixels += pixelsOf(size);
    return kept.front().profile;
}

// A channel value of 0..255 rounded, halves to even, as std::nearbyint rounds in the default mode: past 2^23 a
// float has no fraction left, so the addition does the rounding, and the subtraction is exact. Unlike a library
// call, the compiler can do this for several pixels at once.
quint32 roundChannel(float value)
{
    return quint32(int((value + 0x1p23f) - 0x1p23f));
}

// The strength and the ring colour's channels, as the blending takes them.
struct RingInk
{
    float strength;
    float blue, green, red;
};

// One row of pixels blended toward the ring colour by the factors given, those of the hot ring or of the others;
// in the hot ring the core turns pixels opaque white (all four bytes 0xFF, as RGB32 wants its fourth byte: a surface
// with alpha, as on Wayland, takes that byte as it is) before they are blended. A pixel is read and written as one
// little-endian word, blue in its low byte, and nothing branches, so that the compiler can do several pixels at once.
template <bool Hot>
[[gnu::always_inline]] inline void blendRow(uchar *pixels, int begin, int end, const float *factors, const float *rest,
                                            const RingInk &ink)
{
    for (int column = begin; column < end; ++column) {
        quint32 pixel = qFromLittleEndian<quint32>(pixels + 4 * column);
        if constexpr (Hot) {
            const quint32 white = 0u - quint32(isWhiteCore(rest[column])); // all ones or none
            pixel |= white;
        }
        const float a = factors[column] * ink.strength;
        const float b = 1.0f - a;
        const float blue = b * float(pixel & 0xFF);
        const float green = b * float((pixel >> 8) & 0xFF);
        const float red = b * float((pixel >> 16) & 0xFF);
        pixel = (pixel & 0xFF000000u) | roundChannel(blue + a * ink.blue) | roundChannel(green + a * ink.green) << 8 |
                roundChannel(red + a * ink.red) << 16;
        qToLittleEndian<quint32>(pixel, pixels + 4 * column);
    }
}

// The profile's rows onto the image's rows from 'first' on.
RING_BLEND_TARGETS void blendRows(QImage &image, const RingProfile &profile, int first, bool hot, const RingInk &ink)
{
    uchar *const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (size_t row = 0; row < profile.begin.size(); ++row) {
        const size_t offset = row * size_t(profile.width);
        uchar *pixels = bits + (first + qsizetype(row)) * stride;
        const int begin = profile.begin[row], end = profile.end[row];
        const float *rest = profile.rest.get() + offset;
        if (hot)
            blendRow<true>(pixels, begin, end, profile.hot.get() + offset, rest, ink);
        else
            blendRow<false>(pixels, begin, end, rest, rest, ink);
    }
}

} // namespace

void RenderRing(QImage &image, float strength, TColor ringColor, bool hot)
{
    const QSize size = image.size();
    if (size.width() < 2 || size.height() < 2)
        return;
    const RingInk ink{strength, float((ringColor.Value >> 16) & 0xFF), float((ringColor.Value >> 8) & 0xFF),
                      float(ringColor.Value & 0xFF)};
    if (const std::shared_ptr<const RingProfile> profile = wholeProfile(size)) {
        blendRows(image, *profile, 0, hot, ink);
        return;
    }
    for (int row = 0; row < size.height(); ++row)
        blendRows(image, RingProfile(size, row, 1), row, hot, ink);
}
