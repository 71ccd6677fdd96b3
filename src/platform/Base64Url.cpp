/*
 * Both directions pass the data through a 32-bit accumulator and a count of the bits not yet
 * written: encode takes in 8 and gives out 6, decode the reverse.
 */
#include "platform/Base64Url.h"

#include <cstdint>

namespace
{
    constexpr const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

    int valueOf (char c) noexcept
    {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '-') return 62;
        if (c == '_') return 63;
        return -1;
    }
}

std::string Base64Url::encode (std::string_view bytes)
{
    std::string text;
    text.reserve ((bytes.size() + 2) / 3 * 4);
    uint32_t bits = 0;
    int numBits = 0;

    for (const char b : bytes)
    {
        bits = (bits << 8) | (unsigned char) b;
        numBits += 8;

        while (numBits >= 6)
        {
            numBits -= 6;
            text.push_back (alphabet[(bits >> numBits) & 0x3f]);
        }
    }

    // One or two bytes over leave 2 or 4 bits, filled up with zeros below: "A" (0x41) gives 010000
    // and then 01 0000, so "QQ".
    if (numBits > 0)
        text.push_back (alphabet[(bits << (6 - numBits)) & 0x3f]);

    return text;
}

bool Base64Url::decode (std::string_view text, std::string& bytes)
{
    bytes.clear();

    // A single character over carries 6 bits, too few for a byte.
    if (text.size() % 4 == 1)
        return false;

    std::string out;
    out.reserve (decodedSize (text.size()));
    uint32_t bits = 0;
    // After the last character 0, 2 or 4 bits remain. "QR" leaves 0001 and is refused, where "QQ"
    // leaves 0000.
    int numBits = 0;

    for (const char c : text)
    {
        const auto value = valueOf (c);

        if (value < 0)
            return false;

        bits = (bits << 6) | (uint32_t) value;
        numBits += 6;

        if (numBits >= 8)
        {
            numBits -= 8;
            out.push_back ((char) ((bits >> numBits) & 0xff));
        }
    }

    // The bits left over belong to no byte: an encoder leaves them zero.
    if ((bits & ((1u << numBits) - 1)) != 0)
        return false;

    bytes = std::move (out);
    return true;
}
