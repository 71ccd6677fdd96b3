// Unpadded base64url as links from outside carry it: one strict reader for
// every link.

#include "platform/Base64Url.h"

#include <gtest/gtest.h>

#include <cstring>

// Encoding, decoding and the size computed from the text length must agree for each row, so
// lengths that leave one or two bytes over are covered.
TEST (Base64Url, EncodesAndReadsBackEveryLength)
{
    // The last row's bytes split into the 6-bit groups 62, 63, 62, 63, the two values where
    // base64url differs from plain base64.
    const struct { const char* bytes; const char* text; } cases[] = {
        { "", "" },
        { "f", "Zg" },
        { "fo", "Zm8" },
        { "foo", "Zm9v" },
        { "foob", "Zm9vYg" },
        { "\xfb\xff\xbf", "-_-_" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (Base64Url::encode (c.bytes), c.text);
        std::string bytes;
        EXPECT_TRUE (Base64Url::decode (c.text, bytes)) << c.text;
        EXPECT_EQ (bytes, c.bytes);
        EXPECT_EQ (Base64Url::decodedSize (std::strlen (c.text)), std::strlen (c.bytes));
    }
}

TEST (Base64Url, RefusesEveryTextAnEncoderDoesNotWrite)
{
    // Zh and Zm9 have valid letters but leave non-zero spare bits: h is 100001, while an encoder
    // ends that byte with g, 100000.
    for (const char* text : { "Z", "Zm9vY", "Zm9v=", "Zg==", "Zm+v", "Zm/v", "Zm9 v", "Zh", "Zm9", "Zm8%" })
    {
        // Filled beforehand, so the check below proves that a refusal empties the output.
        std::string bytes = "left";
        EXPECT_FALSE (Base64Url::decode (text, bytes)) << text;
        EXPECT_TRUE (bytes.empty()) << text;
    }
}
