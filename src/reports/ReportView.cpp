/*
 * Shows a laid-out ReportDocument as pages stacked vertically, each centred horizontally on a grey
 * background, at a zoom that is fixed or fitted to the viewport. relayout() turns the zoom into
 * m_tops and m_content, and updateScrollBars() sizes the scroll bars to match. pageAt() and
 * pageRect() map between content pixels, page indexes and viewport rectangles. Scrolling by the
 * user updates the current page through followScroll(). Scrolling done by the view's own code sets
 * m_navigating so the current page is not recomputed in between. paintEvent draws only the pages
 * that meet the exposed rectangle, and draws the marked item over its page.
 */
#include "reports/ReportView.h"

#include "reports/ReportLayout.h"
#include "reports/ReportPainter.h"

#include <algorithm>
#include <array>
#include <QKeyEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace reports {

namespace {

constexpr int kGap = 12; // grey between the pages and around them, in view pixels
constexpr int kShadow = 3;
constexpr int kWheelStep = 120; // one notch of an ordinary mouse wheel
// Zoom factors used by zoomBy(); they must stay ascending for its searches.
constexpr std::array kZoomSteps{0.1, 0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0, 5.0};
const QColor kBackground(128, 128, 128);
const QColor kShadowColor(64, 64, 64);
const QColor kMarkColor(255, 200, 0);

QSize zoomed(const QSizeF &size, double zoom)
{
    return QSize(qRound(size.width() * zoom), qRound(size.height() * zoom));
}

} // namespace

ReportView::ReportView(const ReportDocument &document, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_document(document)
{
    // StrongFocus makes the view receive the key presses that keyPressEvent handles.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Страницы отчета"));
    // Always there, so that fitting the page width cannot make it come and go in turn.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // paintEvent fills every exposed rectangle itself, so Qt need not erase it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    verticalScrollBar()->setSingleStep(40);
    horizontalScrollBar()->setSingleStep(40);
    relayout();
    if (pageCount() > 0)
        m_current = 1;
}

int ReportView::pageCount() const
{
    return int(m_document.pages.size());
}

void ReportView::setZoom(double zoom)
{
    m_fit = Fit::None;
    applyZoom(zoom);
}

void ReportView::setFit(Fit fit)
{
    m_fit = fit;
    applyZoom(fit == Fit::None ? m_zoom : fittedZoom());
}

void ReportView::zoomBy(int steps)
{
    constexpr double kSame = 1e-6;
    double zoom = m_zoom;
    for (; steps > 0; --steps) {
        const auto next =
            std::find_if(kZoomSteps.begin(), kZoomSteps.end(), [&](double z) { return z > zoom + kSame; });
        zoom = next == kZoomSteps.end() ? kMaxZoom : *next;
    }
    for (; steps < 0; ++steps) {
        const auto next =
            std::find_if(kZoomSteps.rbegin(), kZoomSteps.rend(), [&](double z) { return z < zoom - kSame; });
        zoom = next == kZoomSteps.rend() ? kMinZoom : *next;
    }
    setZoom(zoom);
}

// Uses the largest width and height over all pages. Example: viewport 824 wide and largest page
// 794 wide gives (824 - 24) / 794 ≈ 1.008. With no pages the zoom is left as it is.
double ReportView::fittedZoom() const
{
    QSizeF largest;
    for (const ReportPage &page : m_document.pages)
        largest = largest.expandedTo(page.size);
    if (largest.isEmpty())
        return m_zoom;
    const QSizeF room = QSizeF(viewport()->size()) - QSizeF(2 * kGap, 2 * kGap);
    double zoom = room.width() / largest.width();
    if (m_fit == Fit::WholePage)
        zoom = std::min(zoom, room.height() / largest.height());
    return zoom;
}

// The old position is captured before relayout() changes m_tops and m_content. Example: pages 1123
// tall with tops 12 and 1147, scroll value 1500: the anchor is page index 1 and within = 353/1123.
// At zoom 2 that page's top moves to 2270, so the scroll value becomes 2270 + 706 = 2976.
void ReportView::applyZoom(double zoom)
{
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    // Keep the place in sight: the same point of the page at the top, the same horizontal fraction.
    QScrollBar *vertical = verticalScrollBar();
    QScrollBar *horizontal = horizontalScrollBar();
    const int anchor = pageAt(vertical->value());
    const double within =
        anchor < 0 ? 0 : (vertical->value() - m_tops[anchor]) / (m_document.pages[anchor].size.height() * m_zoom);
    const double across =
        m_content.width() > 0 ? (horizontal->value() + viewport()->width() / 2.0) / m_content.width() : 0.5;
    m_zoom = zoom;
    relayout();
    // These scroll bar moves are the view's own, so followScroll() must not change the current
    // page in between.
    m_navigating = true;
    if (anchor >= 0)
        vertical->setValue(m_tops[anchor] + qRound(within * m_document.pages[anchor].size.height() * m_zoom));
    horizontal->setValue(qRound(across * m_content.width() - viewport()->width() / 2.0));
    m_navigating = false;
    viewport()->update();
    emit zoomChanged(m_zoom);
}

// m_tops comes out ascending, which the upper_bound in pageAt() relies on. The height includes a
// gap below the last page.
void ReportView::relayout()
{
    m_tops.clear();
    int y = kGap;
    int width = 0;
    for (const ReportPage &page : m_document.pages) {
        const QSize size = zoomed(page.size, m_zoom);
        m_tops.push_back(y);
        y += size.height() + kGap;
        width = std::max(width, size.width());
    }
    m_content = QSize(width + 2 * kGap, y);
    updateScrollBars();
}

void ReportView::updateScrollBars()
{
    const QSize room = viewport()->size();
    verticalScrollBar()->setRange(0, std::max(0, m_content.height() - room.height()));
    verticalScrollBar()->setPageStep(room.height());
    horizontalScrollBar()->setRange(0, std::max(0, m_content.width() - room.width()));
    horizontalScrollBar()->setPageStep(room.width());
}

QRect ReportView::pageRect(int page) const
{
    // Out-of-range pages give an empty rectangle.
    if (page < 1 || page > pageCount())
        return {};
    const QSize size = zoomed(m_document.pages[page - 1].size, m_zoom);
    // When the viewport is wider than the content, pages are centred in the viewport instead.
    const int across = std::max(m_content.width(), viewport()->width());
    return QRect(QPoint((across - size.width()) / 2 - horizontalScrollBar()->value(),
                        m_tops[page - 1] - verticalScrollBar()->value()),
                 size);
}

// Example with tops 12 and 1147: y = 1140, in the gap, gives 0; y = 1147 gives 1; a y above the
// first top also gives 0.
int ReportView::pageAt(int contentY) const
{
    if (m_tops.empty())
        return -1;
    const auto after = std::upper_bound(m_tops.begin(), m_tops.end(), contentY);
    return after == m_tops.begin() ? 0 : int(after - m_tops.begin()) - 1;
}

void ReportView::goToPage(int page)
{
    if (pageCount() == 0)
        return;
    page = std::clamp(page, 1, pageCount());
    m_navigating = true;
    // Subtracting kGap leaves the grey gap above the page in sight.
    verticalScrollBar()->setValue(m_tops[page - 1] - kGap);
    m_navigating = false;
    setCurrent(page);
}

void ReportView::markItem(int page, int item)
{
    // An invalid page or item clears any mark instead of setting one.
    if (page < 1 || page > pageCount() || item < 0 || item >= int(m_document.pages[page - 1].items.size()))
        return clearMark();
    m_markPage = page;
    m_markItem = item;
    const QRectF rect = m_document.pages[page - 1].items[item].rect;
    const QRect onPage = pageRect(page);
    const QRect shown(onPage.left() + qRound(rect.left() * m_zoom), onPage.top() + qRound(rect.top() * m_zoom),
                      qRound(rect.width() * m_zoom), qRound(rect.height() * m_zoom));
    m_navigating = true;
    // The view scrolls only when the item is not wholly visible.
    if (!viewport()->rect().contains(shown)) {
        // In the middle of the view, where the eye finds it.
        verticalScrollBar()->setValue(verticalScrollBar()->value() + shown.center().y() - viewport()->height() / 2);
        // The view scrolls sideways only if the item sticks out left or right; it then puts the
        // item's left edge kGap in from the view's left edge.
        if (shown.left() < 0 || shown.right() > viewport()->width())
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() + shown.left() - kGap);
    }
    m_navigating = false;
    setCurrent(page);
    viewport()->update();
}

void ReportView::clearMark()
{
    // m_markPage 0 means no item is marked.
    if (m_markPage == 0)
        return;
    m_markPage = 0;
    m_markItem = -1;
    viewport()->update();
}

void ReportView::setCurrent(int page)
{
    // currentPageChanged is emitted only on a real change.
    if (page == m_current)
        return;
    m_current = page;
    emit currentPageChanged(page);
}

void ReportView::followScroll()
{
    if (pageCount() == 0)
        return;
    const QScrollBar *vertical = verticalScrollBar();
    // The page that fills the upper part of the view; at the very end, the last one.
    if (vertical->maximum() > 0 && vertical->value() == vertical->maximum())
        setCurrent(pageCount());
    else
        setCurrent(pageAt(vertical->value() + viewport()->height() / 3) + 1);
}

void ReportView::scrollContentsBy(int dx, int dy)
{
    // scroll() moves the pixels already drawn and repaints only the newly exposed strip.
    viewport()->scroll(dx, dy);
    if (!m_navigating)
        followScroll();
}

void ReportView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A fitted zoom is recomputed on each resize; a fixed zoom only needs new scroll ranges.
    if (m_fit != Fit::None)
        applyZoom(fittedZoom());
    else
        updateScrollBars();
}

void ReportView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        goToPage(m_current + 1);
        break;
    case Qt::Key_PageUp:
        goToPage(m_current - 1);
        break;
    case Qt::Key_Home:
        goToPage(1);
        break;
    case Qt::Key_End:
        goToPage(pageCount());
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void ReportView::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // Touchpads send small angles: zoom once a whole notch has gathered.
    m_wheel += event->angleDelta().y();
    // Integer division truncates toward zero, so the remainder keeps its sign. Example: four
    // touchpad events of 30 make one step; -130 gives steps -1 and leaves -10.
    const int steps = m_wheel / kWheelStep;
    m_wheel -= steps * kWheelStep;
    if (steps != 0)
        zoomBy(steps);
    event->accept();
}

void ReportView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QRect exposed = event->rect();
    painter.fillRect(exposed, kBackground);
    if (pageCount() == 0)
        return;
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    const int top = verticalScrollBar()->value();
    // pageAt() narrows painting to the pages that cover the exposed rows, plus the intersects test
    // below.
    const int first = pageAt(exposed.top() + top);
    const int last = pageAt(exposed.bottom() + top);
    for (int index = first; index <= last; ++index) {
        const QRect rect = pageRect(index + 1);
        if (!rect.adjusted(0, 0, kShadow, kShadow).intersects(exposed))
            continue;
        painter.fillRect(rect.translated(kShadow, kShadow), kShadowColor);
        painter.fillRect(rect, Qt::white);
        painter.save();
        painter.setClipRect(rect & exposed);
        painter.translate(rect.topLeft());
        painter.scale(m_zoom, m_zoom);
        const ReportPage &page = m_document.pages[index];
        // This inner save and restore keeps paintReportPage's painter state from affecting the
        // mark drawn next.
        painter.save();
        paintReportPage(painter, page);
        painter.restore();
        if (m_markPage == index + 1) {
            // The mark's pen and margin are sized in view pixels, so they look the same at any
            // zoom.
            const double pixel = 1 / m_zoom; // one view pixel in page units
            QColor fill = kMarkColor;
            fill.setAlpha(80);
            painter.setBrush(fill);
            painter.setPen(QPen(kMarkColor.darker(130), 2 * pixel));
            painter.drawRect(page.items[m_markItem].rect.adjusted(-2 * pixel, -2 * pixel, 2 * pixel, 2 * pixel));
        }
        painter.restore();
    }
}

} // namespace reports
