/*
 * Shows a modal tree from which one computer or folder is picked, leaving the result in
 * SelectedComputerName and DialogOk. The first show queues Form_Activate, which fills the shared
 * FolderGetTree() while events still run. During that build OK and Cancel are disabled, cmdStop
 * raises the shared SearchStop flag, and a close request is only noted in m_cancelAfterBuild and
 * carried out at the end. ShowFolderGet registers the instance, waits in exec() and deletes the
 * window.
 */
#include "attach/frmFolderGet.h"

#include "attach/TreePictures.h"
#include "attach/cDTree.h"
#include "core/ImageList.h"
#include "core/TalveskB.h"
#include "core/WaitCursor.h"
#include "platform/Fonts.h"
#include "platform/Twips.h"
#include "platform/Yield.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>

using namespace TalveskB;

namespace {

// Takes twips and sets pixels: at 96 dpi the tree's 4215 by 3135 become 281 by 209.
void place(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(Twips::toPixels(left, top, width, height));
}

} // namespace

frmFolderGet::frmFolderGet(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmFolderGet"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(Caption);
    setFont(QFont(WindowFontName, 9));
    setFixedSize(Twips::toPixelsX(4470), Twips::toPixelsY(4065));

    imlDriveFolder = new ImageList(QStringLiteral("imlDriveFolder"), this);
    AddTreePictures(imlDriveFolder);

    Label1 = new QLabel(QStringLiteral("ｺﾝﾋﾟｭｰﾀ名"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(Twips::toPixelsX(120), Twips::toPixelsY(120));
    Label1->adjustSize();
    tvwDTree = new QTreeWidget(this);
    tvwDTree->setObjectName(QStringLiteral("tvwDTree"));
    tvwDTree->setHeaderHidden(true);
    place(tvwDTree, 120, 360, 4215, 3135);
    anmWait = new QLabel(this);
    anmWait->setObjectName(QStringLiteral("anmWait"));
    anmWait->setAlignment(Qt::AlignCenter);
    place(anmWait, 1680, 1320, 975, 1095);
    anmWait->hide();
    cmdStop = new QPushButton(QStringLiteral("検索中止(&S)"), this);
    cmdStop->setObjectName(QStringLiteral("cmdStop"));
    place(cmdStop, 120, 3600, 1215, 375);
    cmdStop->setAutoDefault(false);
    cmdStop->hide();
    Command2 = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ(&C)"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setAutoDefault(false);
    place(Command2, 1800, 3600, 1215, 375);
    Command1 = new QPushButton(QStringLiteral("OK(&O)"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    place(Command1, 3120, 3600, 1215, 375);

    connect(Command1, &QPushButton::clicked, this, &frmFolderGet::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmFolderGet::Command2_Click);
    connect(cmdStop, &QPushButton::clicked, this, &frmFolderGet::cmdStop_Click);
    // The lambdas go to the shared tree object, which Form_Activate points at this window's
    // tvwDTree before filling it.
    connect(tvwDTree, &QTreeWidget::itemExpanded, this,
            [](QTreeWidgetItem* node) { FolderGetTree().Expand(node); });
    connect(tvwDTree, &QTreeWidget::itemCollapsed, this,
            [](QTreeWidgetItem* node) { FolderGetTree().Collapse(node); });
    connect(tvwDTree, &QTreeWidget::itemClicked, this,
            [](QTreeWidgetItem* node) { FolderGetTree().NodeClick(node); });
}

// A repeated release does no harm, since unload() acts only while the slot still holds this
// window.
frmFolderGet::~frmFolderGet() { unload(); }

void frmFolderGet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous() && !Activated)
        QMetaObject::invokeMethod(this, &frmFolderGet::Form_Activate, Qt::QueuedConnection);
}

void frmFolderGet::Form_Activate()
{
    if (Activated)
        return;
    Activated = true;
    QPointer<frmFolderGet> self(this);
    {
        const WaitCursor wait;
        // Set before the first Yield(), so that Esc or a close arriving from here on is postponed
        // by reject() instead of ending the dialog in mid-build.
        m_building = true;
        repaint();
        StartSearchAnimation(anmWait);
        Yield();
        if (!self)
            return;
        Command1->setEnabled(false);
        Command2->setEnabled(false);
        cmdStop->show();
        Yield();
        if (!self)
            return;
        // A stop left over from an earlier search must not end this one before it starts.
        SearchStop = false;
        cDTree& tree = FolderGetTree();
        tree.setTreeView(tvwDTree);
        tree.setImageList(imlDriveFolder);
        tree.setImageKeyClosedFolder(QStringLiteral("ClosedFolder"));
        tree.setImageKeyNetWorkComputer(QStringLiteral("NetWorkComputer"));
        tree.setImageKeyNetWork(QStringLiteral("NetWork"));
        tree.setImageKeyNetWorkDomain(QStringLiteral("NetWorkDomain"));
        tree.Initialize();
        // Initialize() may run events, so the window is tested before its members are used again.
        if (!self)
            return;
        SetValue();
        StopSearchAnimation(anmWait);
        cmdStop->hide();
        Command1->setEnabled(true);
        Command2->setEnabled(true);
        // The stop ended this build; later expansions search again.
        SearchStop = false;
        m_building = false;
    }
    // Carries out the postponed cancel once the wait cursor's block has ended and the tree is no
    // longer being filled.
    if (m_cancelAfterBuild)
        Command2_Click();
}

void frmFolderGet::Command1_Click()
{
    const QString p = FolderGetTree().Path();
    // Two leading backslashes are cut off: "\\PC1" gives "PC1" and "\\PC1\share" gives
    // "PC1\share", while "/home/a" stays whole.
    SelectedComputerName = p.startsWith(QStringLiteral("\\\\")) ? p.mid(2) : p;
    DialogOk = true;
    unload();
    accept();
}

void frmFolderGet::Command2_Click()
{
    // Cancel leaves DialogOk and SelectedComputerName untouched. The qualified reject() below
    // avoids coming back here through the override.
    unload();
    QDialog::reject();
}

void frmFolderGet::cmdStop_Click() { SearchStop = true; }

void frmFolderGet::reject()
{
    // Esc and the window manager still get through while the buttons are disabled. Closing now
    // would pull the tree view away from a running build, so the search is told to stop and the
    // cancel waits.
    if (m_building) {
        SearchStop = true;
        m_cancelAfterBuild = true;
        return;
    }
    Command2_Click();
}

void frmFolderGet::unload()
{
    if (Existing<frmFolderGet>() == this)
        Release<frmFolderGet>();
}

namespace TalveskB {

void ShowFolderGet(QWidget* owner)
{
    // A second request while the window is open does nothing; it neither raises the window nor
    // waits for its result.
    if (Existing<frmFolderGet>())
        return;
    QPointer<frmFolderGet> window = new frmFolderGet(owner);
    // The slot must be set before exec(), because unload() compares it with the window to decide
    // whether to release it.
    InstanceSlot<frmFolderGet> = window.data();
    window->setWindowModality(Qt::ApplicationModal);
    window->exec();
    delete window.data();
}

} // namespace TalveskB
