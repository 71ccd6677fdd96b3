// The song catalog's reader, and the Song Explorer's lists over what it read:
// any text gives a catalog whose songs all have an id, a title and an artist,
// and whose path lists hold only songs of that path, in path order.

#include "FuzzInput.h"
#include "journal/SongCatalog.h"
#include "journal/SongCatalogQuery.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto catalog = SongCatalog::parseSongCatalog (reinterpret_cast<const char*> (data), size);

    for (const auto& song : catalog)
        if (song.id.isEmpty() || song.title.isEmpty() || song.artist.isEmpty())
            __builtin_trap();

    SongCatalogQuery query (catalog);

    for (int level = 0; level <= 7; ++level)
    {
        query.applyFilters (level == 3 && ! catalog.empty() ? catalog.front().title : juce::String(), level);

        for (int p = 0; p < numSongPaths; ++p)
        {
            const auto& list = query.getPathSongs ((SongPath) p);

            for (size_t i = 0; i < list.size(); ++i)
            {
                if (catalog[(size_t) list[i]].relativeDifficulty[(size_t) p] <= 0)
                    __builtin_trap();

                if (i > 0 && SongCatalog::compareForPath ((SongPath) p, catalog[(size_t) list[i]], catalog[(size_t) list[i - 1]]))
                    __builtin_trap();
            }
        }

        query.setCurrentPage (query.pageCount());

        if (query.rowsOnPage() < 0 || query.rowsOnPage() > SongCatalogQuery::rowsPerPage)
            __builtin_trap();
    }

    return 0;
}
