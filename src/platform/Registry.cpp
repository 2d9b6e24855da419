/*
 * Answers registry-style queries from the programs installed now. OpenKey builds a fresh key at
 * each call, and QueryValue then searches that copy, so a key already opened doesn't notice later
 * changes.
 */
#include "platform/Registry.h"

#include <QFile>
#include <QStandardPaths>

namespace Registry {

namespace {

// Must stay in lower case, because OpenKey lowers the requested path before comparing.
const QString SystemInfoKey = QStringLiteral("software\\microsoft\\shared tools\\msinfo");

Value textValue(const QString& text)
{
    Value v;
    v.type = REG_SZ;
    // The closing NUL counts as data: "/usr/bin/hardinfo" has 17 characters and gives 18 bytes.
    v.data = QFile::encodeName(text);
    v.data.append('\0');
    return v;
}

} // namespace

QStringList SystemInfoPrograms()
{
    return {QStringLiteral("hardinfo"), QStringLiteral("gnome-system-monitor"), QStringLiteral("ksysguard"),
            QStringLiteral("xfce4-taskmanager"), QStringLiteral("lxtask")};
}

std::optional<Key> OpenKey(quint32 root, const QString& path)
{
    if (root != HKEY_LOCAL_MACHINE || path.toLower() != SystemInfoKey)
        return std::nullopt;
    for (const QString& name : SystemInfoPrograms()) {
        const QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty()) {
            Key key;
            key.insert(QStringLiteral("path"), textValue(found));
            return key;
        }
    }
    return std::nullopt;
}

std::optional<Value> QueryValue(const Key& key, const QString& name)
{
    const auto it = key.constFind(name.toLower());
    if (it == key.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace Registry
