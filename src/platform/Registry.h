#pragma once
// A small stand-in for the system registry. Its one key is
//   HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Shared Tools\MSINFO
// with the text value "PATH": the full path of a system-information program found on PATH (the first of
// SystemInfoPrograms()). Without such a program the key does not exist. Key and value names are
// case-blind; key paths are separated by "\".
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace Registry {

// Root keys.
constexpr quint32 HKEY_CLASSES_ROOT = 0x80000000;
constexpr quint32 HKEY_CURRENT_USER = 0x80000001;
constexpr quint32 HKEY_LOCAL_MACHINE = 0x80000002;
constexpr quint32 HKEY_USERS = 0x80000003;

// Value types.
constexpr quint32 REG_NONE = 0;
constexpr quint32 REG_SZ = 1;
constexpr quint32 REG_EXPAND_SZ = 2;
constexpr quint32 REG_BINARY = 3;
constexpr quint32 REG_DWORD = 4;

struct Value {
    quint32 type = REG_NONE;
    // The raw data; a text value is the text in the file-name encoding followed by one NUL.
    QByteArray data;
};

// The values of one key, by their names in lower case.
using Key = QMap<QString, Value>;

// The key at path under root, read now; nullopt when it does not exist.
std::optional<Key> OpenKey(quint32 root, const QString& path);
// A value of an open key; nullopt when it has none of that name.
std::optional<Value> QueryValue(const Key& key, const QString& name);

// The programs looked for on PATH, in order.
QStringList SystemInfoPrograms();

} // namespace Registry
