#include "attach/FileList.h"

#include "attach/FolderContents.h"
#include "attach/cDTree.h"
#include "attach/frmFileSelect.h"
#include "core/AttachIcons.h"
#include "core/ImageList.h"
#include "core/ListHelpers.h"
#include "core/PathHelpers.h"
#include "core/TalveskB.h"
#include "core/WaitCursor.h"
#include "platform/FolderProbe.h"

#include <QPointer>
#include <QTreeWidget>

namespace TalveskB {

void ShowFileList(const QString& folder)
{
    QPointer<frmFileSelect> form = Existing<frmFileSelect>();
    if (!form)
        return;
    const WaitCursor wait;
    QTreeWidget* list = form->LstView;
    form->picCover->setGeometry(list->geometry());
    form->picCover->show();
    list->hide();
    InitAttachList(form);
    list->clear();

    const QString listed = AddBackslash(folder);
    std::optional<QVector<FolderProbe::FolderEntry>> entries = FileSelectTree().TakeListing(listed);
    if (!entries)
        entries = FileSelectTree().ReadFolder(listed);
    QList<QTreeWidgetItem*> items;
    if (entries) {
        const QVector<ContentRow> rows = FolderContentRows(listed, *entries, FileSelectTree().IsAddressable(listed));
        items.reserve(rows.size());
        for (const ContentRow& row : rows) {
            auto* item = new QTreeWidgetItem(
                QStringList{row.name, row.size, row.type, row.date, row.attributes, row.dosName, row.marker});
            const QString key =
                row.folder ? QStringLiteral("Closed") : GetIconKey(form, 7, row.path, GetExtension(row.name));
            item->setIcon(0, form->ImgListDummy->icon(key));
            item->setData(0, RowIconKeyRole, key);
            item->setData(0, RowPathRole, row.path);
            items.append(item);
        }
    }
    list->addTopLevelItems(items);
    form->picCover->hide();
    list->show();
    AutoSizeColumns(list, 5);
}

bool IsInSelectList(const QString& candidate)
{
    const frmFileSelect* form = Existing<frmFileSelect>();
    if (!form)
        return false;
    // No separator is added: with DefaultFolder "/home/a/", the candidate "b.txt" matches only the
    // row "/home/a/b.txt".
    const QString entry = DefaultFolder + candidate;
    for (int i = 0; i < form->lstSelect->topLevelItemCount(); ++i)
        if (form->lstSelect->topLevelItem(i)->text(0) == entry)
            return true;
    return false;
}

} // namespace TalveskB
