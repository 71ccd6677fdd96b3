#pragma once

#include <string>
#include <string_view>

// Unpadded base64url (RFC 4648 section 5), as links from outside carry their
// data. The reader is strict: only the alphabet, no padding, and only the one
// text an encoder gives for the bytes (unused low bits zero), so a link has a
// single form.
//
// Stateless; any thread.
namespace Base64Url
{
    std::string encode (std::string_view bytes);

    // The bytes of text into bytes; false (bytes left empty) for a character
    // outside the alphabet, a length no byte count gives, or set unused bits.
    bool decode (std::string_view text, std::string& bytes);

    // How many bytes text decodes to when its length is a valid one.
    constexpr size_t decodedSize (size_t textLength) noexcept
    {
        return textLength / 4 * 3 + (textLength % 4 == 3 ? 2 : textLength % 4 == 2 ? 1 : 0);
    }
}
