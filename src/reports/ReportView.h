#pragma once

#include <QAbstractScrollArea>
#include <vector>

namespace reports {

struct ReportDocument;

// The pages of a laid-out report one below the other on a grey background, drawn at the zoom.
// Only the pages in sight are painted, so a long report scrolls as smoothly as a short one.
// PgUp/PgDn go to the previous or next page, Home/End to the first or last; Ctrl+wheel zooms.
class ReportView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    // A fitted zoom follows the view's size.
    enum class Fit { None, PageWidth, WholePage };

    static constexpr double kMinZoom = 0.1;
    static constexpr double kMaxZoom = 5.0;

    // The document must outlive the view.
    explicit ReportView(const ReportDocument &document, QWidget *parent = nullptr);

    double zoom() const { return m_zoom; }
    Fit fit() const { return m_fit; }
    void setZoom(double zoom); // a fixed zoom, kept within kMinZoom..kMaxZoom
    void setFit(Fit fit);
    // Steps up (positive) or down through the usual zoom factors from the current one.
    void zoomBy(int steps);

    int pageCount() const;
    int currentPage() const { return m_current; } // from 1; 0 with no pages
    // Brings the page's top into sight and makes it the current page.
    void goToPage(int page);

    // Marks an item (page from 1, its index in the page's items) and brings it into sight.
    void markItem(int page, int item);
    void clearMark();

    // The pages with their gaps at the current zoom, in view pixels.
    QSize contentSize() const { return m_content; }
    // A page's rectangle in the viewport's coordinates (page from 1).
    QRect pageRect(int page) const;

signals:
    void zoomChanged(double zoom);
    void currentPageChanged(int page);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void applyZoom(double zoom);
    double fittedZoom() const;
    void relayout();
    void updateScrollBars();
    int pageAt(int contentY) const; // index from 0, -1 with no pages
    void followScroll();
    void setCurrent(int page);

    const ReportDocument &m_document;
    double m_zoom = 1.0;
    Fit m_fit = Fit::None;
    std::vector<int> m_tops; // each page's top in content pixels at the zoom
    QSize m_content;
    int m_current = 0;
    int m_markPage = 0;
    int m_markItem = -1;
    int m_wheel = 0;           // Ctrl+wheel angle not yet turned into zoom steps
    bool m_navigating = false; // the scroll is ours: the current page is already set
};

} // namespace reports
