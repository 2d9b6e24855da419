#include "core/HelpWindow.h"

#include "core/PathHelpers.h"
#include "core/TalveskB.h"
#include "platform/WindowPlacement.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

// The help document lives in a resource of the static library, which must be registered by name.
static void initHelpResource() { Q_INIT_RESOURCE(help); }

namespace {

// Item data role holding the number of the heading's text block.
constexpr int BlockRole = Qt::UserRole;

} // namespace

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    initHelpResource();
    setObjectName(QStringLiteral("HelpWindow"));
    // Closing destroys the window, so m_placed starts again at false in the next one.
    setAttribute(Qt::WA_DeleteOnClose);

    lstContents = new QTreeWidget;
    lstContents->setObjectName(QStringLiteral("lstContents"));
    lstContents->setColumnCount(1);
    lstContents->setHeaderHidden(true);
    lstContents->setRootIsDecorated(false);

    txtHelp = new QTextBrowser;
    txtHelp->setObjectName(QStringLiteral("txtHelp"));

    txtSearch = new QLineEdit;
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    auto* lblSearch = new QLabel(QStringLiteral("検索(&S):"));
    lblSearch->setBuddy(txtSearch);

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(lblSearch);
    searchRow->addWidget(txtSearch, 1);

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(lstContents);
    splitter->addWidget(txtHelp);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 520});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(splitter, 1);

    connect(lstContents, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { GoToItem(item); });
    // Activation covers the keyboard, which sends no click.
    connect(lstContents, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { GoToItem(item); });
    connect(txtSearch, &QLineEdit::returnPressed, this, [this] { FindNext(); });

    resize(720, 520);
    LoadDocument();
}

QUrl HelpWindow::DocumentUrl() { return QUrl(QStringLiteral("qrc:/help/index.html")); }

HelpWindow::Command HelpWindow::CommandFor(quint32 helpCommand)
{
    switch (helpCommand) {
    case HELP_CONTEXT:
    case HELP_CONTENTS:
    case HELP_HELPONHELP:
    case HELP_CONTEXTPOPUP:
    case HELP_FORCEFILE:
    case HELP_FINDER:
        return Command::Contents;
    case HELP_KEY:
    case HELP_PARTIALKEY:
    case HELP_MULTIKEY:
        return Command::Search;
    case HELP_QUIT:
        return Command::Quit;
    default:
        return Command::None;
    }
}

void HelpWindow::Run(QWidget* owner, const QString& helpFile, quint32 helpCommand)
{
    const Command command = CommandFor(helpCommand);
    if (command == Command::Quit) {
        if (HelpWindow* window = TalveskB::Existing<HelpWindow>())
            window->close();
        return;
    }
    if (command == Command::None)
        return;
    if (TalveskB::GetFileName(helpFile).compare(ProgramHelpFileName(), Qt::CaseInsensitive) != 0)
        return;
    HelpWindow* window = TalveskB::Instance<HelpWindow>();
    if (!window->m_placed && owner && owner->isVisible())
        WindowPlacement::CentreOn(window, owner);
    window->m_placed = true;
    if (command == Command::Contents)
        window->ShowContents();
    else
        window->SearchKey(QString());
}

void HelpWindow::LoadDocument()
{
    // The source must be set first: the title and the headings are read from the loaded document.
    txtHelp->setSource(DocumentUrl());
    const QString title = txtHelp->documentTitle();
    setWindowTitle(title.isEmpty() ? QStringLiteral("たるべすく ヘルプ") : title);
    FillContents();
}

void HelpWindow::FillContents()
{
    lstContents->clear();
    QTreeWidgetItem* section = nullptr;
    for (QTextBlock block = txtHelp->document()->begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level != 2 && level != 3)
            continue;
        QTreeWidgetItem* item = nullptr;
        // A level 3 heading goes under the latest section. With none yet, it becomes a section
        // itself: levels 3, 3, 2 give a top item, its child and a second top item.
        if (level == 3 && section)
            item = new QTreeWidgetItem(section);
        else
            item = section = new QTreeWidgetItem(lstContents);
        item->setText(0, block.text());
        item->setData(0, BlockRole, block.blockNumber());
    }
    lstContents->expandAll();
}

void HelpWindow::GoToItem(QTreeWidgetItem* item)
{
    if (!item)
        return;
    // Loading the document again rebuilds the contents list, item included.
    const int blockNumber = item->data(0, BlockRole).toInt();
    // A link inside the document leaves its place in the source; that is still the document.
    if (txtHelp->source().adjusted(QUrl::RemoveFragment) != DocumentUrl())
        LoadDocument();
    // The number still fits after a reload, since the same document is divided into the same
    // blocks.
    const QTextBlock block = txtHelp->document()->findBlockByNumber(blockNumber);
    if (!block.isValid())
        return;
    txtHelp->setTextCursor(QTextCursor(block));
    // Setting the cursor scrolls only far enough to make it visible; the scroll bar then brings
    // the heading to the top.
    const QRectF rect = txtHelp->document()->documentLayout()->blockBoundingRect(block);
    txtHelp->verticalScrollBar()->setValue(int(rect.top()));
}

void HelpWindow::FindNext()
{
    const QString text = txtSearch->text();
    if (text.isEmpty())
        return;
    // The search runs on from the cursor, so repeated Enter steps through the matches. After the
    // last one it wraps to the start and tries once more.
    if (!txtHelp->find(text)) {
        txtHelp->moveCursor(QTextCursor::Start);
        txtHelp->find(text);
    }
}

void HelpWindow::ShowContents()
{
    // A followed link may have left another page in the browser.
    if (txtHelp->source().adjusted(QUrl::RemoveFragment) != DocumentUrl())
        LoadDocument();
    txtHelp->moveCursor(QTextCursor::Start);
    txtHelp->verticalScrollBar()->setValue(0);
    if (lstContents->topLevelItemCount() > 0)
        lstContents->setCurrentItem(lstContents->topLevelItem(0));
    txtHelp->setFocus();
    ShowWindow();
}

void HelpWindow::SearchKey(const QString& key)
{
    // This comes first because it puts the cursor at the start, which makes FindNext find the
    // first match, and because it gives the focus to the text, which is then taken back for the
    // search box.
    ShowContents();
    txtSearch->setText(key);
    FindNext();
    txtSearch->setFocus();
    txtSearch->selectAll();
}

void HelpWindow::ShowWindow()
{
    // show() alone would leave a minimized window minimized, while showNormal() would undo a
    // maximized one.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}
