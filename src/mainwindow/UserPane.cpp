#include "mainwindow/UserPane.h"

#include "core/FormDesign.h"
#include "core/ListView.h"
#include "core/TalveskB.h"
#include "mainwindow/PageControls.h"
#include "mainwindow/PageHost.h"
#include "mainwindow/UserListModel.h"
#include "platform/Fonts.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace TalveskB {

namespace {

// Every row of the user list has its tick and its picture, so changing either leaves the rows' common
// height as it is; the tree view would measure the first row's cells again each time the first row is
// among the changed ones (every tick or untick of the whole list).
class UserListView : public ListView {
public:
    using ListView::ListView;

protected:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles) override
    {
        const auto keepsHeight = [](int role) {
            return role == Qt::CheckStateRole || role == Qt::DecorationRole ||
                   role == UserListModel::IconKeyRole;
        };
        if (uniformRowHeights() && !roles.isEmpty() && std::all_of(roles.begin(), roles.end(), keepsHeight)) {
            QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
            return;
        }
        ListView::dataChanged(topLeft, bottomRight, roles);
    }
};

} // namespace

UserPane::UserPane(PageHost* host, QWidget* client, UserRows* rows, const QSize& iconSize) : QObject(client)
{
    LstView = new UserListView(client);
    LstView->setObjectName(QStringLiteral("LstView"));
    LstView->setRootIsDecorated(false);
    LstView->setUniformRowHeights(true);
    LstView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LstView->setIconSize(iconSize);
    UserListModel::Attach(LstView, rows);
    Label3 = PageLabel(client, "Label3", QStringLiteral("ﾕｰｻﾞ一覧(&U)"), true);
    Label3->setTextFormat(Qt::AutoText);
    Label3->setBuddy(LstView);
    Label3->adjustSize();
    Label2[0] = PageLabel(client, "Label20", QStringLiteral("自ｺﾝﾋﾟｭｰﾀ："), false);
    Label2[1] = PageLabel(client, "Label21", QStringLiteral("自IPｱﾄﾞﾚｽ："), false);
    for (int i = 0; i < 2; ++i) {
        Label2[i]->setProperty("Index", i);
        Label2[i]->setFont(MakeFont(WindowFontName, 9, true));
        Label2[i]->adjustSize();
    }
    Label2[0]->setToolTip(QStringLiteral("ﾕｰｻﾞ一覧より自ｺﾝﾋﾟｭｰﾀ名をﾀﾞﾌﾞﾙｸﾘｯｸして下さい"));
    lblMyComputer = PageLabel(client, "lblMyComputer", QString(), false);
    lblMyIPAddress = PageLabel(client, "lblMyIPAddress", QString(), false);
    for (QLabel* l : {lblMyComputer, lblMyIPAddress})
        l->setFont(MakeFont(WindowFontName, 9, true));
    lblLocalPort = PageLabel(client, "lblLocalPort", QString(), false);
    design(lblMyComputer, 0, 0, 2100, 225);
    design(lblMyIPAddress, 0, 0, 1380, 225);
    design(lblLocalPort, 0, 0, 720, 225);
    cmdEnd = PageButton(client, "cmdEnd", QStringLiteral("閉じる(&E)"), 1215, 375);
    connect(cmdEnd, &QPushButton::clicked, this, [host] { host->cmdEnd_Click(); });
    design(LstView, 5880, 300, 3135, 3600);
}

void UserPane::ShowOwnIdentity()
{
    const UserEntry own = UserEntries.value(0);
    lblMyComputer->setText(own.UserName + u'(' + own.ComputerName + u')');
    lblMyIPAddress->setText(own.IPAddress);
    lblLocalPort->setText(own.LocalPort);
}

} // namespace TalveskB
