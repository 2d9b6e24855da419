#pragma once
// What a PDF written by QPrinter shows, read from its page content streams: its pages and its text lines.
#include <QByteArray>
#include <QList>
#include <QStringList>

// Page objects ("/Type /Page"), not the page tree ("/Type /Pages").
int PdfPages(const QByteArray& pdf);

struct PdfTextLine {
    // The glyph ids drawn, in order ("0001"); the writer numbers a font's glyphs in the order of first use.
    QStringList glyphs;
    // Drawn a second time slightly offset: the bold that the writer makes of a face without a bold variant.
    bool overprinted = false;
};
// Every text line drawn (one text object each), in page order.
QList<PdfTextLine> PdfTextLines(const QByteArray& pdf);
