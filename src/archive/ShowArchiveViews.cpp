#include "archive/ShowArchiveViews.h"

#include "archive/OrleLhaB.h"
#include "archive/frmArchiveView.h"
#include "core/PathHelpers.h"
#include "core/TalveskB.h"
#include "core/TextHelpers.h"
#include "platform/NetworkPath.h"
#include "receive/ReceivedMessage.h"

#include <QFileInfo>
#include <QPointer>
#include <QTreeWidget>

namespace TalveskB {

bool ShowArchiveViews(QWidget* window)
{
    bool shown = false;
    QPointer<QWidget> owner(window);
    QTreeWidget* list = window ? window->findChild<QTreeWidget*>(QStringLiteral("LstView")) : nullptr;
    if (!list)
        return false;
    const QVariant listed = window->property(ListedFolderProperty);
    const QString folder = listed.isValid()        ? listed.toString()
                           : UserEntries.isEmpty() ? QString()
                                                   : UserEntries[0].AddFolderName;
    if (IsBlank(folder))
        return false;
    QPointer<QTreeWidget> rows(list);
    for (int i = 0; rows && i < rows->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = rows->topLevelItem(i);
        if (!row->isSelected())
            continue;
        const QString name = row->text(0);
        if (!IsPlainFileName(name))
            break;
        const QString path = NetworkPath::ToHostPath(AddBackslash(folder) + name);
        const QString type = OrleLhaB::ArchiveType(path);
        if (type.isEmpty() || OrleLhaB::VersionTextOf(type).isEmpty() || !QFileInfo(path).isFile())
            break;
        ArchiveFileName = path;
        if (frmArchiveView* old = Existing<frmArchiveView>())
            old->close();
        frmArchiveView* view = Instance<frmArchiveView>();
        view->Form_Load();
        view->ShowModal();
        shown = true;
    }
    return shown;
}

void UnloadArchiveView()
{
    if (frmArchiveView* view = Existing<frmArchiveView>())
        view->close();
}

} // namespace TalveskB
