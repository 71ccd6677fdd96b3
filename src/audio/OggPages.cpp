/*
 * Walks an Ogg file once, from its first byte towards its last, stepping from page to page by the
 * sizes in their headers and checking each page's checksum. The constructor does all the reading;
 * it leaves a list of pages in rising file position, plus the end mark and granule of the last
 * intact one. The lookup by position is a binary search over that list, so it depends on the order
 * in which the constructor appends. Where the bytes form no page, the walk moves on one byte at a
 * time until it is in step again.
 */
#include "audio/OggPages.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace
{
    constexpr int headerBytes = 27;
    // 27 + 255 + 65025 = 65307 bytes: a full segment table whose entries are all 255. The read
    // buffer has this size, so no header can describe a page that overruns it.
    constexpr int largestPage = headerBytes + 255 + 255 * 255;
    constexpr uint8_t lastPageFlag = 0x04;

    // The page checksum: CRC-32 with the polynomial 0x04c11db7, not
    // reflected, starting at 0, over the page with its checksum field zeroed.
    std::array<uint32_t, 256> makeCrcTable()
    {
        std::array<uint32_t, 256> table {};

        for (uint32_t i = 0; i < 256; ++i)
        {
            auto r = i << 24;

            for (int b = 0; b < 8; ++b)
                r = (r & 0x80000000u) != 0 ? (r << 1) ^ 0x04c11db7u : r << 1;

            table[i] = r;
        }

        return table;
    }

    uint32_t pageCrc (const uint8_t* page, int size)
    {
        static const auto table = makeCrcTable();
        uint32_t crc = 0;

        for (int i = 0; i < size; ++i)
        {
            const auto byte = (i >= 22 && i < 26) ? (uint8_t) 0 : page[i];
            crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xff];
        }

        return crc;
    }

    uint64_t readLittleEndian (const uint8_t* d, int bytes)
    {
        uint64_t v = 0;

        // Starts at the highest byte: the bytes 01 02 give 0x0201, which is 513.
        for (int b = bytes - 1; b >= 0; --b)
            v = (v << 8) | d[b];

        return v;
    }
}

OggPages::OggPages (juce::InputStream& source)
{
    const auto total = source.getTotalLength();

    if (total <= 0 || ! source.setPosition (0))
        return;

    juce::BufferedInputStream in (source, 1 << 16);
    std::vector<uint8_t> page (largestPage);
    juce::int64 pos = 0;
    bool brokenAtEnd = false;

    while (pos + headerBytes <= total)
    {
        in.setPosition (pos);

        if (in.read (page.data(), headerBytes) != headerBytes)
            break;

        // Out of step (damage, or what lies between pages): the next capture pattern.
        if (std::memcmp (page.data(), "OggS", 4) != 0 || page[4] != 0)
        {
            ++pos;
            continue;
        }

        const int segments = page[26];
        int size = headerBytes + segments;

        if (in.read (page.data() + headerBytes, segments) != segments)
        {
            brokenAtEnd = true;
            break;
        }

        // The table's entries add up to the body: 255, 255 and 10 give 520 bytes, and a page of 27
        // + 3 + 520 = 550.
        for (int i = 0; i < segments; ++i)
            size += page[(size_t) (headerBytes + i)];

        if (pos + size > total)
        {
            brokenAtEnd = true;
            break;
        }

        const int body = size - headerBytes - segments;

        if (in.read (page.data() + headerBytes + segments, body) != body)
            break;

        Page p;
        p.pos = pos;
        p.granule = (juce::int64) readLittleEndian (page.data() + 6, 8);
        p.intact = pageCrc (page.data(), size) == (uint32_t) readLittleEndian (page.data() + 22, 4);

        if (p.intact)
        {
            onLastPage = (page[5] & lastPageFlag) != 0;
            lastGranule = p.granule;
        }
        else
        {
            // A damaged page counts where the next page follows it; else
            // this was data that only looked like a page.
            uint8_t next[4] {};
            in.setPosition (pos + size);

            if (pos + size < total && (in.read (next, 4) != 4 || std::memcmp (next, "OggS", 4) != 0))
            {
                ++pos;
                continue;
            }
        }

        pages.push_back (p);
        pos += size;
    }

    // Set after the loop because an earlier intact page may have carried the last-page mark.
    if (brokenAtEnd)
        onLastPage = false;
}

bool OggPages::startOfPageAt (juce::int64 pos, juce::int64& sample) const
{
    const auto found = std::lower_bound (pages.begin(), pages.end(), pos,
                                         [] (const Page& p, juce::int64 at) { return p.pos < at; });

    // The search gives the first page at or after pos, so a pos inside a page fails the
    // comparison. The first page has none before it to take a sample from.
    if (found == pages.end() || found == pages.begin() || found->pos != pos)
        return false;

    const auto& before = *(found - 1);

    if (before.granule < 0)
        return false;

    sample = before.granule;
    return true;
}
