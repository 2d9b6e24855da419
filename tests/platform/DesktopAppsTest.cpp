/*
 * Tests how a desktop entry's command line becomes a program with arguments, and how the
 * application for a file type is chosen. The command tests mostly fill an Entry by hand and
 * compare the list from CommandFor. The lookup tests write entries, default lists and a cache into
 * a ScopedDesktop and then ask by type, so the files must be in place before the question they are
 * to answer.
 */
#include "platform/DesktopApps.h"

#include "support/ScopedDesktop.h"
#include "support/TestEnv.h"

#include <QMimeDatabase>
#include <gtest/gtest.h>

using DesktopApps::Entry;

// A command line splits as the desktop splits it: quotes and their escapes, never a shell.
TEST(DesktopApps, CommandLinesSplitAsTheDesktopSplitsThem)
{
    const QString file = QStringLiteral("/tmp/a b.txt");
    // A line without a field code gets the file appended, an empty pair of quotes still counts as
    // an argument, and an unclosed quote or an empty line gives an empty command without even the
    // file. In the sh case the backslashes go and $HOME stays as text, all in one argument.
    struct Case {
        const char* exec;
        QStringList command;
    } cases[] = {
        {"viewer %f", {"viewer", file}},
        {"  viewer   --a  %U ", {"viewer", "--a", file}},
        {"\"/opt/My Viewer/viewer\" \"%f\"", {"/opt/My Viewer/viewer", file}},
        {"sh -c \"echo \\\"hi\\\" \\$HOME\"", {"sh", "-c", "echo \"hi\" $HOME", file}},
        {"prog 'single quoted' x", {"prog", "single quoted", "x", file}},
        {"prog \"\"", {"prog", "", file}},
        {"prog \"open", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        Entry e;
        e.exec = QString::fromUtf8(c.exec);
        EXPECT_EQ(DesktopApps::CommandFor(e, file), c.command) << c.exec;
    }

    // The escapes of the desktop entry's own format are undone before: \s is a blank.
    ScopedDesktop desktop;
    // In the file the argument reads "a\sb". The blank appears before the line is split, so it is
    // the quotes that keep a and b in one argument.
    desktop.addApplication("blank.desktop", "prog \"a\\sb\" c %f");
    const auto blank = DesktopApps::Find("blank.desktop");
    ASSERT_TRUE(blank);
    EXPECT_EQ(DesktopApps::CommandFor(*blank, file), QStringList({"prog", "a b", "c", file}));
}

TEST(DesktopApps, CommandFor)
{
    // Blanks, quotes, a semicolon and a tilde in the name must arrive unchanged inside a single
    // argument.
    const QString file = QStringLiteral("/tmp/a b \"c\"; rm -rf ~.txt");
    Entry e;
    e.name = QStringLiteral("Viewer");
    e.icon = QStringLiteral("viewer-icon");
    e.filePath = QStringLiteral("/usr/share/applications/viewer.desktop");
    // The file is passed once, so in "viewer %F %f" the second code adds nothing. %i becomes two
    // arguments, --icon and the icon's name; %c gives the entry's name, %k its path, %% a percent
    // sign, and %d vanishes. A terminal program is put behind x-terminal-emulator -e.
    struct Case {
        const char* exec;
        bool terminal;
        QStringList command;
    } cases[] = {
        {"viewer %f", false, {"viewer", file}},
        {"viewer %U", false, {"viewer", file}},
        {"viewer %F %f", false, {"viewer", file}},
        {"viewer", false, {"viewer", file}}, // no field code: the file goes last
        {"viewer --file=%f", false, {"viewer", "--file=" + file}},
        {"viewer %i %c %k %%x %d %f",
         false,
         {"viewer", "--icon", "viewer-icon", "Viewer", "/usr/share/applications/viewer.desktop", "%x", file}},
        {"vim %F", true, {"x-terminal-emulator", "-e", "vim", file}},
        {"viewer \"%f", false, {}},
    };
    for (const Case& c : cases) {
        e.exec = QString::fromUtf8(c.exec);
        e.terminal = c.terminal;
        EXPECT_EQ(DesktopApps::CommandFor(e, file), c.command) << c.exec;
    }
}

TEST(DesktopApps, DefaultsAssociationsAndRemovals)
{
    ScopedDesktop desktop;
    desktop.addApplication("first.desktop", "first %f");
    desktop.addApplication("second.desktop", "second %f");
    desktop.addApplication("hidden.desktop", "hidden %f", "Hidden=true");
    // TryExec names a program that is not there, so this entry counts as not installed.
    desktop.addApplication("gone.desktop", "gone %f", "TryExec=/nonexistent/program");
    desktop.addApplication("sub-tool.desktop", "tool %f");
    // The id of an entry in a sub-folder joins the path with a dash: this one is found as
    // kde-viewer.desktop.
    desktop.addApplication("kde/viewer.desktop", "kviewer %u");

    // Defaults: the first installed one; missing programs do not count, and a hidden entry is never the
    // application.
    desktop.setDefault("text/x-a", "missing.desktop;gone.desktop;second.desktop;first.desktop");
    desktop.setDefault("text/x-h", "hidden.desktop");
    // An association when there is no default; one the user's list removes is left out.
    desktop.addSystemMimeAppsLine("Added Associations", "text/x-b", "first.desktop;second.desktop");
    desktop.addMimeAppsLine("Removed Associations", "text/x-b", "first.desktop");
    // The installed entries' own types, through the cache.
    desktop.writeFile(desktop.applicationsFolder() + "/mimeinfo.cache",
                      "[MIME Cache]\ntext/x-c=sub-tool.desktop;\nimage/x-d=kde-viewer.desktop;\n");

    // An empty string stands for "no application", so both outcomes can be compared as text.
    auto id = [](const QString& type) {
        const auto e = DesktopApps::ApplicationFor(type);
        return e ? e->id : QString();
    };
    // missing.desktop has no entry and gone.desktop no program, so the third name in the list
    // wins.
    EXPECT_EQ(id("text/x-a"), "second.desktop");
    EXPECT_EQ(id("text/x-h"), "");
    // The system's list offers first and second; the user's removal strikes out first.
    EXPECT_EQ(id("text/x-b"), "second.desktop");
    EXPECT_EQ(id("text/x-c"), "sub-tool.desktop");
    EXPECT_EQ(id("image/x-d"), "kde-viewer.desktop") << "a dash in the id may be a sub-folder";
    EXPECT_EQ(id("text/x-none"), "");
    const auto viewer = DesktopApps::Find("kde-viewer.desktop");
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->exec, "kviewer %u");
    EXPECT_FALSE(DesktopApps::Find("../first.desktop"));

    // A desktop's own list comes first (the tests run on the desktop "X-Cinnamon:XFCE").
    desktop.writeFile(desktop.configFolder() + "/xfce-mimeapps.list",
                      "[Default Applications]\ntext/x-a=first.desktop\n");
    // The same type gave second.desktop above; the list named after the XFCE part of the desktop's
    // name now overrules the general one.
    EXPECT_EQ(id("text/x-a"), "first.desktop");
}

TEST(DesktopApps, ParentTypesStandIn)
{
    ScopedDesktop desktop;
    desktop.addApplication("editor.desktop", "editor %f");
    desktop.setDefault("text/plain", "editor.desktop");
    const QMimeType csrc = QMimeDatabase().mimeTypeForName("text/x-csrc");
    ASSERT_TRUE(csrc.isValid());
    // No application is set for text/x-csrc itself. Its parent in the MIME database is text/plain,
    // whose default is taken; image/png has no ancestor with an application here and gets none.
    const auto e = DesktopApps::ApplicationForType(csrc);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->id, "editor.desktop");
    EXPECT_FALSE(DesktopApps::ApplicationForType(QMimeDatabase().mimeTypeForName("image/png")));
}
