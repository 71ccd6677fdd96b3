#pragma once

#include <vector>

// Rows of different heights stacked from the top, as the journal's lists
// hold them: their total height and the row under a y.
namespace StackedRows
{
    template <typename Row, typename HeightOf>
    int totalHeight (const std::vector<Row>& rows, HeightOf heightOf)
    {
        int total = 0;

        for (const auto& row : rows)
            total += heightOf (row);

        return total;
    }

    // The index of the row under y, or -1.
    template <typename Row, typename HeightOf>
    int rowAt (const std::vector<Row>& rows, int y, HeightOf heightOf)
    {
        int top = 0;

        for (size_t i = 0; i < rows.size(); ++i)
        {
            const int h = heightOf (rows[i]);

            if (y >= top && y < top + h)
                return (int) i;

            top += h;
        }

        return -1;
    }
}
