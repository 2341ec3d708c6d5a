/*
 * Turns a report template and its datasets into positioned page items. layOutReport calls
 * layOutPages, which runs one PageLayout per page setup, all appending to the same page vector.
 * PageLayout sorts a setup's bands by top, pairs each data band with the header above it and the
 * first footer after it, then prints title, groups and summary in that order, starting a new page
 * when a band overflows. Each band is first built into a BandCopy relative to its own corner, then
 * moved to the cursor m_y. The shared ExpressionContext carries the page, row and line that
 * expressions see, so a band is rebuilt whenever it moves to a new page.
 */
#include "reports/ReportLayout.h"

#include "reports/ReportExpression.h"
#include "reports/ReportText.h"

#include <algorithm>
#include <optional>

namespace reports {

namespace {

// A band filled for one place in the report: its items relative to the band's top left corner.
struct BandCopy
{
    // Height the band takes on the page; for a stretched band it grows to the lowest item bottom
    // and never goes below the designed height.
    double height = 0;
    // Rectangles stay in band coordinates until placeHere moves them by the printable left edge
    // and the cursor.
    std::vector<PageItem> items;
};

// Header, data band and footer, printed together.
struct DataGroup
{
    // Null when no Header band lies between the previous data band and this one.
    const ReportBand *header = nullptr;
    const ReportBand *master = nullptr;
    // Only the first Footer after the master and before the next master; later footers in that gap
    // are dropped.
    const ReportBand *footer = nullptr;
};

// Tolerance in report pixels, so rounding cannot push a band that exactly fills the remaining
// space onto the next page.
constexpr double kEpsilon = 0.01;

// True only when the two share more than kEpsilon of width; touching edges do not count, so growth
// in one column does not push down objects in the next.
bool overlapsHorizontally(const QRectF &a, const QRectF &b)
{
    return a.left() < b.right() - kEpsilon && b.left() < a.right() - kEpsilon;
}

class PageLayout
{
public:
    // Page numbers continue from the pages already in the vector, because startPage numbers by its
    // size; totalPages stays fixed for the pass.
    PageLayout(const ReportData &data, const ReportLayoutOptions &options, int totalPages,
               std::vector<ReportPage> &pages)
        : m_data(data)
        , m_options(options)
        , m_pages(pages)
    {
        m_context.data = &m_data;
        m_context.now = options.now;
        m_context.locale = options.locale;
        m_context.totalPages = totalPages;
    }

    void layOut(const ReportPageSetup &setup)
    {
        m_setup = &setup;
        std::vector<const ReportBand *> bands;
        for (const ReportBand &band : setup.bands)
            bands.push_back(&band);
        // stable_sort keeps bands with equal tops in template order, which decides how headers,
        // masters and footers pair up.
        std::stable_sort(bands.begin(), bands.end(), [](auto *a, auto *b) { return a->top < b->top; });

        m_pageHeader = m_pageFooter = nullptr;
        std::vector<DataGroup> groups;
        const ReportBand *pendingHeader = nullptr;
        for (const ReportBand *band : bands) {
            switch (band->kind) {
            case BandKind::PageHeader:
                // Only the first page header by top is used; later ones are ignored, and the same
                // holds for page footers below.
                m_pageHeader = m_pageHeader ? m_pageHeader : band;
                break;
            case BandKind::PageFooter:
                m_pageFooter = m_pageFooter ? m_pageFooter : band;
                break;
            case BandKind::Header:
                // A second Header before the same master replaces the first; a Header after the
                // last master is never printed.
                pendingHeader = band;
                break;
            case BandKind::MasterData:
                groups.push_back({pendingHeader, band, nullptr});
                pendingHeader = nullptr;
                break;
            case BandKind::Footer:
                // A footer before any master, or a second footer for the same master, is dropped.
                if (!groups.empty() && !groups.back().footer)
                    groups.back().footer = band;
                break;
            // Title and summary bands are printed by kind from the sorted list; any other kind is
            // not printed here.
            default:
                break;
            }
        }

        // A first page is always started, so a report with no printable bands still has one page
        // with its page header and footer.
        startPage();
        printBands(bands, BandKind::ReportTitle);
        for (const DataGroup &group : groups)
            printGroup(group);
        printBands(bands, BandKind::ReportSummary);
        // The last page's footer is placed only here; earlier pages get theirs when newPage closes
        // them.
        finishPage();
    }

private:
    void printBands(const std::vector<const ReportBand *> &bands, BandKind kind)
    {
        for (const ReportBand *band : bands)
            if (band->kind == kind)
                place(build(*band), band);
    }

    // Prints one master copy per dataset row, then the footer once; a missing or empty dataset
    // prints neither header nor footer.
    void printGroup(const DataGroup &group)
    {
        const ReportDataSet *dataSet = m_data.value(group.master->dataSet);
        if (!dataSet || dataSet->rowCount() == 0)
            return;
        const QString &name = group.master->dataSet;
        for (int row = 0; row < dataSet->rowCount(); ++row) {
            // The row stored under the dataset name lets expressions and pictures read the current
            // row; it stays set after the loop.
            m_context.rows.insert(name, row);
            m_context.line = row + 1;
            BandCopy copy = build(*group.master);
            if (row == 0 && group.header) {
                // The header keeps its first row with it on the page.
                BandCopy header = build(*group.header);
                // Header and first row are tested together: a 30 high header and 20 high row with
                // 40 left both move to the next page.
                if (!fits(header.height + copy.height)) {
                    newPage();
                    // Both are rebuilt so their expressions see the new page number.
                    header = build(*group.header);
                    copy = build(*group.master);
                }
                placeHere(std::move(header));
                placeHere(std::move(copy));
            } else {
                place(std::move(copy), group.master);
            }
        }
        if (group.footer)
            place(build(*group.footer), group.footer);
        m_context.line = 0;
    }

    // A band fits when its bottom stays above the reserved footer, or when the cursor is still at
    // the content top; the second case lets a band taller than the page go on anyway instead of
    // starting pages endlessly.
    bool fits(double height) const { return m_y + height <= m_bottom + kEpsilon || m_y <= m_contentTop + kEpsilon; }

    // Places a band at the cursor, on the next page when it does not fit here; a band rebuilt for the
    // new page gets that page's number.
    void place(BandCopy copy, const ReportBand *rebuild)
    {
        if (!fits(copy.height)) {
            newPage();
            // The copy built for the old page is discarded; rebuild must be the band that copy
            // came from.
            copy = build(*rebuild);
        }
        placeHere(std::move(copy));
    }

    // Places without any space test; callers test fits first, while the page header and footer go
    // on unconditionally.
    void placeHere(BandCopy copy)
    {
        const QPointF offset(page().printable.left(), m_y);
        for (PageItem &item : copy.items) {
            item.rect.translate(offset);
            page().items.push_back(std::move(item));
        }
        m_y += copy.height;
    }

    // Requires at least one started page.
    ReportPage &page() { return m_pages.back(); }

    void startPage()
    {
        ReportPage next;
        // Setup sizes are in millimetres; kPixelsPerMm turns them into the report pixels every
        // page coordinate uses.
        next.size = QSizeF(m_setup->paperWidthMm, m_setup->paperHeightMm) * kPixelsPerMm;
        next.printable = QRectF(
            QPointF(m_setup->leftMarginMm, m_setup->topMarginMm) * kPixelsPerMm,
            QPointF(m_setup->paperWidthMm - m_setup->rightMarginMm, m_setup->paperHeightMm - m_setup->bottomMarginMm) *
                kPixelsPerMm);
        m_pages.push_back(std::move(next));
        // 1-based, and continuing across page setups because the vector is shared.
        m_context.page = int(m_pages.size());
        m_y = page().printable.top();
        if (m_pageHeader)
            placeHere(build(*m_pageHeader));
        // Where bands start below the page header; fits accepts any band placed here.
        m_contentTop = m_y;
        m_footer.reset();
        m_bottom = page().printable.bottom();
        if (m_pageFooter) {
            // The footer is built now, so it gets this page's number, but placed only in
            // finishPage; its height is reserved by raising m_bottom.
            m_footer = build(*m_pageFooter);
            m_bottom -= m_footer->height;
        }
    }

    void finishPage()
    {
        if (m_footer) {
            // The footer sits against the printable bottom, not right below the last band, so a
            // short page leaves a gap above it.
            m_y = page().printable.bottom() - m_footer->height;
            placeHere(std::move(*m_footer));
            m_footer.reset();
        }
    }

    void newPage()
    {
        finishPage();
        startPage();
    }

    BandCopy build(const ReportBand &band)
    {
        BandCopy copy;
        copy.height = band.height;
        struct Grown
        {
            QRectF design;
            double shift;
        };
        std::vector<Grown> grown;
        std::vector<const ReportObject *> objects;
        for (const ReportObject &object : band.objects)
            objects.push_back(&object);
        // Top-down order lets each object's shift use the growth of every object above it, already
        // recorded in grown.
        std::stable_sort(objects.begin(), objects.end(),
                         [](auto *a, auto *b) { return a->rect.top() < b->rect.top(); });
        for (const ReportObject *object : objects) {
            PageItem item;
            item.kind = object->kind;
            item.object = object;
            item.rect = object->rect;
            // In a stretched band an object marked shifts moves down by the largest growth among
            // grown objects that end above its designed top and overlap it horizontally.
            if (band.stretched && object->shifts) {
                double shift = 0;
                for (const Grown &above : grown)
                    if (above.design.bottom() <= object->rect.top() + kEpsilon &&
                        overlapsHorizontally(above.design, object->rect))
                        shift = std::max(shift, above.shift);
                item.rect.translate(0, shift);
            }
            if (object->kind == ObjectKind::Text) {
                item.text = expandExpressions(object->text, m_context);
                if (band.stretched && object->stretches) {
                    // Measured text plus top and bottom gaps: text 45 high with gapY 2 gives 49.
                    const double height = measuredTextHeight(*object, item.text, m_options.device) + 2 * object->gapY;
                    const double shiftHere = item.rect.top() - object->rect.top();
                    item.rect.setHeight(height);
                    // Design rectangles are recorded so later comparisons use design positions;
                    // the growth passed on is this object's own shift plus how much it grew, e.g.
                    // shifted 10 and grown from 20 to 49 gives 39. A shrinking text passes on only
                    // its shift.
                    grown.push_back({object->rect, shiftHere + std::max(0.0, height - object->rect.height())});
                }
            } else if (object->kind == ObjectKind::Picture) {
                // Reads the field from the dataset's current row, or row 0 when that dataset is
                // not being iterated; an unknown dataset leaves the picture empty.
                if (const ReportDataSet *dataSet = m_data.value(object->dataSet))
                    item.picture =
                        dataSet->value(m_context.rows.value(object->dataSet, 0), object->dataField).toByteArray();
            }
            // Only a stretched band grows; a fixed band keeps its designed height even when an
            // item reaches below it.
            if (band.stretched)
                copy.height = std::max(copy.height, item.rect.bottom());
            copy.items.push_back(std::move(item));
        }
        return copy;
    }

    const ReportData &m_data;
    const ReportLayoutOptions &m_options;
    std::vector<ReportPage> &m_pages;
    ExpressionContext m_context;
    const ReportPageSetup *m_setup = nullptr;
    const ReportBand *m_pageHeader = nullptr;
    const ReportBand *m_pageFooter = nullptr;
    std::optional<BandCopy> m_footer;
    double m_y = 0;
    double m_contentTop = 0;
    double m_bottom = 0;
};

// Searches only the template's raw texts, so the marker must appear literally.
bool printsTotalPages(const ReportTemplate &source)
{
    for (const ReportPageSetup &page : source.pages)
        for (const ReportBand &band : page.bands)
            for (const ReportObject &object : band.objects)
                if (object.text.contains(QLatin1String("[TotalPages#]")))
                    return true;
    return false;
}

// A fresh PageLayout per setup, all appending to one vector, so later setups' pages follow and are
// numbered on.
std::vector<ReportPage> layOutPages(const ReportTemplate &source, const ReportData &data,
                                    const ReportLayoutOptions &options, int totalPages)
{
    std::vector<ReportPage> pages;
    for (const ReportPageSetup &setup : source.pages) {
        PageLayout layout(data, options, totalPages, pages);
        layout.layOut(setup);
    }
    return pages;
}

} // namespace

ReportDocument layOutReport(std::shared_ptr<const ReportTemplate> source, const ReportData &data,
                            const ReportLayoutOptions &options)
{
    ReportDocument document;
    document.source = std::move(source);
    if (!document.source)
        return document;
    // The first pass assumes one page in total.
    document.pages = layOutPages(*document.source, data, options, 1);
    // The page count is known only once the pages are laid out: lay them out again with it, until
    // printing the count no longer changes it.
    if (printsTotalPages(*document.source)) {
        // At most three more passes: 9 pages, then 10 once the total is printed, then 10 again
        // stops the loop; if the count keeps changing, the third result stays.
        for (int pass = 0; pass < 3; ++pass) {
            const int total = int(document.pages.size());
            document.pages = layOutPages(*document.source, data, options, total);
            if (int(document.pages.size()) == total)
                break;
        }
    }
    return document;
}

} // namespace reports
