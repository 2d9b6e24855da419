/*
 * Drives one AttachmentList through append, remove and clear, recording its signals in lambdas so
 * that the positions they report can be compared with the paths the list then holds.
 */
#include "messaging/AttachmentList.h"

#include <gtest/gtest.h>

using namespace TalveskB;

TEST(AttachmentList, KeepsPathsInOrderWithTheirKindAndSignalsEachChange)
{
    AttachmentList list;
    QList<int> appended, removed;
    int cleared = 0;
    QObject::connect(&list, &AttachmentList::appended, [&](int at) { appended << at; });
    QObject::connect(&list, &AttachmentList::removed, [&](int at) { removed << at; });
    QObject::connect(&list, &AttachmentList::cleared, [&] { ++cleared; });
    EXPECT_TRUE(list.IsEmpty());

    list.Append(QStringLiteral("/home/taro/報告書.txt"), false);
    list.Append(QStringLiteral("/home/taro/図面"), true);
    list.Append(QStringLiteral("\\\\PC1\\share\\議事録.doc"), false);
    EXPECT_EQ(appended, (QList<int>{0, 1, 2}));
    EXPECT_EQ(list.Paths(), (QStringList{"/home/taro/報告書.txt", "/home/taro/図面", "\\\\PC1\\share\\議事録.doc"}));
    EXPECT_TRUE(list.At(1).folder);
    EXPECT_FALSE(list.At(0).folder);

    // Removing row 1 moves the former row 2 up. The second call must emit no signal, which is why
    // removed still holds just the one position afterwards.
    list.RemoveAt(1);
    list.RemoveAt(7); // no such row: nothing happens
    EXPECT_EQ(removed, QList<int>{1});
    EXPECT_EQ(list.Paths(), (QStringList{"/home/taro/報告書.txt", "\\\\PC1\\share\\議事録.doc"}));

    list.Clear();
    EXPECT_EQ(cleared, 1);
    EXPECT_TRUE(list.IsEmpty());
}
