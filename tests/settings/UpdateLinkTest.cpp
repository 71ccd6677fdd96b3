// The download address of an update is opened only as an https page of the
// maker's web site.

#include "settings/UpdateLink.h"

#include <gtest/gtest.h>

TEST (UpdateLink, OnlyHttpsPagesOfTheWebSiteAreAccepted)
{
    const struct { const char* address; bool accepted; } cases[] = {
        { "https://tonmarr.app/download", true },
        { "https://tonmarr.app", true },
        { "https://tonmarr.app:443/download", true },
        { "https://downloads.tonmarr.app/1.2.0/", true },
        { "https://TONMARR.APP/download", true },
        { "http://tonmarr.app/download", false },
        { "HTTPS://tonmarr.app/download", false },
        { "https://tonmarr.app@evil.example/", false },
        { "https://user@tonmarr.app/", false },
        { "https://eviltonmarr.app/download", false },
        { "https://tonmarr.app.evil.example/download", false },
        { "https://evil.example/tonmarr.app", false },
        { "https://tonmarr.app/down load", false },
        { "https://tonmarr.app/\tx", false },
        { "https://tonmarr.app/\r\nx", false },
        { "https://tonmarr.app\\@evil.example/", false },
        { "https://evil.example#.tonmarr.app", false },
        { "https://evil.example?.tonmarr.app", false },
        { "https://evil.example?x=.tonmarr.app/", false },
        { "https://evil.example%2f.tonmarr.app/", false },
        { "https://evil.example;.tonmarr.app/", false },
        { "https://tonmarr.app?from=feed", true },
        { "https://tonmarr.app#download", true },
        { "https://", false },
        { "https:///tonmarr.app", false },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (UpdateLink::isAcceptable (c.address), c.accepted) << c.address;

    // An empty second argument, in place of the default used above, accepts nothing, not even the
    // site's own root.
    EXPECT_FALSE (UpdateLink::isAcceptable ("https://tonmarr.app/", {}));
}

TEST (UpdateLink, ARefusedAddressIsNeverOpened)
{
    // A refusal comes back as the text to show. Only the scheme is wrong here; the https form is
    // accepted above.
    EXPECT_EQ (UpdateLink::open ("http://tonmarr.app/download"),
               "The update's page is not an https page of tonmarr.app, so it was not opened.");
}
