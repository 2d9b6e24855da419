#pragma once
// Checks on running copies from outside: signal state and the settings file they saved.
#include <QByteArray>
#include <QMap>
#include <QString>

// True when the process catches SIGTERM (read from /proc/<pid>/status), so a SIGTERM runs its shut-down.
bool catchesSigterm(qint64 pid);

// A settings file read back by hand: sections and keys in upper case. False, with the reason, when a
// line does not end in CR LF or is neither a section nor a key.
using IniSections = QMap<QByteArray, QMap<QByteArray, QByteArray>>;
bool parseIni(const QByteArray& bytes, IniSections* out, QString* why);
