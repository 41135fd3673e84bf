/*
 * Writes and reads the short message by which a later start reaches the first run. EncodeKnock
 * puts the raise line first and adds the open header and path only when there is a file.
 * ParseKnock takes the pieces off in that order, and a path it refuses still leaves a request to
 * raise the window.
 */
#include "gui/app/KnockMessage.h"

namespace varnock {
namespace {

constexpr std::string_view kRaiseMessage = "raise\n";
// Followed by the file's absolute path in UTF-8, up to the end of the knock.
constexpr std::string_view kOpenHeader = "open\n";

// Well-formed UTF-8: no stray continuation byte, no overlong, cut or
// surrogate sequence, nothing past U+10FFFF.
bool IsUtf8(std::string_view text) {
    // Smallest code a sequence may hold, indexed by its number of continuation bytes; a smaller
    // one is overlong.
    constexpr unsigned kLeast[] = {0, 0x80, 0x800, 0x10000};
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        unsigned code = lead;
        if (lead >= 0x80) {
            if ((lead & 0xE0) == 0xC0) {
                extra = 1;
            } else if ((lead & 0xF0) == 0xE0) {
                extra = 2;
            } else if ((lead & 0xF8) == 0xF0) {
                extra = 3;
            } else {
                return false;
            }
            // Keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 extra bytes. C3 A9 gives
            // 3, then 3 << 6 | 0x29 = 0xE9.
            code = lead & (0x3Fu >> extra);
        }
        // The lead and its extra bytes must fit in what is left, or text[i + k] would read past
        // the end.
        if (text.size() - i <= extra) {
            return false;
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = code << 6 | (next & 0x3Fu);
        }
        if (code < kLeast[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

} // namespace

std::string EncodeKnock(const std::string& file) {
    std::string knock(kRaiseMessage);
    if (!file.empty()) {
        knock += kOpenHeader;
        knock += file;
    }
    return knock;
}

std::optional<KnockMessage> ParseKnock(std::string_view bytes) {
    if (bytes.size() > kKnockLimit || !bytes.starts_with(kRaiseMessage)) {
        return std::nullopt;
    }
    KnockMessage knock;
    std::string_view rest = bytes.substr(kRaiseMessage.size());
    if (!rest.starts_with(kOpenHeader)) {
        return knock;
    }
    rest.remove_prefix(kOpenHeader.size());
    if (rest.starts_with('/') && rest.find('\0') == std::string_view::npos && IsUtf8(rest)) {
        knock.file = rest;
    }
    return knock;
}

} // namespace varnock
