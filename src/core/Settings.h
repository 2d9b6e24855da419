#pragma once
// The settings file "Talvesk.INI" in the program folder: one key read or written, every setting loaded
// into the shared state or saved from it, and the stored form of the receive password.
#include <QString>

namespace TalveskB {

// Full path of the settings file.
QString IniPath();

QString ReadIni(const QString& section, const QString& key);
void WriteIni(const QString& section, const QString& key, const QString& value);

// The text a save stores for a value written bare, which a read gives back unchanged: the value cut to
// the 255 bytes a read returns, then without the blanks and tabs around it and the pair of quotes
// around it that a read drops. Empty when the value reads back empty ("", " ", a tab, two quotes): its
// key is removed instead.
QString StoredValue(const QString& value);

void LoadSettings();
// Every setting to its default, as a load of an empty file gives it; the user entries stay.
void ResetSettings();
// Writes the user entries and every setting in one atomic write; true when the file was written.
bool SaveSettings();

// Stored form of a non-empty password, with a fresh salt.
QString HashPassword(const QString& password);
// The typed text against the stored form held in Password.
bool PasswordMatches(const QString& typed);

} // namespace TalveskB
