#include "core/SourceList.h"

#include "platform/FileOperations.h"
#include "platform/MsgBox.h"

#include <QStringList>

namespace TalveskB {

// The owner is a window, which this layer does not see: the progress window goes over the active one.
int FileOperation(QWidget* /*owner*/, int operation, const QStringList& paths, const QString& destination)
{
    QStringList sources = paths;
    sources.removeAll(QString());
    const FileOperations::Result result = FileOperations::FileOperation(
        operation, sources, destination, FileOperations::FOF_NOCONFIRMATION | FileOperations::FOF_ALLOWUNDO);
    // Stopped from the progress window: the user learns what was done.
    if (result.stopped)
        MsgBox::show(FileOperations::StoppedText(operation, sources, result),
                     MsgBox::vbOKOnly + MsgBox::vbInformation);
    return result.code;
}

} // namespace TalveskB
