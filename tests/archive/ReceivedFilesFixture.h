#pragma once
// Shared set-up of the received-files tests: a program folder of its own (so the trash is the test's), a
// drop folder as the own drop folder, message boxes, pickers and programs answered by fakes, the Japanese
// locale, and helpers that make entries by their bytes and read the rows of a list.
#include "archive/PackFileView.h"
#include "archive/frmFileOverWrite.h"
#include "archive/frmPackFileView.h"
#include "core/ShellFileOps.h"
#include "core/TalveskB.h"
#include "support/FakeDialogs.h"
#include "support/FakeMsgBox.h"
#include "support/FakeShell.h"
#include "support/ScopedDesktop.h"
#include "support/ScopedHook.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

class ReceivedFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        using namespace TalveskB;
        ASSERT_TRUE(work.isValid());
        desktop.addApplication(QStringLiteral("editor.desktop"), QStringLiteral("fake-editor %F"));
        desktop.addApplication(QStringLiteral("fm.desktop"), QStringLiteral("fake-fm %U"));
        desktop.setDefault(QStringLiteral("text/plain"), QStringLiteral("editor.desktop"));
        desktop.setDefault(QStringLiteral("inode/directory"), QStringLiteral("fm.desktop"));
        QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
        drop = work.path() + QStringLiteral("/drop/");
        target = work.path() + QStringLiteral("/target");
        ASSERT_TRUE(QDir().mkpath(drop));
        ASSERT_TRUE(QDir().mkpath(target));
        UserEntries[0].AddFolderName = drop;
    }
    void TearDown() override
    {
        TalveskB::UnloadPackFileView();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QLocale::setDefault(QLocale::system());
        // Names that are no UTF-8 are out of QDir's reach: the folders that may hold them go by their bytes.
        for (const QString& folder : {work.path(), program.dataHome() + QStringLiteral("/Trash")})
            ::nftw(
                QFile::encodeName(folder).constData(),
                [](const char* p, const struct stat*, int, FTW*) { return ::remove(p); }, 16,
                FTW_DEPTH | FTW_PHYS);
    }

    // The host bytes of a path under the work folder.
    QByteArray bytes(const QString& relative) const
    {
        return QFile::encodeName(work.path() + u'/' + relative);
    }
    // A file of the given name bytes in a folder under the work folder, with its contents.
    void file(const QString& folder, const QByteArray& name, const QByteArray& contents = "x",
              int mode = 0644) const
    {
        const QByteArray p = bytes(folder) + '/' + name;
        const int fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_TRUNC, mode);
        ASSERT_GE(fd, 0) << p.constData();
        ASSERT_EQ(::write(fd, contents.constData(), size_t(contents.size())), contents.size());
        ::close(fd);
    }
    bool exists(const QString& folder, const QByteArray& name) const
    {
        struct stat st;
        return ::lstat((bytes(folder) + '/' + name).constData(), &st) == 0;
    }
    QByteArray read(const QString& folder, const QByteArray& name) const
    {
        QFile f(QFile::decodeName(bytes(folder) + '/' + name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Sets an entry's own time (no link followed).
    void touch(const QString& folder, const QByteArray& name, const QDateTime& when) const
    {
        const timespec times[2] = {{when.toSecsSinceEpoch(), 0}, {when.toSecsSinceEpoch(), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (bytes(folder) + '/' + name).constData(), times, AT_SYMLINK_NOFOLLOW),
                  0);
    }

    // The texts of one column of a list.
    static QStringList column(const QTreeWidget* list, int c = 0)
    {
        QStringList texts;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            texts.append(list->topLevelItem(i)->text(c));
        return texts;
    }
    // Selects exactly the rows with these texts.
    static void select(QTreeWidget* list, const QStringList& texts)
    {
        list->clearSelection();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (texts.contains(list->topLevelItem(i)->text(0)))
                list->topLevelItem(i)->setSelected(true);
    }
    // The received-files window as its opening sequence leaves it.
    frmPackFileView* openWindow()
    {
        TalveskB::ShowReceivedFiles();
        return TalveskB::Existing<frmPackFileView>();
    }

    ScopedProgramFolder program;
    ScopedDesktop desktop; // a text editor and a file manager
    QTemporaryDir work;
    FakeMsgBox boxes;
    FakeDialogs dialogs;
    FakeShell shell;
    QString drop;   // the own drop folder, with its final "/"
    QString target; // a folder to move into, without it
    ScopedHook questionHook{[] { frmFileOverWrite::shownHook() = {}; }};
};
