#pragma once
// What the main window's pages see of the window that composes them: the four ports of messaging, the
// messenger it shows, its pictures and layout, and the other pages. The pages include this, never the
// window's own header.
#include "messaging/MessengerWindow.h"
#include "platform/WindowPlacement.h"

#include <QString>

class ImageList;
class UdpSocket;

namespace TalveskB {

class AbsenceMode;
class AttachPane;
class LogPage;
class Messenger;
class ReceivedPane;
class SendPage;
class TrayIcon;
class UserPane;
class UserRows;

inline const QString MainWindowCaption = QStringLiteral("たるべすく");

class PageHost : public MessengerWindow {
public:
    // The messenger the window shows: its socket and the rows of its user list.
    virtual Messenger& Messages() = 0;
    virtual UserRows& Users() = 0;
    virtual UdpSocket& Socket() = 0;
    // The window's pictures (ImgList).
    virtual const ImageList* Images() const = 0;
    // The pages.
    virtual SendPage& Send() = 0;
    virtual AttachPane& Attach() = 0;
    virtual ReceivedPane& Received() = 0;
    virtual LogPage& Log() = 0;
    virtual TrayIcon& Tray() = 0;
    virtual AbsenceMode& Absence() = 0;
    // The layout; runs on every size or state change and when the attachment pane's width changed.
    virtual void Form_Resize() = 0;
    // The tab with that number (1 for the first) selected; page 0..2 in front of the others.
    virtual void SelectTab(int tab) = 0;
    virtual void BringFrameToFront(int index) = 0;
    // The toolbar button with that key enabled or not.
    virtual void EnableToolbarButton(const QString& key, bool enabled) = 0;
    // The window's state before it was last minimized.
    virtual WindowPlacement::State PreviousState() const = 0;
    // Minimizes the window: into the tray when there is one.
    virtual void Minimize() = 0;
    // The close button (minimizes) and the exit command (unloads).
    virtual void cmdEnd_Click() = 0;
    virtual void mnuEnd_Click() = 0;
};

// The program's main window, nullptr while there is none.
PageHost* MainPageHost();

} // namespace TalveskB
