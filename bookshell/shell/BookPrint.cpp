/*
 * Turns a web page into PDF, draws the PDF pages onto a printer as pictures and adds a line of
 * text above and below. Start asks the engine for the PDF with room left for those lines, and its
 * callback hands the bytes to PaintPages. The constructor fills the texts in Fields, PaintPages
 * the page numbers. The job deletes itself after Finished, so create it with new and do not use it
 * afterwards.
 */
#include "bookshell/shell/BookPrint.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfDocument>
#include <QPrinter>
#include <QWebEnginePage>

#include <algorithm>

namespace {

// Room for one line of header or footer text inside the page margins.
constexpr double BandMillimetres = 8;
// Pages are drawn as pictures; more than this gains nothing on paper and costs memory.
constexpr int MaxRenderDpi = 300;

void DrawLine(QPainter& painter, const QRectF& band, const TPrintLine& line) {
    painter.drawText(band, Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(line.Left));
    painter.drawText(band, Qt::AlignHCenter | Qt::AlignVCenter, QString::fromStdString(line.Centre));
    painter.drawText(band, Qt::AlignRight | Qt::AlignVCenter, QString::fromStdString(line.Right));
}

}  // namespace

TBookPrintJob::TBookPrintJob(std::unique_ptr<QPrinter> printer, QString windowTitle, QString address,
                             QString date, QObject* parent)
    : QObject(parent), Printer(std::move(printer)) {
    Fields.WindowTitle = windowTitle.toStdString();
    Fields.Address = address.toStdString();
    Fields.Date = date.toStdString();
}

TBookPrintJob::~TBookPrintJob() = default;

void TBookPrintJob::Start(QWebEnginePage* page) {
    QPageLayout layout = Printer->pageLayout();
    layout.setUnits(QPageLayout::Millimeter);
    QMarginsF margins = layout.margins();
    // The engine leaves 8 mm more at top and bottom than the printer's own layout, so a 10 mm
    // margin becomes 18 mm. PaintPages puts the header and footer into that gap.
    margins.setTop(margins.top() + BandMillimetres);
    margins.setBottom(margins.bottom() + BandMillimetres);
    layout.setMinimumMargins({});
    layout.setMargins(margins);
    page->printToPdf(
        [this](const QByteArray& pdf) {
            bool ok = !pdf.isEmpty() && PaintPages(pdf);
            emit Finished(ok);
            // Not a plain delete, because this callback still runs inside the job.
            deleteLater();
        },
        layout);
}

bool TBookPrintJob::PaintPages(const QByteArray& pdf) {
    // Declared before document, so it outlives the document that reads from it.
    QBuffer buffer;
    buffer.setData(pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() <= 0) return false;

    // The PDF page includes its margins, so the picture has to cover the whole sheet.
    Printer->setFullPage(true);
    QPainter painter;
    if (!painter.begin(Printer.get())) return false;
    const QRectF paper = Printer->paperRect(QPrinter::DevicePixel);
    const QPageLayout layout = Printer->pageLayout();
    const QMarginsF margins = layout.marginsPixels(Printer->resolution());
    // 8 mm is 0.315 inch, about 189 pixels at 600 dpi.
    const double band = BandMillimetres / 25.4 * Printer->resolution();
    const int dpi = std::min(Printer->resolution(), MaxRenderDpi);
    QFont font = painter.font();
    font.setPointSizeF(9);
    painter.setFont(font);

    Fields.PageCount = document.pageCount();
    for (int i = 0; i < document.pageCount(); ++i) {
        // begin has already opened the first sheet.
        if (i > 0 && !Printer->newPage()) return false;
        QSizeF points = document.pagePointSize(i);
        // PDF points are 1/72 inch: A4, 595 x 842 points, becomes 2479 x 3508 pixels at 300 dpi.
        QImage image = document.render(i, (points * dpi / 72.0).toSize());
        painter.drawImage(paper, image);

        Fields.Page = i + 1;
        QRectF header(paper.left() + margins.left(), paper.top() + margins.top(),
                      paper.width() - margins.left() - margins.right(), band);
        QRectF footer(header.left(), paper.bottom() - margins.bottom() - band, header.width(), band);
        DrawLine(painter, header, ExpandPrintText(PrintHeader, Fields));
        DrawLine(painter, footer, ExpandPrintText(PrintFooter, Fields));
    }
    return painter.end();
}
