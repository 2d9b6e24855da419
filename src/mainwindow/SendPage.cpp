/*
 * Builds the send page and carries out its commands: clearing, attaching a file, ticking users for
 * a broadcast and dragging the bar between the text and the attachment list. The buttons' signals
 * go to free functions that work through the PageHost, while mouse events on picLine reach
 * picLine_MouseMove through the event filter. The drag and the commands share AddFileWidth, the
 * list's width in twips; the commands set it first and then call Form_Resize. Adding a file opens
 * dialogs and yields, during which the window may go, so the host is tested again after each.
 */
#include "mainwindow/SendPage.h"

#include "attach/FileSelect.h"
#include "core/AttachIcons.h"
#include "core/CommonDlg.h"
#include "core/FormDesign.h"
#include "core/ListHelpers.h"
#include "core/PathHelpers.h"
#include "core/TalveskB.h"
#include "core/TextHelpers.h"
#include "mainwindow/AttachPane.h"
#include "mainwindow/MainLayout.h"
#include "mainwindow/PageControls.h"
#include "mainwindow/PageHost.h"
#include "messaging/Messenger.h"
#include "messaging/SendCommand.h"
#include "platform/Fonts.h"
#include "platform/ProgramFolder.h"
#include "platform/Twips.h"
#include "platform/Yield.h"

#include <QCheckBox>
#include <QFrame>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextDocument>
#include <QTreeWidget>

namespace TalveskB {

SendPage::SendPage(PageHost* host, QFrame* page, QMenuBar* menus, const QSize& iconSize) : QObject(page)
{
    cmdSend =
        PageButton(page, "cmdSend", QStringLiteral("送信(&S)"), 1095, 375, QStringLiteral("ﾒｯｾｰｼﾞを送信します"));
    cmdSendClear = PageButton(page, "cmdSendClear", QStringLiteral("送信ｸﾘｱ(&C)"), 1095, 375,
                              QStringLiteral("送信ﾒｯｾｰｼﾞをｸﾘｱします"));
    // The box gets its design size first and is then narrowed to its size hint, keeping the height
    // of the design.
    chkDoho = new QCheckBox(QStringLiteral("同報(&D)"), page);
    chkDoho->setObjectName(QStringLiteral("chkDoho"));
    design(chkDoho, 0, 0, 1095, 375);
    chkDoho->resize(chkDoho->sizeHint().width(), chkDoho->height()); // as wide as its text

    cmdAddFile = PageButton(page, "cmdAddFile", QStringLiteral("添付(&T)"), 1095, 375);
    picFrame = new QWidget(page);
    picFrame->setObjectName(QStringLiteral("picFrame"));
    picLine = new QWidget(picFrame);
    picLine->setObjectName(QStringLiteral("picLine"));
    picLine->setCursor(Qt::SplitHCursor);
    picLine->installEventFilter(this);
    txtSendData = new QPlainTextEdit(picFrame);
    // ApplyFont looks the box up by this name to give it the stored font.
    txtSendData->setObjectName(QStringLiteral("txtSendData"));
    txtSendData->setFont(MakeFont(FixedFontName, 9));
    txtSendData->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtSendData->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtSendData->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    attachments = new AttachPane(host, picFrame, menus, iconSize);
    // picLine is as tall as its neighbours and wider than both, so it has to lie behind them. By
    // the design places below, the text ends at 4770 and the list starts at 4830, which leaves a
    // 60-twip strip between them to grab.
    picLine->lower();

    // Design places; the layout moves everything once the window is placed.
    design(cmdSend, 120, 240, 1095, 375);
    design(picFrame, 120, 540, 5160, 3660);
    design(txtSendData, 0, 0, 4770, 3660);
    design(attachments->lvwAddFile, 4830, 0, 120, 3660);
    design(picLine, 0, 0, 5100, 3660);

    // The lambdas hold host as a plain pointer, so it must stay valid as long as the page can emit
    // signals; the connections end with this object.
    connect(cmdSend, &QPushButton::clicked, this, [host] { cmdSend_Click(host); });
    connect(cmdSendClear, &QPushButton::clicked, this, [host] { cmdSendClear_Click(host); });
    connect(cmdAddFile, &QPushButton::clicked, this, [host] { cmdAddFile_Click(host); });
    connect(chkDoho, &QCheckBox::toggled, this, [host] { chkDoho_Click(host); });
}

QString SendPage::Text() const { return FromWidgetText(txtSendData->toPlainText()); }

void SendPage::SetText(const QString& text) { txtSendData->setPlainText(ToWidgetText(text)); }

QMetaObject::Connection SendPage::WatchText(std::function<void()> changed)
{
    // No receiver is given, so the connection lasts until the document is deleted or the caller
    // disconnects the returned handle; whatever the callback captures must live that long. SetText
    // triggers it as well as typing.
    return connect(txtSendData->document(), &QTextDocument::contentsChanged, std::move(changed));
}

bool SendPage::BroadcastTicked() const { return chkDoho->isChecked(); }

void SendPage::SetBroadcastTicked(bool ticked) { chkDoho->setChecked(ticked); }

// click() acts like the user's own click and does nothing while the button is disabled.
void SendPage::ClickSend() { cmdSend->click(); }

void SendPage::ClickSendClear() { cmdSendClear->click(); }

void SendPage::picLine_MouseMove(Qt::MouseButtons buttons, double x)
{
    // The left button must be the only one down; left and right together do not move the bar.
    if (buttons != Qt::LeftButton)
        return;
    // The drag is worked out in twips and the widgets are placed in pixels, hence the conversions
    // both ways. An empty result leaves the widths as they are.
    const auto r = MainLayout::DragSplitter(x, Twips::fromPixelsX(picLine->width()));
    if (!r)
        return;
    QRect text = txtSendData->geometry();
    text.setWidth(Twips::toPixelsX(r->sendTextWidth));
    txtSendData->setGeometry(text);
    QWidget* list = attachments->lvwAddFile;
    QRect g = list->geometry();
    g.moveLeft(Twips::toPixelsX(r->listLeft));
    g.setWidth(Twips::toPixelsX(r->listWidth));
    list->setGeometry(g);
    // Kept in twips, not read back from the rounded pixels.
    AddFileWidth = r->listWidth;
}

bool SendPage::eventFilter(QObject* watched, QEvent* event)
{
    // A press counts as well as a move, so a click on the bar already places it. The filter
    // returns false, so picLine still gets its events.
    if (watched == picLine &&
        (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress)) {
        const auto* me = static_cast<QMouseEvent*>(event);
        picLine_MouseMove(me->buttons(), Twips::fromPixelsX(int(me->position().x())));
    }
    return false;
}

void cmdSendClear_Click(PageHost* form)
{
    if (!form)
        return;
    form->SetSendText(QString());
    form->Messages().Attachments().Clear();
    // Unticking the box emits toggled, and chkDoho_Click then clears the users' ticks. A box that
    // is already off emits nothing, so the ticks are cleared directly.
    if (form->BroadcastTicked())
        form->SetBroadcastTicked(false);
    else
        SetAllUserChecks(&form->Users(), UserCheckOff);
    AddFileWidth = MainLayout::CollapsedPaneWidth;
    form->Form_Resize();
}

void cmdAddFile_Click(PageHost* form)
{
    if (!form)
        return;
    // Becomes null when the window goes, which the dialogs and yields below make possible.
    WindowPortPtr<PageHost> self(form, form->WindowObject());
    form->Send().AddFileBusy = true;
    // Turns the busy flag off on every way out, the early returns included. It refers to self and
    // is declared after it, so it is destroyed first and can still test it.
    struct ClearBusy {
        WindowPortPtr<PageHost>& self;
        ~ClearBusy()
        {
            if (self)
                self->Send().AddFileBusy = false;
        }
    } clearBusy{self};

    if (Common != QLatin1String("0")) {
        // Cleared first so that a value left by an earlier dialog is not taken for an OK from this
        // one.
        DialogOk = false;
        ShowFileSelect(form->Window());
        if (!self)
            return;
        // The pane is only ever widened here: one the user has dragged wider than
        // AttachedPaneWidth keeps its width.
        if (DialogOk && AddFileWidth <= MainLayout::AttachedPaneWidth) {
            AddFileWidth = MainLayout::AttachedPaneWidth;
            self->Form_Resize();
            Yield();
            if (!self)
                return;
        }
    } else {
        const QString initialFolder = DefaultFolder.isEmpty() ? ProgramFolder::path() : DefaultFolder;
        const QString path =
            FileOpenDialog(form->Window(), QStringLiteral("添付ﾌｧｲﾙを開く"), QStringLiteral("添付ﾌｧｲﾙ (*.*)|*.*"),
                           QStringLiteral("*.*"), 1, initialFolder);
        if (!self)
            return;
        // An empty path or one starting with "*" counts as no choice.
        if (!path.isEmpty() && !path.startsWith(u'*')) {
            // The folder is remembered before the file is added, so the next dialog opens there
            // even if AddAttachment returns false.
            DefaultFolder = AddBackslash(GetFolderName(path));
            if (AddAttachment(self, path, false)) {
                Yield();
                if (!self)
                    return;
                if (AddFileWidth <= MainLayout::AttachedPaneWidth) {
                    AddFileWidth = MainLayout::AttachedPaneWidth;
                    self->Form_Resize();
                    Yield();
                }
            }
            if (!self)
                return;
        }
    }
    // Also reached after a cancelled dialog, so attachments from before still get item 1 selected.
    if (!self->Messages().Attachments().IsEmpty())
        SelectAddFileItem(self->Window(), 1);
}

void chkDoho_Click(PageHost* form)
{
    // The state is read through the host rather than taken from the signal, so the function can
    // also be called without one.
    if (form)
        SetAllUserChecks(&form->Users(), form->BroadcastTicked() ? UserCheckOn : UserCheckOff);
}
} // namespace TalveskB
