/*
 * Modal preview of a laid-out report, with a toolbar for printing, page set-up, export, zoom, text
 * search and page navigation. The dialog keeps its own document in Parts and gives it to the
 * ReportView, whose zoomChanged and currentPageChanged signals drive showZoom and showPage. Those
 * update the toolbar under signal blockers, so the updates do not call back into the view. The
 * printer is made on first use by printer(), from an injectable factory when one is set, and kept
 * for later prints and page set-ups. With no pages, every command but Close is disabled.
 */
#include "reports/ReportPreview.h"

#include "app/Error.h"
#include "app/Messages.h"
#include "app/SaveFileDialog.h"
#include "app/WaitText.h"
#include "reports/ReportExport.h"
#include "reports/ReportPainter.h"
#include "reports/ReportPreviewFind.h"
#include "reports/ReportPreviewIcons.h"
#include "reports/ReportPreviewPrint.h"
#include "reports/ReportView.h"

#include <array>
#include <cmath>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QSpinBox>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace reports {

namespace {

const QString kWindowTitle = QStringLiteral("Просмотр отчета");
const QString kPrintTitle = QStringLiteral("Печать отчета");
const QString kExportTitle = QStringLiteral("Экспорт отчета");
const QString kFindTitle = QStringLiteral("Поиск");
// applyZoomText and showZoom compare with these texts, which are also the zoom box's own items, so
// both must stay the same strings.
const QString kPageWidth = QStringLiteral("По ширине страницы");
const QString kWholePage = QStringLiteral("Страница целиком");
const QString kDocumentName = QStringLiteral("Отчет");
// Fixed zoom steps offered in the box; showZoom selects one only when the zoom rounds to it
// exactly.
constexpr std::array kZoomPercents{50, 75, 100, 150, 200};

// One export format: menu text, save dialog caption and filter, default suffix, and the function
// that writes the file.
struct ExportKind
{
    QString menuText;
    QString caption;
    QString filter;
    QString suffix;
    void (*write)(const ReportDocument &, const QString &);
};

// Index 0 is PDF, 1 HTML and 2 RTF; the export menu builds ExportFormat from the same index and
// exportReport turns it back.
const ExportKind &exportKind(int format)
{
    static const std::array<ExportKind, 3> kinds{{
        {QStringLiteral("PDF…"), QStringLiteral("Экспорт в PDF"), QStringLiteral("Документ PDF (*.pdf)"),
         QStringLiteral("pdf"), &exportReportPdf},
        {QStringLiteral("HTML…"), QStringLiteral("Экспорт в HTML"), QStringLiteral("Страница HTML (*.html *.htm)"),
         QStringLiteral("html"), &exportReportHtml},
        {QStringLiteral("RTF…"), QStringLiteral("Экспорт в RTF"), QStringLiteral("Документ RTF (*.rtf)"),
         QStringLiteral("rtf"), &exportReportRtf},
    }};
    return kinds[std::size_t(format)];
}

// Process-wide hook, empty until setPrinterFactory is called; once set it serves every preview
// made afterwards.
ReportPreview::PrinterFactory &printerFactory()
{
    static ReportPreview::PrinterFactory factory;
    return factory;
}

// Process-wide hook replacing QPageSetupDialog in setUpPage, empty until setPageSetupChooser is
// called.
ReportPreview::PageSetupChooser &pageSetupChooser()
{
    static ReportPreview::PageSetupChooser chooser;
    return chooser;
}

// A printer that has nowhere to print: no system printer and no output file.
bool hasNoDestination(const QPrinter &printer)
{
    // A PDF-format printer needs an output file name; any other needs a printer name.
    return printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName().isEmpty()
                                                         : printer.printerName().isEmpty();
}

// The shortcut belongs in the tooltip, where the operator looks for it.
void setShortcut(QAction *action, const QKeySequence &shortcut)
{
    action->setShortcut(shortcut);
    action->setToolTip(QStringLiteral("%1 (%2)").arg(action->text(), shortcut.toString(QKeySequence::NativeText)));
}

} // namespace

// The dialog's state behind m_parts; the widgets and actions are owned by their Qt parents, only
// the printer by its unique_ptr.
struct ReportPreview::Parts
{
    explicit Parts(ReportDocument document)
        : document(std::move(document))
    {}

    // The dialog's own copy; the view, printing, export and search all read this one.
    ReportDocument document;
    ReportView *view = nullptr;
    QToolBar *toolBar = nullptr;
    QAction *print = nullptr;
    QAction *pageSetup = nullptr;
    QToolButton *exportButton = nullptr;
    QComboBox *zoomBox = nullptr;
    QAction *zoomOut = nullptr;
    QAction *zoomIn = nullptr;
    QLineEdit *findBox = nullptr;
    QAction *find = nullptr;
    QAction *findNext = nullptr;
    QAction *firstPage = nullptr;
    QAction *previousPage = nullptr;
    QSpinBox *pageBox = nullptr;
    QAction *nextPage = nullptr;
    QAction *lastPage = nullptr;
    QAction *close = nullptr;

    // Made on first use by printer(), so a page set-up is remembered for printing.
    std::unique_ptr<QPrinter> printer;
    bool paperChosen = false; // the operator's page set-up replaces each page's own paper
    // Invalid when there is no previous match; any edit of the search text resets it.
    ReportItemPlace found;    // the last item found, where "Найти далее" goes on from
};

ReportPreview::ReportPreview(ReportDocument document, QWidget *parent)
    : QDialog(parent)
    , m_parts(std::make_unique<Parts>(std::move(document)))
{
    setWindowTitle(kWindowTitle);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setSizeGripEnabled(true);

    Parts &parts = *m_parts;
    // Made before the toolbar because buildToolBar connects the navigation commands to the view.
    parts.view = new ReportView(parts.document, this);
    parts.view->setObjectName(QStringLiteral("reportView"));
    buildToolBar();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(parts.toolBar);
    layout->addWidget(parts.view, 1);

    connect(parts.view, &ReportView::zoomChanged, this, &ReportPreview::showZoom);
    connect(parts.view, &ReportView::currentPageChanged, this, &ReportPreview::showPage);

    const bool hasPages = pageCount() > 0;
    // Navigation commands are enabled by showPage instead, which disables them too when there are
    // no pages.
    for (QAction *action : {parts.print, parts.pageSetup, parts.zoomIn, parts.zoomOut, parts.find, parts.findNext})
        action->setEnabled(hasPages);
    for (QWidget *widget : {static_cast<QWidget *>(parts.exportButton), static_cast<QWidget *>(parts.zoomBox),
                            static_cast<QWidget *>(parts.findBox), static_cast<QWidget *>(parts.pageBox)})
        widget->setEnabled(hasPages);
    // Brings the zoom box and page box into line with the view's initial state.
    showZoom();
    showPage(currentPage());

    resize(1000, 750);
    // The 1000×750 size applies when the window is restored from maximised.
    setWindowState(windowState() | Qt::WindowMaximized);
    parts.view->setFocus();
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::buildToolBar()
{
    Parts &parts = *m_parts;
    parts.toolBar = new QToolBar(this);
    parts.toolBar->setObjectName(QStringLiteral("toolBar"));
    QToolBar *bar = parts.toolBar;
    // Each command is a dialog-owned action added to the bar, with an object name to find it by.
    const auto addCommand = [this, bar](const QString &name, const QIcon &icon, const QString &text) {
        auto *action = new QAction(icon, text, this);
        action->setObjectName(name);
        bar->addAction(action);
        return action;
    };
    // Only chosen commands show their label beside the icon; the others show just the icon.
    const auto showText = [bar](QAction *action) {
        if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action)))
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    };

    parts.print =
        addCommand(QStringLiteral("print"), previewIcon(PreviewIcon::Print, style()), QStringLiteral("Печать"));
    setShortcut(parts.print, QKeySequence::Print);
    showText(parts.print);
    connect(parts.print, &QAction::triggered, this, &ReportPreview::printReport);

    parts.pageSetup = addCommand(QStringLiteral("pageSetup"), previewIcon(PreviewIcon::PageSetup, style()),
                                 QStringLiteral("Параметры страницы"));
    showText(parts.pageSetup);
    connect(parts.pageSetup, &QAction::triggered, this, &ReportPreview::setUpPage);

    auto *exportMenu = new QMenu(this);
    // The format numbers 0..2 are exportKind's indexes.
    for (int format = 0; format < 3; ++format) {
        QAction *action = exportMenu->addAction(exportKind(format).menuText);
        action->setObjectName(QStringLiteral("export") + exportKind(format).suffix.toUpper());
        connect(action, &QAction::triggered, this, [this, format] { exportReport(ExportFormat(format)); });
    }
    parts.exportButton = new QToolButton(bar);
    parts.exportButton->setObjectName(QStringLiteral("exportButton"));
    parts.exportButton->setText(QStringLiteral("Экспорт"));
    parts.exportButton->setToolTip(QStringLiteral("Сохранить отчет в файл PDF, HTML или RTF"));
    parts.exportButton->setIcon(previewIcon(PreviewIcon::Export, style()));
    parts.exportButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Any click opens the menu; the button has no action of its own.
    parts.exportButton->setPopupMode(QToolButton::InstantPopup);
    parts.exportButton->setMenu(exportMenu);
    bar->addWidget(parts.exportButton);
    bar->addSeparator();

    parts.zoomOut =
        addCommand(QStringLiteral("zoomOut"), previewIcon(PreviewIcon::ZoomOut, style()), QStringLiteral("Уменьшить"));
    setShortcut(parts.zoomOut, QKeySequence::ZoomOut);
    connect(parts.zoomOut, &QAction::triggered, this, [this] { m_parts->view->zoomBy(-1); });
    parts.zoomBox = new QComboBox(bar);
    parts.zoomBox->setObjectName(QStringLiteral("zoomBox"));
    parts.zoomBox->setAccessibleName(QStringLiteral("Масштаб"));
    parts.zoomBox->setToolTip(parts.zoomBox->accessibleName());
    parts.zoomBox->setEditable(true);
    // NoInsert keeps typed values out of the list; applyZoomText reads the typed text instead.
    parts.zoomBox->setInsertPolicy(QComboBox::NoInsert);
    for (int percent : kZoomPercents)
        parts.zoomBox->addItem(QStringLiteral("%1 %").arg(percent), percent);
    parts.zoomBox->addItem(kPageWidth);
    parts.zoomBox->addItem(kWholePage);
    parts.zoomBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    bar->addWidget(parts.zoomBox);
    // Picking an item and finishing an edit both apply the text.
    connect(parts.zoomBox, &QComboBox::activated, this, &ReportPreview::applyZoomText);
    connect(parts.zoomBox->lineEdit(), &QLineEdit::editingFinished, this, &ReportPreview::applyZoomText);
    parts.zoomIn =
        addCommand(QStringLiteral("zoomIn"), previewIcon(PreviewIcon::ZoomIn, style()), QStringLiteral("Увеличить"));
    setShortcut(parts.zoomIn, QKeySequence::ZoomIn);
    connect(parts.zoomIn, &QAction::triggered, this, [this] { m_parts->view->zoomBy(1); });
    bar->addSeparator();

    parts.findBox = new QLineEdit(bar);
    parts.findBox->setObjectName(QStringLiteral("findBox"));
    parts.findBox->setAccessibleName(QStringLiteral("Текст для поиска"));
    parts.findBox->setPlaceholderText(QStringLiteral("Текст для поиска"));
    parts.findBox->setClearButtonEnabled(true);
    parts.findBox->setMaximumWidth(220);
    bar->addWidget(parts.findBox);
    parts.find = addCommand(QStringLiteral("find"), previewIcon(PreviewIcon::Find, style()), QStringLiteral("Найти"));
    setShortcut(parts.find, QKeySequence::Find);
    showText(parts.find);
    parts.findNext = addCommand(QStringLiteral("findNext"), previewIcon(PreviewIcon::FindNext, style()),
                                QStringLiteral("Найти далее"));
    setShortcut(parts.findNext, QKeySequence::FindNext);
    connect(parts.find, &QAction::triggered, this, [this] { findText(false); });
    connect(parts.findNext, &QAction::triggered, this, [this] { findText(true); });
    // Enter in the box continues from the last match, like findNext.
    connect(parts.findBox, &QLineEdit::returnPressed, this, [this] { findText(true); });
    // Any edit forgets the last match, so the next search starts over.
    connect(parts.findBox, &QLineEdit::textChanged, this, [this] {
        m_parts->found = {};
        m_parts->view->clearMark();
    });
    bar->addSeparator();

    parts.firstPage = addCommand(QStringLiteral("firstPage"), previewIcon(PreviewIcon::FirstPage, style()),
                                 QStringLiteral("Первая страница"));
    setShortcut(parts.firstPage, Qt::Key_Home);
    parts.previousPage = addCommand(QStringLiteral("previousPage"), previewIcon(PreviewIcon::PreviousPage, style()),
                                    QStringLiteral("Предыдущая страница"));
    setShortcut(parts.previousPage, Qt::Key_PageUp);
    parts.pageBox = new QSpinBox(bar);
    parts.pageBox->setObjectName(QStringLiteral("pageBox"));
    parts.pageBox->setAccessibleName(QStringLiteral("Номер страницы"));
    parts.pageBox->setToolTip(parts.pageBox->accessibleName());
    parts.pageBox->setButtonSymbols(QAbstractSpinBox::NoButtons);
    parts.pageBox->setAlignment(Qt::AlignCenter);
    // Typing "12" must not visit page 1 on the way.
    parts.pageBox->setKeyboardTracking(false);
    // With no pages the range is 0..0, otherwise 1..count.
    parts.pageBox->setRange(std::min(1, pageCount()), pageCount());
    parts.pageBox->setSuffix(QStringLiteral(" из %1").arg(pageCount()));
    bar->addWidget(parts.pageBox);
    parts.nextPage = addCommand(QStringLiteral("nextPage"), previewIcon(PreviewIcon::NextPage, style()),
                                QStringLiteral("Следующая страница"));
    setShortcut(parts.nextPage, Qt::Key_PageDown);
    parts.lastPage = addCommand(QStringLiteral("lastPage"), previewIcon(PreviewIcon::LastPage, style()),
                                QStringLiteral("Последняя страница"));
    setShortcut(parts.lastPage, Qt::Key_End);
    ReportView *view = parts.view;
    connect(parts.firstPage, &QAction::triggered, view, [view] { view->goToPage(1); });
    connect(parts.previousPage, &QAction::triggered, view, [view] { view->goToPage(view->currentPage() - 1); });
    connect(parts.nextPage, &QAction::triggered, view, [view] { view->goToPage(view->currentPage() + 1); });
    connect(parts.lastPage, &QAction::triggered, view, [view] { view->goToPage(view->pageCount()); });
    // With keyboard tracking off, valueChanged comes only when the typed number is committed.
    connect(parts.pageBox, &QSpinBox::valueChanged, view, &ReportView::goToPage);

    // The expanding spacer pushes Close to the right end of the bar.
    auto *spacer = new QWidget(bar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);
    parts.close =
        addCommand(QStringLiteral("close"), previewIcon(PreviewIcon::Close, style()), QStringLiteral("Закрыть"));
    // Escape is shown but set as no shortcut: QDialog already rejects on Escape.
    parts.close->setToolTip(QStringLiteral("%1 (%2)").arg(
        parts.close->text(), QKeySequence(Qt::Key_Escape).toString(QKeySequence::NativeText)));
    showText(parts.close);
    connect(parts.close, &QAction::triggered, this, &QDialog::reject);
}

const ReportDocument &ReportPreview::document() const
{
    return m_parts->document;
}

int ReportPreview::pageCount() const
{
    return int(m_parts->document.pages.size());
}

int ReportPreview::currentPage() const
{
    return m_parts->view->currentPage();
}

double ReportPreview::zoom() const
{
    return m_parts->view->zoom();
}

// Blocks in exec until the operator closes the preview.
void ReportPreview::showReport(ReportDocument document, QWidget *parent)
{
    ReportPreview preview(std::move(document), parent);
    preview.exec();
}

void ReportPreview::setPrinterFactory(PrinterFactory factory)
{
    printerFactory() = std::move(factory);
}

void ReportPreview::setPageSetupChooser(PageSetupChooser chooser)
{
    pageSetupChooser() = std::move(chooser);
}

QPrinter &ReportPreview::printer()
{
    Parts &parts = *m_parts;
    if (!parts.printer) {
        // The factory's printer when one is set, else a high-resolution QPrinter.
        parts.printer = printerFactory() ? printerFactory()() : std::make_unique<QPrinter>(QPrinter::HighResolution);
        parts.printer->setDocName(kDocumentName);
        // The page set-up starts from the report's own paper.
        if (!parts.document.pages.empty())
            parts.printer->setPageLayout(reportPageLayout(parts.document.pages.front()));
    }
    return *parts.printer;
}

void ReportPreview::printReport()
{
    if (pageCount() == 0)
        return;
    app::runAction(this, kPrintTitle, QStringLiteral("Ждите, идет печать отчета..."), [this] {
        QPrinter &device = printer();
        // Checked before printing so a missing destination gives a message instead of an empty
        // print.
        if (hasNoDestination(device))
            throw velmora::Error(QStringLiteral("Не найден принтер для печати: в системе нет принтера по умолчанию."));
        // After an accepted page set-up the operator's paper is used for every page; otherwise
        // each page keeps its own paper.
        if (m_parts->paperChosen)
            printOnPrinterPaper(m_parts->document, device);
        else
            renderReport(m_parts->document, device);
    });
}

void ReportPreview::setUpPage()
{
    if (pageCount() == 0)
        return;
    QPrinter &device = printer();
    // The chooser hook replaces the dialog; either one edits the printer in place.
    const bool accepted = pageSetupChooser() ? pageSetupChooser()(device, this)
                                             : QPageSetupDialog(&device, this).exec() == QDialog::Accepted;
    // A cancelled set-up leaves paperChosen as it was, so an earlier acceptance still holds.
    if (accepted)
        m_parts->paperChosen = true;
}

void ReportPreview::exportReport(ExportFormat format)
{
    if (pageCount() == 0)
        return;
    const ExportKind &kind = exportKind(int(format));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Suggests the document name with the format's suffix in the user's documents folder.
    const QString suggested = QDir(documents).filePath(kDocumentName + u'.' + kind.suffix);
    QString path = app::chooseSaveFile(this, kind.caption, suggested, kind.filter);
    if (path.isEmpty())
        return;
    // A name typed without a suffix gets the format's, so report becomes report.pdf; report.v2
    // keeps its own.
    if (QFileInfo(path).suffix().isEmpty())
        path += u'.' + kind.suffix;
    app::runAction(this, kExportTitle, QStringLiteral("Ждите, идет экспорт отчета..."),
                   [this, &kind, &path] { kind.write(m_parts->document, path); });
}

void ReportPreview::findText(bool continued)
{
    Parts &parts = *m_parts;
    const QString text = parts.findBox->text();
    if (text.isEmpty()) {
        parts.findBox->setFocus();
        return;
    }
    // Continuing needs a previous match: after page 2 item 5 the search goes on at item 6;
    // otherwise it starts from a default-constructed place.
    const bool goingOn = continued && parts.found.isValid();
    ReportItemPlace from;
    if (goingOn)
        from = {parts.found.page, parts.found.item + 1};
    // The result replaces found even when invalid, so after a miss the next search starts from the
    // beginning.
    parts.found = findReportText(parts.document, text, from);
    if (!parts.found.isValid()) {
        parts.view->clearMark();
        // The next search starts from the beginning again.
        app::Messages::information(kFindTitle,
                                   goingOn ? QStringLiteral("Текст \"%1\" больше не найден.").arg(text)
                                           : QStringLiteral("Текст \"%1\" не найден.").arg(text),
                                   this);
        return;
    }
    // Shows the match in the view; the page is that of the found item.
    parts.view->markItem(parts.found.page, parts.found.item);
}

void ReportPreview::applyZoomText()
{
    Parts &parts = *m_parts;
    const QString text = parts.zoomBox->currentText().trimmed();
    if (text == kPageWidth)
        return parts.view->setFit(ReportView::Fit::PageWidth);
    if (text == kWholePage)
        return parts.view->setFit(ReportView::Fit::WholePage);
    QString number = text;
    number.remove(u'%');
    number = number.trimmed();
    bool ok = false;
    // The operator's locale is tried first, so 125,5 works where the comma is decimal, then the C
    // format's 125.5.
    double percent = QLocale().toDouble(number, &ok);
    if (!ok)
        percent = number.toDouble(&ok);
    // Rejects zero, negatives, infinity and NaN; 150 % becomes zoom 1.5.
    if (ok && percent > 0 && std::isfinite(percent))
        parts.view->setZoom(percent / 100);
    else
        showZoom(); // not a zoom: show the one in force again
}

void ReportPreview::showZoom()
{
    Parts &parts = *m_parts;
    // Blocked so the changes made here emit no signals back into applyZoomText.
    const QSignalBlocker blocker(parts.zoomBox);
    switch (parts.view->fit()) {
    case ReportView::Fit::PageWidth:
        parts.zoomBox->setCurrentIndex(parts.zoomBox->findText(kPageWidth));
        return;
    case ReportView::Fit::WholePage:
        parts.zoomBox->setCurrentIndex(parts.zoomBox->findText(kWholePage));
        return;
    case ReportView::Fit::None:
        break;
    }
    // A zoom of 1.249 rounds to 125, which is not a listed step, so "125 %" is shown as edit text.
    const int percent = qRound(parts.view->zoom() * 100);
    const int index = parts.zoomBox->findData(percent);
    if (index >= 0)
        parts.zoomBox->setCurrentIndex(index);
    else
        parts.zoomBox->setEditText(QStringLiteral("%1 %").arg(percent));
}

void ReportPreview::showPage(int page)
{
    Parts &parts = *m_parts;
    {
        // Blocked so setting the box does not call goToPage again through valueChanged.
        const QSignalBlocker blocker(parts.pageBox);
        parts.pageBox->setValue(page);
    }
    const bool hasPages = pageCount() > 0;
    // First and previous are off on page 1, next and last on the final page; all four are off with
    // no pages.
    parts.firstPage->setEnabled(hasPages && page > 1);
    parts.previousPage->setEnabled(hasPages && page > 1);
    parts.nextPage->setEnabled(hasPages && page < pageCount());
    parts.lastPage->setEnabled(hasPages && page < pageCount());
}

} // namespace reports
