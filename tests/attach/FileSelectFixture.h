/*
 * Puts the shared TalveskB globals and the mount source into a known state before the main window
 * opens, and resets part of them afterwards. A test fills the temporary folder through the path
 * helpers, then calls attach, which fires the real command and runs the test's own steps from a
 * timer while that command is still on the stack. The static helpers find, read and select the
 * top-level rows of a tree widget by their text.
 */
#pragma once
// A main window with the attachment selection window opened from its attach command over a fixture
// folder, the mount table given by the test, message boxes and pickers faked.
#include "attach/FileList.h"
#include "attach/cDTree.h"
#include "attach/frmFileSelect.h"
#include "core/TalveskB.h"
#include "mainwindow/MainWindowFixture.h"
#include "mainwindow/SendPage.h"
#include "messaging/SendCommand.h"
#include "platform/Mounts.h"
#include "support/FakeDialogs.h"
#include "support/FakeMsgBox.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <sys/stat.h>

class FileSelectTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        using namespace TalveskB;
        ::chmod(QFile::encodeName(files.path()).constData(), 0755);
        // One ext4 root mount in the layout of Linux's mountinfo, so that results do not hang on
        // the mounts of the machine running the tests.
        Mounts::SetSource([] { return QByteArray("22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"); });
        Common = QStringLiteral("1");
        DefaultFolder = files.path() + u'/';
        DialogOk = false;
        FrameWidth = 2775;
        FrameRight = 5760;
        CommonDialogLeft = CommonDialogTop = QStringLiteral("0");
        CommonDialogWidth = QStringLiteral("9375");
        CommonDialogHeight = QStringLiteral("6435");
        // Opened last, so that the globals above are already in place when the window is built.
        main = open();
    }
    void TearDown() override
    {
        Mounts::SetSource({});
        using namespace TalveskB;
        // These globals outlive the fixture object, so a folder left here would still be set when
        // the next test starts.
        Common = DefaultFolder = QString();
        DialogOk = false;
        MainWindowTest::TearDown();
    }

    QString path(const QString& rel) const { return files.path() + u'/' + rel; }
    void mkdir(const QString& rel) const { ASSERT_TRUE(QDir().mkpath(path(rel))); }
    // A failed ASSERT leaves only this helper: the test is marked as failed but carries on with
    // its next statement.
    void file(const QString& rel) const { ASSERT_TRUE(writeFileBytes(path(rel), "x")); }

    // The attach command with `inside` run once the selection window has finished its first activation;
    // the window is cancelled when `inside` leaves it open. False when the window never came up.
    bool attach(const std::function<void(frmFileSelect*)>& inside)
    {
        bool ran = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // Each tick looks the window up afresh, since it does not exist before the command
            // creates it. An override cursor counts as still busy, so the steps wait until it is
            // gone.
            frmFileSelect* w = TalveskB::Existing<frmFileSelect>();
            if (ran || !w || !w->isVisible() || !w->Activated || QGuiApplication::overrideCursor())
                return;
            ran = true;
            poll.stop();
            inside(w);
            // Looked up again, because the steps may have closed the window and w could then
            // dangle.
            if (frmFileSelect* open = TalveskB::Existing<frmFileSelect>())
                open->Command2->click();
        });
        // Must start before the command: the ticks have to arrive while the call below is still
        // running, as the timer is gone once this function returns.
        poll.start(0);
        TalveskB::cmdAddFile_Click(main);
        return ran;
    }

    static QTreeWidgetItem* row(QTreeWidget* list, const QString& text)
    {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == text)
                return list->topLevelItem(i);
        return nullptr;
    }
    static QStringList texts(const QTreeWidget* list, int column = 0)
    {
        QStringList t;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            t << list->topLevelItem(i)->text(column);
        return t;
    }
    // Replaces the selection. A text without a matching row is skipped silently, so a misspelt
    // name shows up only as a smaller selection.
    static void select(QTreeWidget* list, const QStringList& rows)
    {
        list->clearSelection();
        for (const QString& r : rows)
            if (QTreeWidgetItem* item = row(list, r))
                item->setSelected(true);
    }

    QTemporaryDir files;
    FakeMsgBox boxes;
    FakeDialogs dialogs;
    frmServer* main = nullptr;
};
