/*
 * Checks the path helpers against tables of inputs and results, with paths written with "/", with
 * "\" and with both. expectAll runs a table through one helper. Where a result depends on the
 * current directory, inDirectory sets it around the checks and puts it back, because it belongs to
 * the whole process. The last test covers PointerToString, which turns CP932 bytes into text up to
 * a byte limit.
 */
#include "core/PathHelpers.h"

#include <QDir>
#include <gtest/gtest.h>

#include <string>

using namespace TalveskB;

namespace {
struct PathCase {
    QString in, out;
};

// The helper comes in as a function pointer, so one loop serves each function of this signature. A
// failing row does not stop the rows after it.
void expectAll(QString (*helper)(const QString&), std::initializer_list<PathCase> cases)
{
    for (const auto& c : cases)
        EXPECT_EQ(helper(c.in), c.out) << "input: \"" << c.in.toStdString() << '"';
}

// Runs the body with the process's current directory set to `dir`.
template <class F>
void inDirectory(const QString& dir, F body)
{
    const QString previous = QDir::currentPath();
    // A failed ASSERT leaves only this function: the body is skipped, but the calling test goes
    // on.
    ASSERT_TRUE(QDir::setCurrent(dir));
    body();
    // Without this, relative paths in later tests would start from dir.
    QDir::setCurrent(previous);
}
} // namespace

TEST(PathHelpers, AddBackslashUsesTheSeparatorOfThePath)
{
    // A path with no separator at all gets "/", so "" becomes "/" and "work" becomes "work/".
    expectAll(AddBackslash, {
                                {"/tmp/work", "/tmp/work/"},
                                {"/tmp/work/", "/tmp/work/"},
                                {"", "/"},
                                {"work", "work/"},
                                {"\\\\PC1\\share", "\\\\PC1\\share\\"},
                                {"\\\\PC1\\share\\", "\\\\PC1\\share\\"},
                                {"//PC1/share", "//PC1/share/"},
                                {"C:\\Temp", "C:\\Temp\\"},
                                {"dir/", "dir/"},       // ends in "/": no second separator
                                {"a\\b/c", "a\\b/c\\"}, // mixed: the first one found
                                {"/", "/"},
                            });
}

TEST(PathHelpers, GetFolderNameGivesHostForm)
{
    // The part after the last separator is cut, also when it is empty, so "/home/" gives "/home".
    // The root alone keeps its separator, and each "\" comes back as "/".
    expectAll(GetFolderName, {
                                 {"/home/u/a.txt", "/home/u"},
                                 {"/a.txt", "/"},
                                 {"/", "/"},
                                 {"/home/", "/home"},
                                 {"/home", "/"},
                                 {"dir/", "dir"},
                                 {"dir/sub/", "dir/sub"},
                                 {"dir/a.txt", "dir"},
                                 {"//PC1/share/a.txt", "//PC1/share"},
                                 {"\\\\PC1\\share\\a.txt", "//PC1/share"},
                                 {"\\home\\u\\a.txt", "/home/u"},
                                 {"dir\\", "dir"},
                                 {"C:\\Work\\a.txt", "C:/Work"},
                                 {"C:/Work/a.txt", "C:/Work"},
                             });
}

TEST(PathHelpers, GetFolderNameOfABareNameIsTheCurrentDirectory)
{
    // The temporary path may lead through a symbolic link, while the current directory is reported
    // with links resolved. The canonical form makes the two comparable.
    const QString temp = QDir(QDir::tempPath()).canonicalPath();
    inDirectory(temp, [&] {
        EXPECT_EQ(GetFolderName("a.txt"), temp);
        EXPECT_EQ(GetFolderName(""), temp);
    });
    inDirectory("/", [] {
        EXPECT_EQ(GetFolderName("a.txt"), "/") << "the root keeps its separator";
        EXPECT_EQ(GetFolderName(""), "/");
    });
}

TEST(PathHelpers, GetFileName)
{
    // The name is what follows the last separator of either kind, so a path that ends in one has
    // an empty name.
    expectAll(GetFileName, {
                               {"/home/u/a.txt", "a.txt"},
                               {"a.txt", "a.txt"},
                               {"/home/u/", ""},
                               {"", ""},
                               {"dir/a.txt", "a.txt"},
                               {"C:\\Work\\a.txt", "a.txt"},
                               {"C:\\Work\\", ""},
                               {"\\\\PC1\\share\\dir/a b.txt", "a b.txt"},
                           });
}

TEST(PathHelpers, GetServerName)
{
    // The server name needs two leading separators and another one after it: "//PC1" gives "",
    // while a path without the double start comes back unchanged.
    expectAll(GetServerName, {
                                 {"\\\\PC1\\share", "PC1"},
                                 {"//PC1/share", "PC1"},
                                 {"//PC1/share/dir/a.txt", "PC1"},
                                 {"\\\\PC1/share", "PC1"},
                                 {"\\\\PC1", ""},
                                 {"//PC1", ""},
                                 {"/home/u", "/home/u"},
                                 {"C:\\Work", "C:\\Work"},
                                 {"\\PC1\\share", "\\PC1\\share"},
                                 {"", ""},
                             });
}

TEST(PathHelpers, GetExtension)
{
    // The search for the dot stays within the last part of the path, so "dir.d/file" has no
    // extension. The dot belongs to the result and the case is kept.
    expectAll(GetExtension, {
                                {"a.txt", ".txt"},
                                {"a.tar.gz", ".gz"},
                                {"a.", "."},
                                {".txt", ".txt"},
                                {"README", ""},
                                {"dir.d/file", ""},
                                {"dir.d\\file", ""},
                                {"/home/u/Photo.JPG", ".JPG"},
                                {"", ""},
                            });
}

TEST(PathHelpers, PointerToStringBoundedAt254Bytes)
{
    EXPECT_EQ(PointerToString(nullptr), "");
    EXPECT_EQ(PointerToString(""), "");
    EXPECT_EQ(PointerToString("PC1"), "PC1");

    // "共有" in CP932, then ASCII.
    EXPECT_EQ(PointerToString("\x8b\xa4\x97\x4c-A"), QString::fromUtf8("共有-A"));

    const std::string exact(254, 'x');
    EXPECT_EQ(PointerToString(exact.c_str()), QString::fromStdString(exact)) << "254 bytes come back whole";

    const std::string longer(400, 'y');
    EXPECT_EQ(PointerToString(longer.c_str()), QString(254, u'y'));

    // A double-byte character that would straddle the bound is left out whole, not cut in half.
    const std::string straddling = std::string(253, 'z') + "\x8b\xa4" + "tail";
    // The two bytes of the character would be bytes 254 and 255. The second is past the bound, so
    // the result ends after the 253 single-byte ones.
    EXPECT_EQ(PointerToString(straddling.c_str()), QString(253, u'z'));
}
