#pragma once
// The main window's right-hand column: the user list `LstView` over the messenger's rows, its label, the
// own computer and address with their labels, the local port and the close button.
#include <QObject>

#include <array>

class QLabel;
class QPushButton;
class QSize;
class QTreeView;
class QWidget;

namespace TalveskB {

class PageHost;
class UserRows;

class UserPane : public QObject {
public:
    UserPane(PageHost* host, QWidget* client, UserRows* rows, const QSize& iconSize);

    QTreeView* LstView;
    QLabel* Label3;
    std::array<QLabel*, 2> Label2;
    QLabel *lblMyComputer, *lblMyIPAddress, *lblLocalPort;
    QPushButton* cmdEnd;

    // Entry 0 as "user(computer)", its address and its port.
    void ShowOwnIdentity();
};

} // namespace TalveskB
