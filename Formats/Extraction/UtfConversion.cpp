// UTF-8 <-> UTF-16 conversions that never read past their input.
#include "Formats/Extraction/UtfConversion.hpp"

namespace formats {

namespace {

// Sequence length and payload bits of a lead byte at or above 0x80. Stray
// continuation bytes count as two-byte leads, as the extractors always did.
void decodeLead(std::uint8_t lead, int& sequenceLength, std::uint32_t& value) {
    // Each longer form spends one more bit of the lead byte on its length, so the payload mask
    // loses a bit from branch to branch: 0xE2 means three bytes and leaves 0x02.
    if (lead < 0xE0) {
        sequenceLength = 2;
        value = lead & 0x1F;
    } else if (lead < 0xF0) {
        sequenceLength = 3;
        value = lead & 0x0F;
    } else if (lead < 0xF8) {
        sequenceLength = 4;
        value = lead & 0x07;
    } else if (lead < 0xFC) {
        sequenceLength = 5;
        value = lead & 0x03;
    } else {
        sequenceLength = 6;
        value = lead & 0x01;
    }
}

}  // namespace

std::int64_t utf8ToUtf16(const std::uint8_t* bytes, std::int64_t length, char16_t* output) {
    if (!bytes || length <= 0) return 0;
    std::int64_t units = 0;
    std::int64_t position = 0;
    while (position < length && bytes[position] != 0) {
        std::uint8_t lead = bytes[position++];
        std::uint32_t value = lead;
        if (lead >= 0x80) {
            int sequenceLength = 0;
            decodeLead(lead, sequenceLength, value);
            // A sequence cut off by the end of the input or a zero byte is
            // dropped, and reading stops there.
            if (length - position < sequenceLength - 1) break;
            bool truncated = false;
            for (int i = 1; i < sequenceLength; ++i) {
                // The length check above covers all the continuation bytes, so this read stays
                // inside the input.
                std::uint8_t next = bytes[position++];
                if (next == 0) {
                    truncated = true;
                    break;
                }
                // Each byte adds six bits: E2 82 AC goes 0x02, 0x82, 0x20AC. Even the six-byte
                // form yields only 31 bits, so the value cannot overflow.
                value = (value << 6) | (next & 0x3F);
            }
            // The inner break left only the for loop, and position is already past the zero byte,
            // so the outer condition would not stop on it.
            if (truncated) break;
        }
        if (value <= 0xFFFF) {
            if (output) output[units] = static_cast<char16_t>(value);
            ++units;
        } else if (value <= 0x10FFFF) {
            if (output) {
                // U+1F600 gives offset 0xF600, whose upper ten bits are 0x3D and lower ten 0x200:
                // the pair D83D DE00.
                std::uint32_t offset = value - 0x10000;
                output[units] = static_cast<char16_t>(0xD800 + (offset >> 10));
                output[units + 1] = static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
            }
            // Counted with or without a buffer, so the sizing call and the writing call agree.
            units += 2;
        }
        // Values above U+10FFFF (five- and six-byte forms) have no UTF-16
        // form and are skipped.
    }
    return units;
}

std::int64_t utf16ToUtf8(const char16_t* units, std::int64_t count, std::uint8_t* output) {
    if (!units || count <= 0) return 0;
    std::int64_t written = 0;
    auto put = [&](std::uint8_t byte) {
        if (output) output[written] = byte;
        ++written;
    };
    for (std::int64_t i = 0; i < count; ++i) {
        std::uint32_t unit = units[i];
        std::uint32_t value = unit;
        // A low surrogate seen here is alone, because a valid pair consumes its second unit below.
        if (unit >= 0xDC00 && unit <= 0xDFFF) continue;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // The bound is tested before the next unit is read. Only the high surrogate is
            // dropped; the unit after it is then handled on its own.
            if (i + 1 >= count || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) continue;
            // D83D DE00 gives 0x3D * 0x400 + 0x200 + 0x10000 = 0x1F600.
            value = (unit - 0xD800) * 0x400 + (units[i + 1] - 0xDC00) + 0x10000;
            ++i;
        }
        // A zero byte in the output would end the input when utf8ToUtf16 reads it back.
        if (value == 0) continue;
        if (value < 0x80) {
            put(static_cast<std::uint8_t>(value));
        } else if (value < 0x800) {
            put(static_cast<std::uint8_t>(0xC0 | (value >> 6)));
            put(static_cast<std::uint8_t>(0x80 | (value & 0x3F)));
        } else if (value < 0x10000) {
            // 0x20AC becomes E2 82 AC: the top four bits, then two groups of six.
            put(static_cast<std::uint8_t>(0xE0 | (value >> 12)));
            put(static_cast<std::uint8_t>(0x80 | ((value >> 6) & 0x3F)));
            put(static_cast<std::uint8_t>(0x80 | (value & 0x3F)));
        } else {
            put(static_cast<std::uint8_t>(0xF0 | (value >> 18)));
            put(static_cast<std::uint8_t>(0x80 | ((value >> 12) & 0x3F)));
            put(static_cast<std::uint8_t>(0x80 | ((value >> 6) & 0x3F)));
            put(static_cast<std::uint8_t>(0x80 | (value & 0x3F)));
        }
    }
    return written;
}

void swapUtf16Bytes(char16_t* units, std::int64_t count) {
    if (!units || count < 1) return;
    for (std::int64_t i = 0; i < count; ++i) {
        // 0x1234 becomes 0x3412; a second call restores the original order.
        units[i] = static_cast<char16_t>((units[i] >> 8) | ((units[i] & 0xFF) << 8));
    }
}

}  // namespace formats
