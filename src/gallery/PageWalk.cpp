#include "gallery/PageWalk.h"

#include "gallery/GalleryRows.h"

namespace gallery {

void PageWalk::open(const LoadPage &loadPage)
{
    m_rows.focusFirst();
    m_previousEnabled = false;
    loadPage(true);
    m_nextEnabled = !m_rows.isLastRow();
}

void PageWalk::stop()
{
    m_previousEnabled = false;
    m_nextEnabled = false;
}

void PageWalk::next(const LoadPage &loadPage)
{
    if (m_rows.isLastRow() || !m_rows.focusNext()) {
        m_nextEnabled = false;
        return;
    }
    loadPage(true);
}

void PageWalk::previous(const LoadPage &loadPage)
{
    if (m_rows.isFirstRow() || !m_rows.focusPrevious()) {
        m_previousEnabled = false;
        return;
    }
    loadPage(false);
}

int PageWalk::walk(bool forward, int pageSize, const Visit &visit)
{
    int loaded = 0;
    for (;;) {
        if (visit())
            ++loaded;
        if (loaded >= pageSize)
            return loaded; // a full page leaves both buttons as they were
        if (forward) {
            m_previousEnabled = true;
            // A table whose focus went away (emptied under the window) ends the walk like its end.
            if (m_rows.isLastRow() || !m_rows.focusNext()) {
                m_nextEnabled = false;
                return loaded;
            }
        } else {
            m_nextEnabled = true;
            if (m_rows.isFirstRow() || !m_rows.focusPrevious()) {
                m_previousEnabled = false;
                return loaded;
            }
        }
    }
}

} // namespace gallery
