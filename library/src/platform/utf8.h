// UTF-8 to and from wide text for the Linux stand-in, where wchar_t holds one Unicode
// code point. Invalid input converts to nothing rather than to a guess.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvel::platform::posix {

static_assert(sizeof(wchar_t) == 4, "the stand-in expects wchar_t to hold a code point");

inline std::optional<std::wstring> widen_utf8(std::string_view text) {
    std::wstring wide;
    // Each byte yields at most one character, so this is always enough room.
    wide.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t code = 0;
        char32_t smallest = 0;
        if (lead < 0x80) {
            length = 1, code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            // The mask keeps the lead byte's payload bits: five for two-byte forms, four for
            // three-byte forms, three for four-byte forms.
            length = 2, code = lead & 0x1F, smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, code = lead & 0x0F, smallest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, code = lead & 0x07, smallest = 0x10000;
        } else {
            // A continuation byte (10xxxxxx), or any byte from 0xF8 up, cannot start a character.
            return std::nullopt;
        }
        // A sequence cut short by the end of the text is rejected instead of read past the end.
        if (text.size() - i < length) return std::nullopt;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            // For C3 A9, 0x03 << 6 | 0x29 gives 0xE9.
            code = code << 6 | (next & 0x3F);
        }
        // smallest rejects overlong forms: for example, C0 80 decodes to 0, which is below 0x80.
        // Surrogates and values above 0x10FFFF are not code points.
        if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return std::nullopt;
        wide.push_back(static_cast<wchar_t>(code));
        i += length;
    }
    return wide;
}

inline std::optional<std::string> narrow_utf8(std::wstring_view wide) {
    std::string text;
    text.reserve(wide.size());
    for (const wchar_t c : wide) {
        const auto code = static_cast<char32_t>(c);
        // These are the same bounds that widen_utf8 enforces, so valid text converts both ways.
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
        if (code < 0x80) {
            text.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            // 0xE9 gives 0xC0|0x03 = C3, then 0x80|0x29 = A9.
            text.push_back(static_cast<char>(0xC0 | code >> 6));
            text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            text.push_back(static_cast<char>(0xE0 | code >> 12));
            text.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
            text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            // Code points from 0x10000 to 0x10FFFF need four bytes.
            text.push_back(static_cast<char>(0xF0 | code >> 18));
            text.push_back(static_cast<char>(0x80 | (code >> 12 & 0x3F)));
            text.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
            text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return text;
}

}  // namespace korvel::platform::posix
