/*
 * Splits a NUL-separated path list and passes it on with fixed flags, returning only the result
 * code.
 */
#include "core/SourceList.h"

#include "platform/FileOperations.h"

#include <QStringList>

namespace TalveskB {

int FileOperation(QWidget* owner, int operation, const QString& sourceList, const QString& destination)
{
    // Skipping empty parts drops the one after the final NUL.
    const QStringList sources = sourceList.split(QChar(0), Qt::SkipEmptyParts);
    return FileOperations::FileOperation(operation, sources, destination,
                                         FileOperations::FOF_NOCONFIRMATION | FileOperations::FOF_ALLOWUNDO)
        .code;
}

} // namespace TalveskB
