// Messages whose bodies are JIS, EUC-JP and Base64 arrive from a peer's socket at the main window's socket;
// the Tools menu of each received-message window makes the body readable.
#include "ConvertSupport.h"

#include "messaging/ArrivalFixture.h"
#include "receive/frmReceive.h"

#include <QAction>

using namespace TalveskB;

namespace {

const QString Readable = QStringLiteral("日本語テキスト、ｶﾀｶﾅ抜き");

class ConvertArrivalTest : public ArrivalTest {
protected:
    // The peer sends an ordinary message with this body; its window once it is there.
    frmReceive* receive(const QByteArray& body)
    {
        const int slot = int(ReceiveForms.size()) - 1; // the free slot at the end
        const QByteArray datagram = QByteArray(FROM_PEER "MYPC\r \r") + body;
        if (!peer.socket().SendData(datagram, QStringLiteral("127.0.0.1"), windowPort()))
            return nullptr;
        waitUntil([&] { return qobject_cast<frmReceive*>(ReceiveForms.value(slot).data()) != nullptr; });
        return qobject_cast<frmReceive*>(ReceiveForms.value(slot).data());
    }

    // The window's text up to its body, which the display text ends with before "__".
    static QString header(const frmReceive* w, const QByteArray& body)
    {
        const QString tail = AnsiCodec::decode(body) + QStringLiteral("\r\n__");
        EXPECT_TRUE(w->Text().endsWith(tail));
        return w->Text().left(w->Text().size() - tail.size());
    }
};

} // namespace

TEST_F(ConvertArrivalTest, ToolsMakeJisEucAndBase64BodiesReadable)
{
    const QByteArray utf8 = Readable.toUtf8();
    // ISO-2022-JP has no half-width katakana: the JIS body carries the text without them.
    const QString jisText = QStringLiteral("日本語テキスト、");
    const std::optional<QByteArray> jis = iconvBytes("UTF-8", "ISO-2022-JP", jisText.toUtf8());
    const std::optional<QByteArray> euc = iconvBytes("UTF-8", "EUC-JP", utf8);
    ASSERT_TRUE(jis && euc);
    const QByteArray base64Body = "Content-Type: text/plain; charset=Shift_JIS\r\n"
                                  "Content-Transfer-Encoding: base64\r\n\r\n" +
                                  AnsiCodec::encode(Readable).toBase64().insert(12, "\r\n");

    frmReceive* jisWindow = receive(*jis);
    frmReceive* eucWindow = receive(*euc);
    frmReceive* base64Window = receive(base64Body);
    ASSERT_TRUE(jisWindow && eucWindow && base64Window);
    EXPECT_EQ(ReceiveSlots, (QStringList{"0", "1", "2", ""}));
    EXPECT_EQ(sentTo(peer).size(), 3) << "each message acknowledged";

    // The header lines are Shift-JIS without any escape: reading JIS leaves them as they are.
    const QString jisHeader = header(jisWindow, *jis);
    ASSERT_FALSE(jisHeader.contains(u'\x1B'));
    jisWindow->mnuToolJisToSJis->trigger();
    EXPECT_EQ(jisWindow->Text(), jisHeader + jisText + QStringLiteral("\r\n__"));

    // Reading EUC-JP garbles the Shift-JIS header lines as it would any text; the body comes out whole.
    const QString eucHeader = header(eucWindow, *euc);
    eucWindow->mnuToolEucToSJis->trigger();
    EXPECT_EQ(eucWindow->Text(),
              clsConvert().KanjiConv(eucHeader, clsConvert::EucToSJisMode, 0) +
                  QStringLiteral("日本語テキスト、カタカナ抜き\r\n__"));

    // The mail's header lines stay, the window's own above them; the body after them is decoded.
    const QString before = base64Window->Text();
    const QString field = QStringLiteral("Content-Transfer-Encoding: base64\r\n");
    ASSERT_TRUE(before.contains(field));
    base64Window->mnuToolBase64ToSJis->trigger();
    EXPECT_EQ(base64Window->Text(),
              before.left(before.indexOf(field) + field.size()) + QStringLiteral("\r\n") + Readable);

    // Each window goes back to what it showed.
    for (frmReceive* w : {jisWindow, eucWindow, base64Window}) {
        w->mnuToolBack->trigger();
        EXPECT_EQ(w->Text(), w->RestoreText);
    }
    EXPECT_TRUE(jisWindow->Text().endsWith(AnsiCodec::decode(*jis) + QStringLiteral("\r\n__")));
}
