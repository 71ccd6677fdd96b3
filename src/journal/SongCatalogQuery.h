#pragma once

#include "journal/LearningSong.h"
#include <vector>

// Which catalog songs each learning path shows under a search text and a
// level, in path order, and how the three lists fall into pages of 20 rows
// paged together. Holds the catalog by reference. Message thread.
class SongCatalogQuery
{
public:
    static constexpr int rowsPerPage = 20;

    // Level choices as the level box numbers them: 1 all levels, then
    // "Starter" 2 ... "Expert" 7.
    static constexpr int allLevelsId = 1;

    explicit SongCatalogQuery (const std::vector<LearningSong>& catalog);

    // Rebuilds the three lists from the search text (trimmed; matched against
    // title and artist ignoring case) and the level, sorts them, and keeps
    // the current page in range.
    void applyFilters (const juce::String& searchText, int levelId);

    // Pages of the longest list, at least 1.
    int pageCount() const;

    // Rows on the current page: what the longest list still has, up to 20.
    int rowsOnPage() const;

    // The catalog index shown at that row of the current page in the path's
    // column, or -1.
    int songAt (SongPath path, int row) const;

    const std::vector<int>& getPathSongs (SongPath path) const   { return pathSongs[(size_t) path]; }

    int getCurrentPage() const   { return currentPage; }

    // Moves to the page, held to 0 .. pageCount - 1.
    void setCurrentPage (int page);

    // "12 riffs  •  3 rhythm  •  0 lead".
    juce::String countsText() const;

private:
    const std::vector<LearningSong>& catalog;
    std::array<std::vector<int>, numSongPaths> pathSongs;
    int currentPage = 0;

    size_t longestList() const;
};
