#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace varnock {

// What a later start asks of the first run over the single-instance
// socket: raise the window and, when file is not empty, open that file.
// The bytes come from whoever can reach the socket, so the file is only ever
// used as a path and anything of another shape asks for nothing.
struct KnockMessage {
    std::string file; // absolute, in UTF-8
};

// A path is far shorter; anything longer is not from a later start.
constexpr std::size_t kKnockLimit = 64 * 1024;

// The bytes a later start sends; file is absolute or empty.
std::string EncodeKnock(const std::string& file);
// The request in bytes received whole, or nothing for bytes of another
// shape. A file that is not an absolute path, holds a zero byte or is not
// UTF-8 is dropped and the window is still raised.
std::optional<KnockMessage> ParseKnock(std::string_view bytes);

} // namespace varnock
