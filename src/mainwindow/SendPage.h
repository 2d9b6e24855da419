#pragma once
// The main window's send page: the send and send-clear buttons, the broadcast box `chkDoho` (its change
// ticks or unticks every row of the user list), the attach button, the send text and the attachment
// pane beside it, with the splitter `picLine` between them.
#include <QMetaObject>
#include <QObject>
#include <Qt>

#include <functional>

class QCheckBox;
class QFrame;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QSize;
class QWidget;

namespace TalveskB {

class AttachPane;
class PageHost;

class SendPage : public QObject {
public:
    // Makes the page's controls on its frame; the attachment pane's popup menu goes at the end of menus.
    SendPage(PageHost* host, QFrame* page, QMenuBar* menus, const QSize& iconSize);

    QPushButton* cmdSend;
    QPushButton* cmdSendClear;
    QCheckBox* chkDoho;
    QPushButton* cmdAddFile;
    QWidget* picFrame;
    QWidget* picLine;
    QPlainTextEdit* txtSendData;
    AttachPane* attachments;

    // True while the attach command runs (its dialogs are open).
    bool AddFileBusy = false;

    // The send text as the program keeps it (CR LF line ends); its changes.
    QString Text() const;
    void SetText(const QString& text);
    QMetaObject::Connection WatchText(std::function<void()> changed);
    bool BroadcastTicked() const;
    void SetBroadcastTicked(bool ticked);
    // A click of the send or the send-clear button.
    void ClickSend();
    void ClickSendClear();
    // Splitter drag: the buttons held and the pointer's x in twips from the splitter's left edge.
    void picLine_MouseMove(Qt::MouseButtons buttons, double x);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Empties the send text and the attachment list, unticks the broadcast box and every row, collapses
// the attachment pane.
void cmdSendClear_Click(PageHost* form);
// Adds what is picked to the attachment list, AddFileBusy on meanwhile: with Common "0" a file from the
// open-file dialog, otherwise the files and folders of the own selection window (it sets DialogOk on OK).
void cmdAddFile_Click(PageHost* form);
// The broadcast box changed: every row is ticked or unticked with it.
void chkDoho_Click(PageHost* form);

} // namespace TalveskB
