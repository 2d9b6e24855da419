/*
 * Opens the archive window for the selected rows of another window's list, one modal window at a
 * time, and closes it at shut-down. The path travels through the shared ArchiveFileName, which is
 * set before the window is obtained and loaded.
 */
#include "archive/ShowArchiveViews.h"

#include "archive/OrleLhaB.h"
#include "archive/frmArchiveView.h"
#include "core/ShellFileOps.h"
#include "core/TalveskB.h"
#include "core/TextHelpers.h"
#include "platform/AnsiCodec.h"

#include <QFileInfo>
#include <QPointer>
#include <QTreeWidget>

namespace TalveskB {

bool ShowArchiveViews(QWidget* window)
{
    bool shown = false;
    QTreeWidget* list = window ? window->findChild<QTreeWidget*>(QStringLiteral("LstView")) : nullptr;
    if (!list)
        return false;
    // Only a property that was never set falls back to the own drop folder; one set to blank text
    // ends the call below.
    const QVariant listed = window->property(ListedFolderProperty);
    const QString folder = listed.isValid() ? listed.toString() : OwnDropFolder();
    const QList<QTreeWidgetItem*> rows = SelectedRows(list);
    if (rows.isEmpty() || IsBlank(folder))
        return false;
    // The rows are looked at once, before the first window; each window then waits for the user.
    const QVector<FolderProbe::KeptEntry> entries = RowEntries(rows, true, folder);
    // The modal windows let events run, so the calling window can be destroyed between two rows.
    const QPointer<QWidget> owner(window);
    for (const FolderProbe::KeptEntry& entry : entries) {
        if (!owner) // closed while an archive window was open
            break;
        bool utf8 = false;
        const QString path = AnsiCodec::decodeFileName(entry.path, &utf8);
        if (!entry.inside || !entry.targetInside || !utf8)
            break;
        // With a.lzh, b.txt and c.zip selected, b.txt has no type and ends the walk: c.zip is not
        // reached, yet the result is true if a.lzh was shown.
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
