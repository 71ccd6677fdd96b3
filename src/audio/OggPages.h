#pragma once

#include <juce_core/juce_core.h>
#include <vector>

// The pages of an Ogg file. Each page carries a checksum and the position of
// the sample its last finished packet ends at, and a stream's last page is
// marked as such: a file that ends inside a page, or on a page without that
// mark, was cut short. Reads the whole file once, page by page. Any thread.
class OggPages
{
public:
    struct Page
    {
        juce::int64 pos = 0;            // of its "OggS" in the file
        juce::int64 granule = -1;       // -1: no packet finishes on it
        bool intact = false;            // its checksum holds
    };

    explicit OggPages (juce::InputStream& in);

    // False when the file ends inside a page or on a page that is not its
    // stream's last; true when it ends on a last page (or holds no intact
    // page, so that nothing can be said).
    bool endsOnLastPage() const noexcept              { return onLastPage; }
    // The sample position the last intact page ends at; -1 when none.
    juce::int64 getLastGranule() const noexcept       { return lastGranule; }

    // Where the packets that begin on the page at pos begin: the sample the
    // page before it ends at (damaged or not); false when unknown.
    bool startOfPageAt (juce::int64 pos, juce::int64& sample) const;

private:
    std::vector<Page> pages;
    bool onLastPage = true;
    juce::int64 lastGranule = -1;
};
