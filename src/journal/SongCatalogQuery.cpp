/*
 * Keeps one list of catalog indices for each path and looks rows up in them by page. applyFilters
 * has to run before there is anything to show; it fills and sorts the lists, then brings the page
 * back into range. One page number serves all the lists, and the longest of them sets the page
 * count.
 */
#include "journal/SongCatalogQuery.h"
#include "journal/SongCatalog.h"

#include <algorithm>

// Only a reference is kept, so the vector must outlive this object, and the stored indices hold
// only until its songs change.
SongCatalogQuery::SongCatalogQuery (const std::vector<LearningSong>& songs)
    : catalog (songs)
{
}

void SongCatalogQuery::applyFilters (const juce::String& searchText, int levelId)
{
    const auto search = searchText.trim();

    for (auto& list : pathSongs)
        list.clear();

    for (size_t i = 0; i < catalog.size(); ++i)
    {
        const auto& song = catalog[i];

        // Title and artist are joined by a space, so a search can run from the end of one into the
        // start of the other.
        if (search.isNotEmpty() && ! (song.title + " " + song.artist).containsIgnoreCase (search))
            continue;

        for (size_t p = 0; p < (size_t) numSongPaths; ++p)
            if (song.relativeDifficulty[p] > 0
                 && (levelId <= allLevelsId || levelId == SongCatalog::difficultyBandIndex (song.difficultyBand[p]) + 1))
                pathSongs[p].push_back ((int) i);
    }

    for (size_t p = 0; p < (size_t) numSongPaths; ++p)
        std::stable_sort (pathSongs[p].begin(), pathSongs[p].end(), [this, p] (int a, int b)
        {
            return SongCatalog::compareForPath ((SongPath) p, catalog[(size_t) a], catalog[(size_t) b]);
        });

    setCurrentPage (currentPage);
}

size_t SongCatalogQuery::longestList() const
{
    size_t longest = 0;

    for (const auto& list : pathSongs)
        longest = std::max (longest, list.size());

    return longest;
}

int SongCatalogQuery::pageCount() const
{
    // Rounds up: 40 songs give 59 / 20 = 2 pages, 41 give 3.
    return std::max (1, (int) ((longestList() + rowsPerPage - 1) / rowsPerPage));
}

int SongCatalogQuery::rowsOnPage() const
{
    // With 45 songs in the longest list, page 2 has 45 - 40 = 5 rows.
    return juce::jlimit (0, rowsPerPage, (int) longestList() - rowsPerPage * currentPage);
}

int SongCatalogQuery::songAt (SongPath path, int row) const
{
    const auto& list = pathSongs[(size_t) path];

    if (row < 0 || row >= rowsPerPage)
        return -1;

    const auto position = (size_t) (row + rowsPerPage * currentPage);
    return position < list.size() ? list[position] : -1;
}

void SongCatalogQuery::setCurrentPage (int page)
{
    currentPage = std::max (0, std::min (page, pageCount() - 1));
}

juce::String SongCatalogQuery::countsText() const
{
    const auto separator = juce::String::fromUTF8 ("  \xe2\x80\xa2  ");
    return juce::String ((int) pathSongs[0].size()) + " riffs" + separator
         + juce::String ((int) pathSongs[1].size()) + " rhythm" + separator
         + juce::String ((int) pathSongs[2].size()) + " lead";
}
