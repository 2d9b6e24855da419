/*
 * Reads just enough of a PDF to check printed output, by searching for byte patterns instead of
 * parsing objects. Text is found by unpacking each stream and collecting the glyph codes between
 * its BT and ET operators, so it depends on the way Qt's writer lays these out.
 */
#include "support/PrintedPdf.h"

#include <QRegularExpression>
#include <QtEndian>

int PdfPages(const QByteArray& pdf)
{
    int n = 0;
    // The pattern is 11 characters long, so the byte at at + 11 tells "/Page" from "/Pages".
    for (qsizetype at = pdf.indexOf("/Type /Page"); at >= 0; at = pdf.indexOf("/Type /Page", at + 1))
        if (pdf.mid(at + 11, 1) != "s")
            ++n;
    return n;
}

QList<PdfTextLine> PdfTextLines(const QByteArray& pdf)
{
    QList<PdfTextLine> lines;
    static const QRegularExpression glyph(QStringLiteral("<([0-9A-Fa-f]{4})> Tj"));
    for (qsizetype at = pdf.indexOf("stream"); at >= 0; at = pdf.indexOf("stream", at + 6)) {
        // The search also hits the tail of "endstream"; the three bytes before it give that away.
        if (pdf.mid(at - 3, 3) == "end")
            continue;
        const qsizetype start = pdf.indexOf('\n', at) + 1;
        const qsizetype end = pdf.indexOf("endstream", start);
        if (start <= 0 || end < 0)
            break;
        // qUncompress wants the size up front; it grows its buffer when the guess is short.
        QByteArray packed(4, '\0');
        // The size goes in front as four big-endian bytes: 1000 packed bytes announce 4 * 1000 +
        // 1024 = 5024.
        qToBigEndian<quint32>(quint32(4 * (end - start) + 1024), packed.data());
        const QByteArray content = qUncompress(packed + pdf.mid(start, end - start));
        for (qsizetype bt = content.indexOf("BT\n"); bt >= 0; bt = content.indexOf("BT\n", bt + 3)) {
            const qsizetype et = content.indexOf("ET\n", bt);
            // A missing ET gives length -1, which takes the rest of the content.
            QByteArray object = content.mid(bt, et < 0 ? -1 : et - bt);
            PdfTextLine line;
            const qsizetype second = object.indexOf("/ActualText <> >> BDC");
            line.overprinted = second >= 0;
            // Cuts off the repeated drawing, so that each glyph of a bold line is listed once.
            if (second >= 0)
                object.truncate(second);
            for (auto g = glyph.globalMatch(QString::fromLatin1(object)); g.hasNext();)
                line.glyphs << g.next().captured(1).toUpper();
            lines << line;
        }
    }
    return lines;
}
