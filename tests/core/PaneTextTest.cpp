/*
 * Compares a QTextDocument filled piece by piece through PaneText with the same text built as a
 * plain string. Pane keeps store, document and expected side by side: set and append change all
 * three together, and check reads them back. One test runs sequences of appends; the other changes
 * the document directly and hands its raw text to Adopt before going on.
 */
#include "core/PaneText.h"
#include "core/TextHelpers.h"

#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace TalveskB;

namespace {

// A text document fed as the received pane feeds its widget, beside the text built the plain way: the
// old text, CR LF and the new one, or the new one alone while the old is blank.
class Pane {
public:
    void set(const QString& text)
    {
        expected = text;
        document.setPlainText(store.Set(text));
    }

    void append(const QString& text)
    {
        // A blank store is replaced, not extended: "   " and then "first" leave "first" with no
        // line break before it.
        if (store.Blank()) {
            set(text);
            return;
        }
        expected += QStringLiteral("\r\n") + text;
        QTextCursor end(&document);
        end.movePosition(QTextCursor::End);
        end.insertText(store.Append(text));
    }

    void check(const char* step) const
    {
        SCOPED_TRACE(step);
        EXPECT_EQ(store.FromRaw(document.toRawText()), expected);
        QTextDocument whole; // the widget given the whole text at once
        whole.setPlainText(ToWidgetText(expected));
        // A CR at the end of one piece meets the CR LF put before the next, so "x\r" and "y" must
        // give the same blocks as "x\r\r\ny" set at once.
        EXPECT_EQ(document.toRawText(), whole.toRawText());
        EXPECT_EQ(store.Blank(), IsBlank(expected));
    }

    PaneText store;
    QTextDocument document;
    QString expected;
};

} // namespace

TEST(PaneText, AppendsGiveTheTextOfTheWholeAndTheWidgetItsLfForm)
{
    struct Case {
        const char* name;
        QStringList appends; // the first one is set
    };
    // toPlainText would turn these characters into line feeds or a plain space, so check reads
    // toRawText.
    const QChar ls(0x2028), ps(0x2029), fs(0xFDD0), fe(0xFDD1), nbsp(0xA0);
    const Case cases[] = {
        {"lines", {"送信者　：a(B)\r\n受信時刻：12:00:00\r\n\r\nbody\r\n__", "second\r\n__", "third"}},
        {"lone CR and LF", {"a\rb\nc", "d\r", "\re\n", "\n"}},
        {"ends in CR before the next CR LF", {"x\r", "y"}},
        {"separators", {QString("a") + ls + "b" + ps + "c", QString(fs) + "d" + fe, QString(nbsp) + "e "}},
        {"blank pane is replaced", {"   ", "first", "  ", "third"}},
        {"empty pane is replaced", {"", "first"}},
        {"line breaks only", {"\r\n\r\n", "\r", "\n\r\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pane pane;
        pane.set(c.appends.first());
        pane.check("set");
        for (qsizetype i = 1; i < c.appends.size(); ++i) {
            pane.append(c.appends[i]);
            pane.check(qPrintable(QStringLiteral("append %1").arg(i)));
        }
    }
}

TEST(PaneText, TextOthersPutIntoTheDocumentIsAdopted)
{
    Pane pane;
    pane.set(QStringLiteral("a\rb"));
    pane.document.setPlainText(QStringLiteral("x\ny"));
    // Adopt has to follow the outside change before the store is used again. The raw text does not
    // tell CR from LF, so the break comes back as CR LF.
    pane.store.Adopt(pane.document.toRawText());
    pane.expected = QStringLiteral("x\r\ny");
    pane.check("adopted");
    pane.append(QStringLiteral("z\rw"));
    pane.check("appended after");

    pane.document.clear();
    pane.store.Adopt(pane.document.toRawText());
    pane.expected.clear();
    pane.check("cleared");
    pane.append(QStringLiteral("new"));
    pane.check("appended to a cleared pane");
}
