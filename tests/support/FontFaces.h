#pragma once
// Font tests depend on the metric-compatible faces that the Windows names map to; a missing face fails
// with the name of the Debian package that brings it.
#include <QFont>
#include <QString>
#include <gtest/gtest.h>

// The face a font resolves to on this machine, without its foundry ("Liberation Serif [1ASC]").
QString ResolvedFace(const QFont& font);
// Success when the font resolves to `face`; otherwise a failure naming the face it got and the package.
::testing::AssertionResult ResolvesTo(const QFont& font, const QString& face, const char* package);
