/*
 * Feeds raw datagram texts to TakeDatagramApart and compares the result with a table. The layout
 * the table pins is up to four fields, each ended by a CR, followed by the body. Blank sender
 * fields fall back to the own name, and the start of the body, after any blanks, decides the kind.
 * A second test covers blanks around the own name itself.
 */
#include "messaging/DataArrival.h"

#include <gtest/gtest.h>

using namespace TalveskB;

namespace {

const QString Own = QStringLiteral("Mypc");

// ---------------------------------------------------------------- taking a datagram apart

struct ApartCase {
    const char* name;
    const char* text;
    // field1 to field4 are the raw texts before each CR, blanks kept. senderUser and sender are
    // the names derived from the first two: trimmed, and replaced by the own name when blank.
    const char* field1;
    const char* field2;
    const char* field3;
    const char* field4;
    const char* body;
    const char* senderUser;
    const char* sender;
    DatagramKind kind;
    // Compared just for LoginNotice and LoginAnswer; in rows of other kinds the loop does not look
    // at it.
    const char* loginInfo;
    // True when field 3 ends in ")," and the body is an ordinary message. 花子(PEER), counts,
    // 花子(PEER),太郎(PC2) does not, and with a ##OK body the flag stays false.
    bool automaticReply;
};

constexpr auto Msg = DatagramKind::Message;

// Example: "a\rB\rc\rd\re\rf" splits at its first four CRs into a, B, c and d, leaving the body
// "e\rf" with its CR. With two CRs the last piece is still the body, and fields 3 and 4 stay
// empty.
const ApartCase ApartCases[] = {
    {"no CR: the whole text is the body, from the own station", "hello", "", "", "", "", "hello", "Mypc",
     "Mypc", Msg, "", false},
    {"empty datagram", "", "", "", "", "", "", "Mypc", "Mypc", Msg, "", false},
    {"two CRs: recipient and attachment fields empty", "花子\rPEER\rtext", "花子", "PEER", "", "", "text",
     "花子", "PEER", Msg, "", false},
    {"CR LF in the body stays", "a\rB\rc\rd\rline1\r\nline2\r\n", "a", "B", "c", "d", "line1\r\nline2\r\n",
     "a", "B", Msg, "", false},
    {"CRs after the fourth belong to the body", "a\rB\rc\rd\re\rf", "a", "B", "c", "d", "e\rf", "a", "B", Msg,
     "", false},
    {"blank field 2: the sender is the own station", "花子\r   \rX\r \rhi", "花子", "   ", "X", " ", "hi",
     "花子", "Mypc", Msg, "", false},
    {"blank field 1: the sender user is the own computer name", " \r  PEER  \rX\r \rhi", " ", "  PEER  ", "X",
     " ", "hi", "Mypc", "PEER", Msg, "", false},
    {"fields that begin with a CR are empty", "\r\rX\r\rbody", "", "", "X", "", "body", "Mypc", "Mypc", Msg,
     "", false},
    {"blanks before the start marker", "a\rB\rc\rd\r   ##LOGIN ##127.0.0.2#u#//B/d  ", "a", "B", "c", "d",
     "   ##LOGIN ##127.0.0.2#u#//B/d  ", "a", "B", DatagramKind::LoginNotice, "127.0.0.2#u#//B/d", false},
    {"lower-case marker is an ordinary message", "a\rB\rc\rd\r##login ##1.2.3.4#u#f", "a", "B", "c", "d",
     "##login ##1.2.3.4#u#f", "a", "B", Msg, "1.2.3.4#u#f", false},
    {"stop answer", "a\rB\rc\rd\r@@LOGOUT@@", "a", "B", "c", "d", "@@LOGOUT@@", "a", "B",
     DatagramKind::LogoutAnswer, "", false},
    {"stop notice without any CR comes from the own station", "##LOGOUT##", "", "", "", "", "##LOGOUT##",
     "Mypc", "Mypc", DatagramKind::LogoutNotice, "", false},
    {"answer to a start notice", "a\rB\rc\rd\r@@LOGIN @@127.0.0.2#u", "a", "B", "c", "d",
     "@@LOGIN @@127.0.0.2#u", "a", "B", DatagramKind::LoginAnswer, "127.0.0.2#u", false},
    {"any body beginning ##OK is an acknowledgement", "a\rB\rc\rd\r  ##OKAY", "a", "B", "c", "d", "  ##OKAY",
     "a", "B", DatagramKind::Acknowledgement, "", false},
    {"##OK alone", "a\rB\rc\rd\r##OK", "a", "B", "c", "d", "##OK", "a", "B", DatagramKind::Acknowledgement,
     "", false},
    {"a line break before the marker makes an ordinary message", "a\rB\rc\rd\r\r\n##LOGIN ##x", "a", "B", "c",
     "d", "\r\n##LOGIN ##x", "a", "B", Msg, "OGIN ##x", false},
    {"a marker cut short is an ordinary message", "a\rB\rc\rd\r##LOGIN", "a", "B", "c", "d", "##LOGIN", "a",
     "B", Msg, "", false},
    {"recipient field ending in ), is an automatic reply", "a\rB\r花子(PEER),\r \rAway", "a", "B",
     "花子(PEER),", " ", "Away", "a", "B", Msg, "", true},
    {"typed recipient list", "a\rB\r花子(PEER),太郎(PC2)\r \rhi", "a", "B", "花子(PEER),太郎(PC2)", " ", "hi",
     "a", "B", Msg, "", false},
    {"a control datagram is never an automatic reply", "a\rB\r花子(PEER),\r \r##OK    ##", "a", "B",
     "花子(PEER),", " ", "##OK    ##", "a", "B", DatagramKind::Acknowledgement, "", false},
};

TEST(TakeDatagramApart, Table)
{
    for (const ApartCase& c : ApartCases) {
        SCOPED_TRACE(c.name);
        // The literals are UTF-8 and must be decoded before the call, or the Japanese names would
        // not compare equal.
        const ArrivedDatagram d = TakeDatagramApart(QString::fromUtf8(c.text), Own);
        EXPECT_EQ(d.senderUserField, QString::fromUtf8(c.field1));
        EXPECT_EQ(d.senderComputerField, QString::fromUtf8(c.field2));
        EXPECT_EQ(d.recipientList, QString::fromUtf8(c.field3));
        EXPECT_EQ(d.attachmentList, QString::fromUtf8(c.field4));
        EXPECT_EQ(d.body, QString::fromUtf8(c.body));
        EXPECT_EQ(d.senderUser, QString::fromUtf8(c.senderUser));
        EXPECT_EQ(d.sender, QString::fromUtf8(c.sender));
        // The casts make gtest print plain numbers when the kinds differ.
        EXPECT_EQ(int(d.kind), int(c.kind));
        if (c.kind == DatagramKind::LoginNotice || c.kind == DatagramKind::LoginAnswer) {
            EXPECT_EQ(d.loginInfo, QString::fromUtf8(c.loginInfo));
        }
        EXPECT_EQ(d.automaticReply, c.automaticReply);
    }
}

TEST(TakeDatagramApart, OwnNameIsTrimmed)
{
    // Without a CR both names come from the fallback, so this one call checks the trimming for
    // each of them.
    const ArrivedDatagram d = TakeDatagramApart(QStringLiteral("hello"), QStringLiteral("  Mypc "));
    EXPECT_EQ(d.sender, QStringLiteral("Mypc"));
    EXPECT_EQ(d.senderUser, QStringLiteral("Mypc"));
}

} // namespace
