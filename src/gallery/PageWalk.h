#pragma once

#include <functional>

namespace gallery {

class GalleryRows;

// The gallery's paging over the result table, without widgets: which rows a page visits, where the
// focus ends and when "Назад" and "Далее" are enabled. A page walks from the focused row, forward or
// backward, until it holds `pageSize` photos or reaches the end; rows without a photo do not count.
class PageWalk
{
public:
    // Looks at the focused row: true when it gave a tile. An error ends the walk on that row.
    using Visit = std::function<bool()>;
    // Loads one page from the focused row (the window's page load, which calls walk()).
    using LoadPage = std::function<void(bool forward)>;

    explicit PageWalk(GalleryRows &rows)
        : m_rows(rows)
    {}

    // Start at the first row: "Назад" off, a page forward, then "Далее" on unless that page ended
    // on the last row.
    void open(const LoadPage &loadPage);
    // "Далее" and "Назад": step past the focus and load a page that way; at the end only the
    // button is disabled.
    void next(const LoadPage &loadPage);
    void previous(const LoadPage &loadPage);

    // Nothing to walk (the table was emptied): both buttons off until the next open().
    void stop();

    // One page's walk; returns the number of rows that gave a tile.
    int walk(bool forward, int pageSize, const Visit &visit);

    bool previousEnabled() const { return m_previousEnabled; }
    bool nextEnabled() const { return m_nextEnabled; }

private:
    GalleryRows &m_rows;
    bool m_previousEnabled = false;
    bool m_nextEnabled = true;
};

} // namespace gallery
