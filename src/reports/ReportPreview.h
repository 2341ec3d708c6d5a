#pragma once

#include "reports/ReportLayout.h"

#include <functional>
#include <memory>
#include <QDialog>

class QPrinter;

namespace reports {

class ReportView;

// The preview of a laid-out report: its pages on a grey background, with printing, page set-up,
// export to PDF, HTML and RTF, zoom, find and page navigation.
class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    explicit ReportPreview(ReportDocument document, QWidget *parent = nullptr);
    ~ReportPreview() override;

    const ReportDocument &document() const;
    int pageCount() const;
    int currentPage() const; // from 1; 0 with no pages
    double zoom() const;     // 1.0 = 100 %

    // Runs the preview modally, opened maximised at 100 %, and returns when it closes.
    static void showReport(ReportDocument document, QWidget *parent);

    // The printer the preview prints on: the system's default printer unless a test supplies one
    // (for example a PDF file). An empty function restores the default.
    using PrinterFactory = std::function<std::unique_ptr<QPrinter>()>;
    static void setPrinterFactory(PrinterFactory factory);
    // Asks the operator for the paper of the given printer; true when accepted. The default is
    // QPageSetupDialog; an empty function restores it.
    using PageSetupChooser = std::function<bool(QPrinter &, QWidget *)>;
    static void setPageSetupChooser(PageSetupChooser chooser);

private:
    enum class ExportFormat { Pdf, Html, Rtf };

    void buildToolBar();
    void printReport();
    void setUpPage();
    void exportReport(ExportFormat format);
    void findText(bool continued);
    void applyZoomText();
    void showZoom();
    void showPage(int page);
    QPrinter &printer();

    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace reports
