// Feeds arbitrary bytes, as a driver's own error message, to the line the driver binding writes about it: the line
// must stay one short line of printable bytes, cut only between characters, whatever the message holds.

#include "driver/LLPELKDRV.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Whether the bytes are well-formed UTF-8 as far as their lead and continuation bytes go.
bool wholeCharacters(std::string_view text)
{
    std::size_t pending = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (pending > 0) {
            if ((byte & 0xC0) != 0x80)
                return false;
            --pending;
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            pending = 3;
        } else if (byte >= 0xE0) {
            pending = byte <= 0xEF ? 2 : 0;
        } else if (byte >= 0xC2) {
            pending = 1;
        } else if (byte >= 0x80) {
            return false;
        }
    }
    return pending == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view reason(reinterpret_cast<const char *>(data), size);
    const std::string line = LLPELKDRV::ReasonLine(reason);
    // The bound, overrun by at most one byte's \xNN form and a character's continuation bytes, and the "...".
    check(line.size() <= LLPELKDRV::ReasonLength + 3 + 3 + 3);
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        check(byte >= 0x20 && byte != 0x7F);
    }
    if (wholeCharacters(reason)) {
        // Escapes and the "..." are ASCII: whatever was cut off, the characters shown are whole.
        check(wholeCharacters(line));
    }
    return 0;
}
