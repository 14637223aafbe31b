// The print component: printer choice, page metrics in twips, the system's print and page set-up dialogs, and
// documents of pages with one picture each. A layer over Qt Print Support; printers are the system's (CUPS), and
// printing to a file writes PDF.
#pragma once

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QString>
#include <cstdint>
#include <memory>

#include "print_layout.h"
#include "print_picture.h"

class QWidget;

namespace velmora {

class PrintManager {
public:
    PrintManager();
    virtual ~PrintManager();
    PrintManager(const PrintManager&) = delete;
    PrintManager& operator=(const PrintManager&) = delete;

    // The chosen printer's name; "PDF file" when there is no printer and output goes to a file.
    QString printerName() const;
    // Paper and printable area in twips, for the current orientation. Offsets are the unprintable margins.
    std::int32_t paperWidth() const;
    std::int32_t paperHeight() const;
    std::int32_t leftOffset() const;
    std::int32_t topOffset() const;
    std::int32_t printableWidth() const;
    std::int32_t printableHeight() const;
    PageMetrics metrics() const;

    // 1 portrait, 2 landscape.
    int orientation() const;
    void setOrientation(int orientation);

    // Fast printing prints in draft: 300 instead of 1200 dots per inch, and pictures scaled without smoothing
    // (PDF output marks them not to be interpolated).
    bool fastPrinting() const { return fast_; }
    void setFastPrinting(bool fast) { fast_ = fast; }

    // "" shows the print dialog, "Setup" the page set-up dialog.
    void showDialog(const QString& which, QWidget* parent);
    bool accepted() const { return accepted_; }
    // The print dialog asked for output to a file.
    bool printToFile() const;
    // The file named in the print dialog, if any.
    QString dialogFileName() const;
    int copies() const { return copies_; }

    // Empty fileName prints to the printer (or to the file the print dialog chose). A file is drawn in memory
    // and replaces an old one only once complete, in endDocument(). Each returns false on failure;
    // lastError() then says why.
    bool startDocument(const QString& title, const QString& fileName);
    bool startPage();
    bool endPage();
    bool endDocument();
    // left, top, width and height in twips, relative to the printable area.
    bool printPicture(const PrintPicture& picture, int left, int top, int width, int height);
    QString lastError() const { return error_; }

    // The platform's print-window function: the window's image at its size on screen, one page, on the printer
    // as the print dialog left it.
    bool printWindow(QWidget* window, const QString& title);

    QPrinter& printer() { return *printer_; }

protected:
    // The modal dialogs; tests replace them.
    virtual bool execPrintDialog(QWidget* parent);
    virtual bool execSetupDialog(QWidget* parent);

private:
    QPagedPaintDevice* device() const;

    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QPainter> painter_;
    // Output to a file: the PDF drawn into pdfBuffer_, then written to pdfTarget_.
    std::unique_ptr<QBuffer> pdfBuffer_;
    std::unique_ptr<QPdfWriter> pdf_;
    QString pdfTarget_;
    bool fast_ = true;
    bool accepted_ = false;
    int copies_ = 1;
    int pagesStarted_ = 0;
    QString error_;
};

}  // namespace velmora
