/*
 * Keeps the printer's settings in one QPrinter and prints documents through one QPainter that
 * spans all pages. A document runs through startDocument, then startPage, printPicture and endPage
 * for each page, then endDocument. For PDF output to a file, startDocument copies the printer's
 * settings into a QPdfWriter over a memory buffer, which takes the printer's place until
 * endDocument. An error recorded on the way stays in error_ until the next startDocument and makes
 * endDocument return false.
 */
#include "print_manager.h"

#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QWidget>
#include <algorithm>

#include "atomic_file.h"

namespace velmora {

namespace {

// A point is 20 twips, so 18 points give 360. A value that does not fit becomes 0.
std::int32_t twips(double points) { return roundToInt32(points * 20).value_or(0); }

}  // namespace

PrintManager::PrintManager() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

// The painter and newPage() must address the same device, so both get it from here.
QPagedPaintDevice* PrintManager::device() const {
    if (pdf_) return pdf_.get();
    return printer_.get();
}

// Members are destroyed in reverse order, which would remove pdf_ before the painter still drawing
// on it; the painter is therefore ended first. An unfinished PDF is dropped, as only endDocument()
// writes the file.
PrintManager::~PrintManager() {
    if (painter_ && painter_->isActive()) painter_->end();
}

QString PrintManager::printerName() const {
    const QString name = printer_->printerName();
    if (name.isEmpty() && printer_->outputFormat() == QPrinter::PdfFormat) return QStringLiteral("PDF file");
    return name;
}

std::int32_t PrintManager::paperWidth() const {
    const QPageLayout layout = printer_->pageLayout();
    // Exact twips from millimetres; the inch sizes Qt reports are rounded to two places.
    const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
    // The page size takes no account of orientation, so landscape swaps the sides: A4 is 11906
    // twips wide in portrait (210 mm) and 16838 in landscape (297 mm).
    const double w = layout.orientation() == QPageLayout::Landscape ? mm.height() : mm.width();
    return roundToInt32(w / 25.4 * 1440).value_or(0);
}

std::int32_t PrintManager::paperHeight() const {
    const QPageLayout layout = printer_->pageLayout();
    const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
    const double h = layout.orientation() == QPageLayout::Landscape ? mm.width() : mm.height();
    return roundToInt32(h / 25.4 * 1440).value_or(0);
}

// Unlike the page size, paintRect() already follows the orientation, so the offsets and printable
// sizes need no swap.
std::int32_t PrintManager::leftOffset() const { return twips(printer_->pageLayout().paintRect(QPageLayout::Point).left()); }
std::int32_t PrintManager::topOffset() const { return twips(printer_->pageLayout().paintRect(QPageLayout::Point).top()); }
std::int32_t PrintManager::printableWidth() const {
    return twips(printer_->pageLayout().paintRect(QPageLayout::Point).width());
}
std::int32_t PrintManager::printableHeight() const {
    return twips(printer_->pageLayout().paintRect(QPageLayout::Point).height());
}

PageMetrics PrintManager::metrics() const {
    return {paperWidth(), paperHeight(), leftOffset(), topOffset(), printableWidth(), printableHeight()};
}

int PrintManager::orientation() const {
    return printer_->pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
}

// Any value but 2 means portrait. The orientation lives in the printer alone, and metrics read
// earlier no longer hold after a change.
void PrintManager::setOrientation(int orientation) {
    printer_->setPageOrientation(orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void PrintManager::showDialog(const QString& which, QWidget* parent) {
    if (which == QLatin1String("Setup")) {
        execSetupDialog(parent);
        return;
    }
    // Cancelling clears accepted_ but keeps the earlier copies_; the set-up dialog touches
    // neither. The count is remembered here because startDocument() sets the printer's own count
    // to 1.
    accepted_ = execPrintDialog(parent);
    if (accepted_) copies_ = std::max(1, printer_->copyCount());
}

// The dialog edits printer_ directly, so the chosen printer, copies and output file are in place
// once it closes.
bool PrintManager::execPrintDialog(QWidget* parent) {
    QPrintDialog dialog(printer_.get(), parent);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    return dialog.exec() == QDialog::Accepted;
}

bool PrintManager::execSetupDialog(QWidget* parent) {
    QPageSetupDialog dialog(printer_.get(), parent);
    return dialog.exec() == QDialog::Accepted;
}

bool PrintManager::printToFile() const { return !printer_->outputFileName().isEmpty(); }

QString PrintManager::dialogFileName() const { return printer_->outputFileName(); }

bool PrintManager::startDocument(const QString& title, const QString& fileName) {
    error_.clear();
    // Ends a painter left over from an unfinished document before its device is replaced below.
    if (painter_ && painter_->isActive()) painter_->end();
    printer_->setDocName(title);
    if (!fileName.isEmpty()) {
        printer_->setOutputFormat(QPrinter::PdfFormat);
        printer_->setOutputFileName(fileName);
    }
    // Must come before the PDF writer is set up, which copies this resolution.
    printer_->setResolution(fast_ ? 300 : 1200);
    // Copies are printed as pages of their own, so the printer must not multiply them again.
    printer_->setCopyCount(1);
    // Makes the next startPage() open a painter instead of asking for a new page.
    pagesStarted_ = 0;
    // Printing to a file would write the PDF in place, and a failed write would go unnoticed and leave a cut
    // file: the same PDF is drawn into memory instead and written through an atomic replace at the end.
    pdf_.reset();
    // The writer holds a plain pointer to this buffer, so it had to go first.
    pdfBuffer_.reset();
    pdfTarget_.clear();
    const QString target = fileName.isEmpty() ? printer_->outputFileName() : fileName;
    // A file name with another output format leaves pdf_ empty, and the output then goes through
    // printer_.
    if (!target.isEmpty() && printer_->outputFormat() == QPrinter::PdfFormat) {
        pdfTarget_ = target;
        pdfBuffer_ = std::make_unique<QBuffer>();
        pdfBuffer_->open(QIODevice::WriteOnly);
        pdf_ = std::make_unique<QPdfWriter>(pdfBuffer_.get());
        pdf_->setTitle(title);
        pdf_->setCreator(printer_->creator());
        pdf_->setResolution(printer_->resolution());
        pdf_->setPageLayout(printer_->pageLayout());
    }
    return true;
}

// The first page opens the painter, since begin() already provides a page; later ones call
// newPage() under the same painter. A page is counted only on success, so a failed first one can
// be tried again.
bool PrintManager::startPage() {
    if (pagesStarted_ == 0) {
        painter_ = std::make_unique<QPainter>();
        if (!painter_->begin(device())) {
            error_ = pdf_ ? QStringLiteral("The file %1 could not be written.").arg(pdfTarget_)
                          : QStringLiteral("The printer could not be opened.");
            painter_.reset();
            return false;
        }
    } else if (!device()->newPage()) {
        error_ = QStringLiteral("The printer could not start a new page.");
        return false;
    }
    ++pagesStarted_;
    return true;
}

// Ejects nothing: the page ends with the next newPage() or with the document. The result only
// tells whether a painter is active.
bool PrintManager::endPage() { return painter_ && painter_->isActive(); }

bool PrintManager::endDocument() {
    bool ok = true;
    if (painter_ && painter_->isActive()) ok = painter_->end();
    painter_.reset();
    // Gives the printer back the count that startDocument() replaced with 1.
    printer_->setCopyCount(copies_);
    if (!ok && error_.isEmpty()) error_ = QStringLiteral("The document could not be finished.");
    if (pdf_) {
        pdf_.reset();
        pdfBuffer_->close();
        // An error from any earlier step also skips the write, so an existing file stays as it
        // was.
        if (ok && error_.isEmpty()) {
            const QString why = writeFileAtomically(pdfTarget_, pdfBuffer_->data());
            if (!why.isEmpty())
                error_ = QStringLiteral("The file %1 could not be written: %2").arg(pdfTarget_, why);
        }
        pdfBuffer_.reset();
    }
    return ok && error_.isEmpty();
}

bool PrintManager::printPicture(const PrintPicture& picture, int left, int top, int width, int height) {
    if (!painter_ || !painter_->isActive() || picture.isNull()) {
        error_ = QStringLiteral("No page to print on.");
        return false;
    }
    // At 300 dots per inch a twip is about 0.208 device pixels, so 1440 twips cover 300.
    const double perTwip = (pdf_ ? pdf_->resolution() : printer_->resolution()) / 1440.0;
    painter_->save();
    painter_->setRenderHint(QPainter::SmoothPixmapTransform, !fast_);
    picture.paint(*painter_, QRectF(left * perTwip, top * perTwip, width * perTwip, height * perTwip));
    painter_->restore();
    return true;
}

bool PrintManager::printWindow(QWidget* window, const QString& title) {
    if (!window) return false;
    const QImage image = window->grab().toImage();
    // The window's size on screen: 15 twips to a pixel at 96 per inch, shrunk only to fit the printable area.
    double w = image.width() / image.devicePixelRatio() * 15.0;
    double h = image.height() / image.devicePixelRatio() * 15.0;
    // One factor for both sides keeps the ratio. A window of 1000 by 600 is 15000 by 9000 twips;
    // on 11520 by 15120 the factor is 0.768, giving 11520 by 6912.
    const double shrink = std::min({1.0, printableWidth() / w, printableHeight() / h});
    w *= shrink;
    h *= shrink;
    if (!startDocument(title, QString())) return false;
    const bool ok = startPage() && printPicture(PrintPicture::fromImage(image), 0, 0, static_cast<int>(w),
                                                static_cast<int>(h)) &&
                    endPage();
    // endDocument() stands first so that it runs even after a failed page; otherwise the painter
    // would stay open and the copy count would not be restored.
    return endDocument() && ok;
}

}  // namespace velmora
