#pragma once
// Host paths as the bytes that the system calls take, and joined the way those calls want them.
#include <QFile>
#include <QString>

#include <string>

namespace PathBytes {

inline std::string bytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

inline std::string joinPath(const std::string& folder, const std::string& name)
{
    return !folder.empty() && folder.back() == '/' ? folder + name : folder + '/' + name;
}

} // namespace PathBytes
