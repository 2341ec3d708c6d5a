// ctest-label: gui
// The report preview over a small laid-out report: how it opens, page navigation, zoom, find,
// export through the save-file chooser, printing through the printer seam, and an empty report.

#include "app/SaveFileDialog.h"
#include "reports/ReportLayout.h"
#include "reports/ReportPreview.h"
#include "reports/ReportView.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace reports;

namespace {

// Twelve names give twelve data rows, which at three rows a page makes the four pages the tests
// expect. "Петров Иван" (second) and "Петрова Анна" (tenth) both contain "петров" in any letter
// case. So a find for it has one match on page 1 and another on a later page.
const QStringList kNames{
    QStringLiteral("Иванов Сергей"), QStringLiteral("Петров Иван"),   QStringLiteral("Сидоров Олег"),
    QStringLiteral("Орлова Мария"),  QStringLiteral("Зайцев Петр"),   QStringLiteral("Белов Антон"),
    QStringLiteral("Козлов Юрий"),   QStringLiteral("Лебедев Игорь"), QStringLiteral("Смирнов Олег"),
    QStringLiteral("Петрова Анна"),  QStringLiteral("Морозов Илья"),  QStringLiteral("Волков Денис")};

// A page header and one 300-pixel row per name on 150 × 300 mm paper: three rows a page, four pages,
// each taller than the screen.
ReportDocument namesReport()
{
    // The page header prints "Лист [Page#]", which the find test later looks for as "Лист 4". The
    // master band is bound to the data set "ds" and prints each row's Name field. The &quot;
    // entities are XML escaping for the quotes around the field name inside the attribute.
    const QByteArray xml = QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport>
  <TfrxReportPage Name="Page1" PaperWidth="150" PaperHeight="300" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxPageHeader Name="H" Top="0" Height="20">
      <TfrxMemoView Name="HT" Left="0" Top="0" Width="200" Height="20" Text="Лист [Page#]"/>
    </TfrxPageHeader>
    <TfrxMasterData Name="D" Top="40" Height="300" DataSetName="ds">
      <TfrxMemoView Name="DT" Left="0" Top="0" Width="280" Height="20" Text="[ds.&quot;Name&quot;]"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
)")
                               .toUtf8();
    // There is one column, Name, and the rows are added in kNames order, so the row order on the
    // pages follows the list.
    ReportMemoryDataSet dataSet({QStringLiteral("Name")});
    for (const QString &name : kNames)
        dataSet.addRow({name});
    ReportLayoutOptions options;
    // A fixed clock and the Russian locale make the layout the same wherever and whenever the test
    // runs.
    options.now = QDateTime(QDate(2024, 3, 5), QTime(14, 7));
    options.locale = QLocale(QLocale::Russian, QLocale::Russia);
    // The template is passed as a shared pointer to const. The data set is keyed by "ds", the same
    // name the band's DataSetName attribute uses.
    return layOutReport(std::make_shared<const ReportTemplate>(ReportTemplate::fromXml(xml)),
                        {{QStringLiteral("ds"), &dataSet}}, options);
}

// The page (from 1) that prints the text, as the layout placed it.
int pageOf(const ReportDocument &document, const QString &text)
{
    // Walks the pages in order and each page's items in order, and returns the first page holding
    // an item whose text is exactly equal. An exact match keeps "Петров Иван" from matching
    // "Петрова Анна".
    for (std::size_t page = 0; page < document.pages.size(); ++page)
        for (const PageItem &item : document.pages[page].items)
            if (item.text == text)
                return int(page) + 1;
    // 0 means the text is on no page; it is never the number of a page in a report that has pages.
    return 0;
}

// Searches the whole child tree by object name. qFatal stops the whole run instead of failing one
// check, because every caller dereferences the result without testing it.
template <typename T> T *part(QWidget *preview, const char *name)
{
    T *found = preview->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no %s in the preview", name);
    return found;
}

// Fails when the named action is disabled, so a test cannot silently fire a command that the
// preview has greyed out. Triggering the action runs the same handler a toolbar click would.
void trigger(QWidget *preview, const char *name)
{
    QAction *action = part<QAction>(preview, name);
    QVERIFY2(action->isEnabled(), name);
    action->trigger();
}

// The page count pdfinfo reads from a PDF, -1 when it cannot.
int pdfPages(const QString &path, QString *pageSize = nullptr)
{
    // Runs the external pdfinfo tool and waits up to 30 seconds. A tool that fails to start, times
    // out or exits nonzero gives -1, which never equals a page count a test expects.
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {path});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return -1;
    int pages = -1;
    // Each output line has the form "Key: value". section(':', 1) takes the text after the first
    // colon, up to any second colon, and trimmed() drops the padding.
    for (const QString &line : QString::fromUtf8(process.readAllStandardOutput()).split(u'\n')) {
        if (line.startsWith(QStringLiteral("Pages:")))
            pages = line.section(u':', 1).trimmed().toInt();
        // The page size is read only when the caller passes somewhere to put it. Its text starts
        // with the width in points: 150 mm is 150 / 25.4 × 72 ≈ 425.2 points, hence the print
        // test's "425" prefix.
        if (pageSize && line.startsWith(QStringLiteral("Page size:")))
            *pageSize = line.section(u':', 1).trimmed();
    }
    return pages;
}

// Reads at most the given number of leading bytes. A file that cannot be opened gives an empty
// array, which then fails the comparison with the expected signature.
QByteArray fileStart(const QString &path, int bytes)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(bytes) : QByteArray();
}

} // namespace

// Each test function, and each data row, gets a fresh environment from init. cleanup drops the
// preview and the environment and clears every hook a test may have installed, so a replaced
// chooser or printer does not reach the next test.
class TestReportPreview : public QObject
{
    Q_OBJECT

private:
    // Records each message the preview shows (icon, title, text, parent) and supplies the scratch
    // folder that exports and prints write to.
    std::unique_ptr<TestEnvironment> m_env;
    // Owns the preview under test; cleanup destroys it before the environment.
    std::unique_ptr<ReportPreview> m_preview;
    // Not owned: it points at a child of m_preview, is set again by every open() and is only valid
    // while that preview lives.
    ReportView *m_view = nullptr;

    // Takes the document by value and moves it into the preview.
    void open(ReportDocument document)
    {
        m_preview = std::make_unique<ReportPreview>(std::move(document));
        m_preview->show();
        // Waiting until the window is exposed gives the viewport its real size, which the grabs,
        // page rectangles and fit checks all depend on.
        QVERIFY(QTest::qWaitForWindowExposed(m_preview.get()));
        m_view = part<ReportView>(m_preview.get(), "reportView");
    }
    QSpinBox *pageBox() const { return part<QSpinBox>(m_preview.get(), "pageBox"); }
    QComboBox *zoomBox() const { return part<QComboBox>(m_preview.get(), "zoomBox"); }
    // Like part(), this aborts the run when no action has that name, so a typo cannot read as
    // "disabled".
    bool enabled(const char *action) const { return part<QAction>(m_preview.get(), action)->isEnabled(); }

private slots:
    void init() { m_env = std::make_unique<TestEnvironment>(); }

    // The preview goes first, then the environment. Passing empty functions then removes the
    // save-file chooser, printer factory and page-setup chooser that the export and print tests
    // set.
    void cleanup()
    {
        m_preview.reset();
        m_env.reset();
        app::setSaveFileChooser({});
        ReportPreview::setPrinterFactory({});
        ReportPreview::setPageSetupChooser({});
    }

    // showReport blocks in its own modal loop, so the checks run from a zero-delay timer that
    // fires inside that loop. Escape then closes the window and lets showReport return. seen stays
    // false if the timer never found a modal preview, and the last check catches that.
    void showReportRunsModallyMaximisedAtHundredPercent()
    {
        const ReportDocument document = namesReport();
        QCOMPARE(document.pages.size(), 4u);
        bool seen = false;
        QTimer::singleShot(0, this, [&] {
            auto *preview = qobject_cast<ReportPreview *>(QApplication::activeModalWidget());
            QVERIFY(preview);
            seen = true;
            QCOMPARE(preview->windowTitle(), QStringLiteral("Просмотр отчета"));
            QVERIFY(preview->isModal());
            QVERIFY(preview->windowState() & Qt::WindowMaximized);
            QCOMPARE(preview->zoom(), 1.0);
            QCOMPARE(preview->pageCount(), 4);
            QCOMPARE(preview->currentPage(), 1);
            QCOMPARE(part<QComboBox>(preview, "zoomBox")->currentText(), QStringLiteral("100 %"));
            // The page box shows its value together with the page count as "current из total".
            QCOMPARE(part<QSpinBox>(preview, "pageBox")->text(), QStringLiteral("1 из 4"));
            QCOMPARE(preview->document().pages.size(), 4u);
            QTest::keyClick(preview, Qt::Key_Escape);
        });
        // A null parent is passed, so the preview has no owner window.
        ReportPreview::showReport(document, nullptr);
        QVERIFY(seen);
    }

    void pagesAreDrawnOnGrey()
    {
        open(namesReport());
        // Grabbing the viewport renders what is currently scrolled into view, and that is the
        // first page at its top.
        const QImage shot = m_view->viewport()->grab().toImage();
        const QRect page = m_view->pageRect(1);
        // Point (2, 2) is in the margin the view leaves around the first page, and that margin
        // must be painted mid grey.
        QCOMPARE(shot.pixelColor(2, 2), QColor(128, 128, 128));
        // The page is taller than the screen, so its bottom edge is clipped to the image. Two
        // pixels inside the visible right and lower edge are still white paper.
        QCOMPARE(shot.pixelColor(page.right() - 2, std::min(page.bottom(), shot.height()) - 2), QColor(Qt::white));
        // The page's first text is drawn: some dark pixels in its top left corner.
        bool ink = false;
        // This is the page's 10 mm margin in screen pixels, where the header text starts. A 60 ×
        // 20 pixel box from there must hold at least one pixel darker than lightness 100. A
        // threshold, not pure black, allows for antialiased text.
        const int margin = qRound(10 * kPixelsPerMm);
        for (int y = page.top() + margin; y < page.top() + margin + 20 && !ink; ++y)
            for (int x = page.left() + margin; x < page.left() + margin + 60 && !ink; ++x)
                ink = shot.pixelColor(x, y).lightness() < 100;
        QVERIFY(ink);
    }

    void navigationMovesAndStopsAtTheEnds()
    {
        open(namesReport());
        QSpinBox *box = pageBox();
        // On the first page, moving back is impossible, so both backward actions start disabled
        // while both forward ones are enabled.
        QVERIFY(!enabled("firstPage") && !enabled("previousPage"));
        QVERIFY(enabled("nextPage") && enabled("lastPage"));

        trigger(m_preview.get(), "nextPage");
        QCOMPARE(m_preview->currentPage(), 2);
        QCOMPARE(box->text(), QStringLiteral("2 из 4"));
        QVERIFY(enabled("firstPage") && enabled("previousPage"));
        // The page is in sight at the top of the view.
        QCOMPARE(m_view->pageRect(2).top(), 12);

        trigger(m_preview.get(), "lastPage");
        QCOMPARE(m_preview->currentPage(), 4);
        QVERIFY(!enabled("nextPage") && !enabled("lastPage"));
        trigger(m_preview.get(), "previousPage");
        QCOMPARE(m_preview->currentPage(), 3);
        trigger(m_preview.get(), "firstPage");
        QCOMPARE(m_preview->currentPage(), 1);
        QVERIFY(!enabled("firstPage"));

        // A number typed in the page box.
        box->setFocus();
        // Selecting all first means the typed digit replaces the whole "1 из 4" text instead of
        // being inserted into it; Return commits the value.
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("3"));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(m_preview->currentPage(), 3);
        QCOMPARE(m_view->pageRect(3).top(), 12);

        // The keyboard in the pages.
        m_view->setFocus();
        // PageDown on the last page and PageUp on the first must leave the page unchanged rather
        // than wrap around.
        QTest::keyClick(m_view, Qt::Key_PageDown);
        QCOMPARE(m_preview->currentPage(), 4);
        QTest::keyClick(m_view, Qt::Key_PageDown);
        QCOMPARE(m_preview->currentPage(), 4);
        QTest::keyClick(m_view, Qt::Key_Home);
        QCOMPARE(m_preview->currentPage(), 1);
        QTest::keyClick(m_view, Qt::Key_PageUp);
        QCOMPARE(m_preview->currentPage(), 1);
        QTest::keyClick(m_view, Qt::Key_End);
        QCOMPARE(m_preview->currentPage(), 4);
        QCOMPARE(box->value(), 4);

        // Scrolling by hand: the indicator follows the page that fills the view.
        QScrollBar *scroll = m_view->verticalScrollBar();
        // pageRect is in viewport coordinates, so adding the current scroll value gives the page's
        // position in the content. For example, with page 2 at 1200 while scrolled to 0, the
        // scroll goes to 1188 and puts the page 12 pixels down, where navigation would.
        scroll->setValue(m_view->pageRect(2).top() + scroll->value() - 12);
        QCOMPARE(m_preview->currentPage(), 2);
        QCOMPARE(box->value(), 2);
        QVERIFY(enabled("previousPage") && enabled("nextPage"));
        // Back at the top, the first page fills the view again and the indicator follows it.
        scroll->setValue(0);
        QCOMPARE(m_preview->currentPage(), 1);
    }

    void zoomFromTheBoxButtonsAndWheel()
    {
        open(namesReport());
        QComboBox *box = zoomBox();
        // Taken at 100 % as the base for checking that the content height scales with the zoom.
        const QSize atHundred = m_view->contentSize();

        // A value typed into the box.
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), QStringLiteral("150"));
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        QCOMPARE(m_preview->zoom(), 1.5);
        QCOMPARE(box->currentText(), QStringLiteral("150 %"));
        // The check treats 60 pixels of the height as not scaling with the zoom and allows 8
        // pixels for rounding. If the height were 4560 at 100 %, the expected height at 150 % is
        // 60 + 1.5 × 4500 = 6810.
        QVERIFY(qAbs(m_view->contentSize().height() - 60 - 1.5 * (atHundred.height() - 60)) < 8);

        // Not a zoom: the one in force stays and shows again.
        box->lineEdit()->selectAll();
        // Text that is not a number is refused. The zoom in force stays, and the box shows its
        // text again.
        typeText(box->lineEdit(), QStringLiteral("много"));
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        QCOMPARE(m_preview->zoom(), 1.5);
        QCOMPARE(box->currentText(), QStringLiteral("150 %"));

        // A listed value picked with the keyboard: 150 → 200 %.
        box->setCurrentIndex(box->findText(QStringLiteral("150 %")));
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(m_preview->zoom(), 2.0);
        // At 200 % the page rectangle is exactly twice the page's laid-out width, rounded to whole
        // pixels.
        QCOMPARE(m_view->pageRect(1).width(), qRound(m_preview->document().pages[0].size.width() * 2));

        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(box->currentText(), QStringLiteral("По ширине страницы"));
        QCOMPARE(m_view->fit(), ReportView::Fit::PageWidth);
        // Fitting to the page width leaves the 12-pixel gap on both sides. Nothing is wider than
        // the viewport, so the horizontal scroll bar has no range.
        QVERIFY(qAbs(m_view->pageRect(1).width() - (m_view->viewport()->width() - 24)) <= 1);
        QCOMPARE(m_view->horizontalScrollBar()->maximum(), 0);

        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(m_view->fit(), ReportView::Fit::WholePage);
        const QRect whole = m_view->pageRect(1);
        // Whole-page fit must fit both the width and the height inside the viewport, less the
        // gaps.
        QVERIFY(whole.height() <= m_view->viewport()->height() - 24);
        QVERIFY(whole.width() <= m_view->viewport()->width() - 24);

        // The buttons step through the usual factors from where the zoom is.
        box->setCurrentIndex(box->findText(QStringLiteral("100 %")));
        QTest::keyClick(box, Qt::Key_Up);
        QCOMPARE(m_preview->zoom(), 0.75);
        // The zoom buttons step from the current factor to the next listed one, for example from
        // 0.75 to 1.0 to 1.25, and the box follows.
        trigger(m_preview.get(), "zoomIn");
        QCOMPARE(m_preview->zoom(), 1.0);
        trigger(m_preview.get(), "zoomIn");
        QCOMPARE(m_preview->zoom(), 1.25);
        QCOMPARE(box->currentText(), QStringLiteral("125 %"));
        trigger(m_preview.get(), "zoomOut");
        trigger(m_preview.get(), "zoomOut");
        QCOMPARE(m_preview->zoom(), 0.75);

        // Ctrl+wheel: a notch up zooms in, a plain wheel scrolls.
        const QPointF at(50, 50);
        // An angle delta of 120 is one wheel notch. With Ctrl held, it zooms one step, from 0.75
        // to 1.0.
        QWheelEvent up(at, m_view->viewport()->mapToGlobal(at), {}, QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                       Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_view->viewport(), &up);
        QCOMPARE(m_preview->zoom(), 1.0);
        // The same notch downward without a modifier scrolls the pages instead, so the zoom stays
        // while the vertical scroll moves off the top.
        QWheelEvent down(at, m_view->viewport()->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_view->viewport(), &down);
        QCOMPARE(m_preview->zoom(), 1.0);
        QVERIFY(m_view->verticalScrollBar()->value() > 0);
    }

    // Zooming twice on page 3 must keep page 3 as the current page, and keep it on screen rather
    // than jumping elsewhere in the taller content.
    void zoomKeepsThePageInSight()
    {
        open(namesReport());
        trigger(m_preview.get(), "lastPage");
        trigger(m_preview.get(), "previousPage");
        trigger(m_preview.get(), "zoomIn");
        trigger(m_preview.get(), "zoomIn");
        QCOMPARE(m_preview->currentPage(), 3);
        const QRect page = m_view->pageRect(3);
        // The top at or above the 12-pixel gap and the bottom below the viewport's top edge
        // together mean the page overlaps the visible area from its top down.
        QVERIFY(page.top() <= 12 && page.bottom() > 0);
    }

    void findGoesToThePageAndContinues()
    {
        open(namesReport());
        const ReportDocument &document = m_preview->document();
        auto *box = part<QLineEdit>(m_preview.get(), "findBox");
        // The text is typed in mixed case, so a match here shows that find ignores letter case.
        typeText(box, QStringLiteral("пеТРОВ"));
        trigger(m_preview.get(), "find");
        QCOMPARE(m_preview->currentPage(), pageOf(document, QStringLiteral("Петров Иван")));

        // findNext continues after the previous match, which reaches the second name containing
        // the text on a later page; the page box follows.
        trigger(m_preview.get(), "findNext");
        const int annasPage = pageOf(document, QStringLiteral("Петрова Анна"));
        QVERIFY(annasPage > 1);
        QCOMPARE(m_preview->currentPage(), annasPage);
        QCOMPARE(pageBox()->value(), annasPage);
        QVERIFY(m_env->messages.isEmpty());

        // Past the last one: said so, and the next search starts over.
        trigger(m_preview.get(), "findNext");
        QCOMPARE(m_env->messages.size(), 1);
        QCOMPARE(m_env->messages.first().text, QStringLiteral("Текст \"пеТРОВ\" больше не найден."));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(m_preview->currentPage(), pageOf(document, QStringLiteral("Петров Иван")));

        // "Найти" always starts from the first page.
        trigger(m_preview.get(), "lastPage");
        // Even from the last page, "find" searches from page 1 again rather than from the current
        // page.
        trigger(m_preview.get(), "find");
        QCOMPARE(m_preview->currentPage(), pageOf(document, QStringLiteral("Петров Иван")));

        box->clear();
        // The header's [Page#] has already been replaced in the laid-out pages, so "Лист 4" is
        // found only on the fourth page.
        typeText(box, QStringLiteral("Лист 4"));
        trigger(m_preview.get(), "find");
        QCOMPARE(m_preview->currentPage(), 4);

        box->clear();
        typeText(box, QStringLiteral("Кузнецов"));
        trigger(m_preview.get(), "find");
        // The second message comes from this search; the first one came from running past the last
        // match earlier.
        QCOMPARE(m_env->messages.size(), 2);
        QCOMPARE(m_env->messages.last().icon, app::MessageIcon::Information);
        QCOMPARE(m_env->messages.last().text, QStringLiteral("Текст \"Кузнецов\" не найден."));
        // A failed search leaves the current page where it was.
        QCOMPARE(m_preview->currentPage(), 4);
    }

    // Each row gives the action to trigger, the file suffix, and the leading bytes the file must
    // start with. HTML has no fixed signature, so an empty value skips that check.
    void exportWritesTheChosenFile_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QByteArray>("start");
        QTest::newRow("PDF") << "exportPDF"
                             << "pdf" << QByteArray("%PDF");
        QTest::newRow("HTML") << "exportHTML"
                              << "html" << QByteArray();
        QTest::newRow("RTF") << "exportRTF"
                             << "rtf" << QByteArray("{\\rtf");
    }

    void exportWritesTheChosenFile()
    {
        QFETCH(QString, action);
        QFETCH(QString, suffix);
        QFETCH(QByteArray, start);
        open(namesReport());
        // The export button's menu holds the three formats, one entry each.
        QCOMPARE(part<QToolButton>(m_preview.get(), "exportButton")->menu()->actions().size(), 3);

        QString offered;
        QString offeredFilter;
        QString answer = m_env->folder() + QStringLiteral("/отчет за март");
        // Stands in for the save dialog: it records the suggested name and the filter and returns
        // answer. An empty answer plays the part of a cancelled dialog.
        app::setSaveFileChooser([&](QWidget *, const QString &, const QString &suggested, const QString &filter) {
            offered = suggested;
            offeredFilter = filter;
            return answer;
        });
        // Action names are ASCII, so converting them to Latin-1 loses nothing.
        trigger(m_preview.get(), action.toLatin1().constData());
        // The suggested name is "Отчет." plus the format's suffix, and the filter names the same
        // suffix.
        QCOMPARE(QFileInfo(offered).fileName(), QStringLiteral("Отчет.") + suffix);
        QVERIFY(offeredFilter.contains(QStringLiteral("*.") + suffix));
        // The answer has no extension and the preview adds one. For example, "…/отчет за март"
        // becomes "…/отчет за март.pdf".
        const QString written = answer + u'.' + suffix;
        QVERIFY(QFileInfo(written).size() > 0);
        if (!start.isEmpty())
            QCOMPARE(fileStart(written, start.size()), start);
        QVERIFY(m_env->messages.isEmpty());
        // The exported PDF must have one page per report page.
        if (suffix == QStringLiteral("pdf"))
            QCOMPARE(pdfPages(written), 4);

        // Cancelled: nothing written.
        const QStringList before = QDir(m_env->folder()).entryList(QDir::Files);
        answer.clear();
        trigger(m_preview.get(), action.toLatin1().constData());
        QCOMPARE(QDir(m_env->folder()).entryList(QDir::Files), before);
        QVERIFY(m_env->messages.isEmpty());

        // A folder that does not exist: the error's own text, and the preview stays open.
        answer = m_env->folder() + QStringLiteral("/нет такой папки/отчет.") + suffix;
        trigger(m_preview.get(), action.toLatin1().constData());
        QCOMPARE(m_env->messages.size(), 1);
        QCOMPARE(m_env->messages.first().icon, app::MessageIcon::Error);
        QCOMPARE(m_env->messages.first().title, QStringLiteral("Экспорт отчета"));
        // The error is shown over the preview, and the preview stays open afterwards.
        QVERIFY(m_env->messages.first().parent == m_preview.get());
        QVERIFY(m_env->messages.first().text.contains(QStringLiteral("отчет.") + suffix));
        QVERIFY(m_preview->isVisible());
        // A failed write must not leave a file behind in the scratch folder.
        QCOMPARE(QDir(m_env->folder()).entryList(QDir::Files), before);
    }

    void printGoesToThePrinter()
    {
        const QString pdf = m_env->folder() + QStringLiteral("/печать.pdf");
        // The factory swaps in a high-resolution PDF printer that writes into the scratch folder.
        // That lets the printed result be checked with pdfinfo, without a real printer.
        ReportPreview::setPrinterFactory([&] {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            return printer;
        });
        open(namesReport());
        trigger(m_preview.get(), "print");
        QVERIFY(m_env->messages.isEmpty());
        QString size;
        // Printing keeps the report's own paper when no page setup was made.
        QCOMPARE(pdfPages(pdf, &size), 4);
        // The report's own paper, 150 × 300 mm (425 × 850 points).
        QVERIFY2(size.startsWith(QStringLiteral("425")), qPrintable(size));
    }

    void pageSetupAppliesToPrinting()
    {
        const QString pdf = m_env->folder() + QStringLiteral("/a5.pdf");
        ReportPreview::setPrinterFactory([&] {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            return printer;
        });
        QPageLayout offered;
        // Receives the printer as the preview prepared it and records that layout. It then sets A5
        // landscape with 15 mm margins and returns true, as if the operator accepted the dialog.
        ReportPreview::setPageSetupChooser([&](QPrinter &printer, QWidget *) {
            offered = printer.pageLayout();
            printer.setPageLayout(
                QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF(15, 15, 15, 15)));
            return true;
        });
        open(namesReport());
        trigger(m_preview.get(), "pageSetup");
        // The set-up starts from the report's own paper and margins.
        QVERIFY(qAbs(offered.fullRect(QPageLayout::Millimeter).width() - 150) < 1);
        QVERIFY(qAbs(offered.fullRect(QPageLayout::Millimeter).height() - 300) < 1);
        QVERIFY(qAbs(offered.margins(QPageLayout::Millimeter).left() - 10) < 0.5);

        trigger(m_preview.get(), "print");
        QVERIFY(m_env->messages.isEmpty());
        QString size;
        QCOMPARE(pdfPages(pdf, &size), 4);
        // A5 landscape is 210 mm wide, which is 210 / 25.4 × 72 ≈ 595 points.
        QVERIFY2(size.startsWith(QStringLiteral("595")), qPrintable(size)); // A5 landscape: 595 × 420 points

        QProcess text;
        // pdftotext writes the text to standard output when the output file is "-". Every name
        // must be there, so no row is lost when twelve rows go onto the smaller paper.
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        for (const QString &name : kNames)
            QVERIFY2(printed.contains(name), qPrintable(name));
    }

    void printingWithoutAPrinterIsReported()
    {
        // This printer has the PDF format but no output file name. The preview must report the
        // failed print as an error titled "Печать отчета" and stay open.
        ReportPreview::setPrinterFactory([] {
            auto printer = std::make_unique<QPrinter>();
            printer->setOutputFormat(QPrinter::PdfFormat);
            return printer;
        });
        open(namesReport());
        trigger(m_preview.get(), "print");
        QCOMPARE(m_env->messages.size(), 1);
        QCOMPARE(m_env->messages.first().icon, app::MessageIcon::Error);
        QCOMPARE(m_env->messages.first().title, QStringLiteral("Печать отчета"));
        QVERIFY(m_preview->isVisible());
    }

    void emptyReportHasNothingToDo()
    {
        bool asked = false;
        // Records whether any save dialog was asked for; with no pages, none may be.
        app::setSaveFileChooser([&](QWidget *, const QString &, const QString &, const QString &) {
            asked = true;
            return QString();
        });
        // A default-built document has no pages, so the page count and the current page are both
        // 0.
        open(ReportDocument{});
        QCOMPARE(m_preview->pageCount(), 0);
        QCOMPARE(m_preview->currentPage(), 0);
        for (const char *action : {"print", "pageSetup", "zoomIn", "zoomOut", "find", "findNext", "firstPage",
                                   "previousPage", "nextPage", "lastPage"})
            QVERIFY2(!enabled(action), action);
        // Besides the actions, the export menu button, zoom box, find box and page box must all be
        // disabled; only close stays usable.
        for (const char *widget : {"exportButton", "zoomBox", "findBox", "pageBox"})
            QVERIFY2(!part<QWidget>(m_preview.get(), widget)->isEnabled(), widget);
        QVERIFY(enabled("close"));
        QCOMPARE(pageBox()->text(), QStringLiteral("0 из 0"));

        // Keys, the wheel and painting on no pages.
        m_view->setFocus();
        // Navigation keys on an empty report must leave the current page at 0.
        for (Qt::Key key : {Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_Home, Qt::Key_End})
            QTest::keyClick(m_view, key);
        // With no pages, whole-page fit must still paint, and the middle of the viewport shows
        // only grey.
        m_view->setFit(ReportView::Fit::WholePage);
        const QImage shot = m_view->viewport()->grab().toImage();
        QCOMPARE(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor(128, 128, 128));
        QCOMPARE(m_preview->currentPage(), 0);
        QVERIFY(!asked);

        // Close works even with nothing to show and hides the preview.
        trigger(m_preview.get(), "close");
        QVERIFY(!m_preview->isVisible());
    }
};

QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
