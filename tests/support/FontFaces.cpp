/*
 * Compares the family Qt really picked, not the one requested, with the expected face, so a silent
 * substitution becomes a test failure.
 */
#include "support/FontFaces.h"

#include <QFontInfo>

QString ResolvedFace(const QFont& font)
{
    const QString face = QFontInfo(font).family();
    // Without a suffix indexOf gives -1, and left(-1) keeps the whole name.
    return face.left(face.indexOf(QStringLiteral(" [")));
}

::testing::AssertionResult ResolvesTo(const QFont& font, const QString& face, const char* package)
{
    const QString got = ResolvedFace(font);
    if (got == face)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << '"' << font.family().toStdString() << "\" resolves to \""
                                         << got.toStdString() << "\", not to \"" << face.toStdString()
                                         << "\": install the Debian package " << package
                                         << " (scripts/deps.sh)";
}
