#include "platform/DesktopApps.h"

#include "support/ScopedDesktop.h"
#include "support/TestEnv.h"

#include <QMimeDatabase>
#include <gtest/gtest.h>

#include <cstdlib>

using DesktopApps::Entry;

TEST(DesktopApps, SplitExec)
{
    struct Case {
        const char* exec;
        QStringList args;
    } cases[] = {
        {"viewer %f", {"viewer", "%f"}},
        {"  viewer   --a  %U ", {"viewer", "--a", "%U"}},
        {"\"/opt/My Viewer/viewer\" \"%f\"", {"/opt/My Viewer/viewer", "%f"}},
        {"sh -c \"echo \\\\\"hi\\\\\" \\\\$HOME\"", {"sh", "-c", "echo \"hi\" $HOME"}},
        {"\"a\\sb\" c", {"a b", "c"}}, // \s is a blank
        {"prog 'single quoted' x", {"prog", "single quoted", "x"}},
        {"prog \"\"", {"prog", ""}},
        {"prog \"open", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DesktopApps::SplitExec(QString::fromUtf8(c.exec)), c.args) << c.exec;
}

TEST(DesktopApps, CommandFor)
{
    const QString file = QStringLiteral("/tmp/a b \"c\"; rm -rf ~.txt");
    Entry e;
    e.name = QStringLiteral("Viewer");
    e.icon = QStringLiteral("viewer-icon");
    e.filePath = QStringLiteral("/usr/share/applications/viewer.desktop");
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
    desktop.addApplication("gone.desktop", "gone %f", "TryExec=/nonexistent/program");
    desktop.addApplication("sub-tool.desktop", "tool %f");
    writeFileBytes(desktop.applicationsFolder() + "/kde/viewer.desktop",
                   "[Desktop Entry]\nType=Application\nName=V\nExec=kviewer %u\n");

    // Defaults: the first installed one; hidden and missing programs do not count.
    desktop.setDefault("text/x-a",
                       "missing.desktop;hidden.desktop;gone.desktop;second.desktop;first.desktop");
    // An association when there is no default; a removed one is left out.
    desktop.addMimeAppsLine("Added Associations", "text/x-b", "first.desktop;second.desktop");
    desktop.addMimeAppsLine("Removed Associations", "text/x-b", "first.desktop");
    // The installed entries' own types, through the cache.
    writeFileBytes(desktop.applicationsFolder() + "/mimeinfo.cache",
                   "[MIME Cache]\ntext/x-c=sub-tool.desktop;\nimage/x-d=kde-viewer.desktop;\n");

    auto id = [](const QString& type) {
        const auto e = DesktopApps::ApplicationFor(type);
        return e ? e->id : QString();
    };
    EXPECT_EQ(id("text/x-a"), "second.desktop");
    EXPECT_EQ(id("text/x-b"), "second.desktop");
    EXPECT_EQ(id("text/x-c"), "sub-tool.desktop");
    EXPECT_EQ(id("image/x-d"), "kde-viewer.desktop") << "a dash in the id may be a sub-folder";
    EXPECT_EQ(id("text/x-none"), "");
    const auto viewer = DesktopApps::Find("kde-viewer.desktop");
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->exec, "kviewer %u");
    EXPECT_FALSE(DesktopApps::Find("../first.desktop"));

    // A desktop's own list comes first.
    writeFileBytes(desktop.root() + "/config/xfce-mimeapps.list",
                   "[Default Applications]\ntext/x-a=first.desktop\n");
    setenv("XDG_CURRENT_DESKTOP", "X-Cinnamon:XFCE", 1);
    EXPECT_EQ(id("text/x-a"), "first.desktop");
}

TEST(DesktopApps, ParentTypesStandIn)
{
    ScopedDesktop desktop;
    desktop.addApplication("editor.desktop", "editor %f");
    desktop.setDefault("text/plain", "editor.desktop");
    const QMimeType csrc = QMimeDatabase().mimeTypeForName("text/x-csrc");
    ASSERT_TRUE(csrc.isValid());
    const auto e = DesktopApps::ApplicationForType(csrc);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->id, "editor.desktop");
    EXPECT_FALSE(DesktopApps::ApplicationForType(QMimeDatabase().mimeTypeForName("image/png")));
}
