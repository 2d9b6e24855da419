#pragma once
// The received-message window: one instance per shown message, held in its slot of ReceiveForms. It shows
// the message's display text and its attachments as they lie in the own drop folder, hides the text
// behind the password while PasswordUsed was on at arrival, and is closed or answered from its buttons,
// menus and toolbar. Its placement is DialogLeft/Top/Width/Height (twips); only slot 0 stores it back.
#include <QMainWindow>
#include <QPlainTextEdit>

#include <functional>
#include <optional>

class ImageList;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;
class QToolBar;
class QTreeWidget;

// The message text box: white, black text. Its palette is one palette registered for the class, so all
// windows and their scroll bars share it (and the style's cached pictures keyed by it).
class ReceiveTextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ReceiveTextBox(QWidget* parent = nullptr);
};

class frmReceive : public QMainWindow {
    Q_OBJECT
public:
    // The caption the window carries until it is filled.
    static inline const QString DesignCaption = QStringLiteral("ﾒｯｾｰｼﾞを受信しています");
    // Attachment pane widths in twips: collapsed, and the least width with attachments.
    static constexpr int CollapsedPaneWidth = 120;
    static constexpr int AttachedPaneWidth = 1215;

    frmReceive();
    ~frmReceive() override;

    // ---- Menus (mnuPopUpMenu is hidden in the menu bar) ----
    QMenu* mnuFileMenu;
    QAction *mnuFileOpen, *mnuFileMove, *mnuFileDelete, *mnuFileSep1, *mnuFileSend, *mnuFileClear,
        *mnuFileAllRecv, *mnuFileCopy, *mnuFileSep2, *mnuFilePrint, *mnuFileSep3, *mnuFileEnd;
    QMenu* mnuOptionMenu;
    QAction* mnuOptionFont;
    QMenu* mnuToolMenu;
    QAction* mnuToolBack;
    QMenu* mnuToolConvert;
    QAction *mnuToolJisToSJis, *mnuToolJisToEuc, *mnuToolSJisToJis, *mnuToolSJisToEuc, *mnuToolEucToJis,
        *mnuToolEucToSJis, *mnuToolBase64ToSJis;
    QMenu* mnuPopUpMenu;
    QAction *mnuPopUpOpen, *mnuPopUpMove, *mnuPopUpDelete;

    // ---- Controls ----
    QToolBar* tolBar;
    QStatusBar* StatusBar1;
    QWidget* picFrame;
    QPlainTextEdit* txtReceive;
    QTreeWidget* lvwAddFile;
    QWidget* PicLine;
    QPushButton *cmdSend, *cmdEnd;
    QObject* CommonDialog1;
    ImageList *ImgList, *imgToolBar, *ImgListDummy, *ImgListLargeDummy;
    QLabel *PicDummy, *picLargeDummy;

    // ---- Members ----
    // The slot number, set when the window is filled.
    int SlotIndex = -1;
    // True once the first activation has run.
    bool Activated = false;
    // The text at the first activation.
    QString RestoreText;
    // Whether the last mouse press on the attachment list was one of the right button.
    bool RightButtonDown = false;

    // The text as the program keeps it (CR LF line ends); the text box only shows it.
    QString Text() const { return m_text; }
    void SetText(const QString& text);
    // The computer name of the message's sender; the reply ticks its rows (LastSender while it is empty).
    QString Sender() const { return m_sender; }
    void SetSender(const QString& sender) { m_sender = sender; }
    // The text is hidden by the password.
    bool Locked() const;

    // For a window that waits unseen for its message: does now what its load and fill would do with the
    // settings of now and no attachments, and what its show would do first (the style's polish, the native
    // window, the layout, the pending resize and move events of every control), so that the fill and the
    // show find nothing left to change unless a setting changed meanwhile. A window that was loaded or
    // shown is left alone.
    void PrepareAhead();

    // ---- Events and commands ----
    // The load: placement, font and lock state, only while ReceiveOpening is set; runs once.
    void Form_Load();
    // The first activation: the offset of slots above 0 and RestoreText.
    void Form_Activate();
    // The layout, on every size change and at the first show.
    void Form_Resize();
    // Close command (cmdEnd, "閉じる(&E)", toolbar "Exit").
    void cmdEnd_Click();
    // Reply command (cmdSend, "返信(&S)...", toolbar "Reverce" after its folder test).
    void cmdSend_Click();
    // Toolbar buttons by their key text; unknown keys do nothing.
    void tolBar_ButtonClick(const QString& key);
    // Unlock through the password prompt (toolbar "Password").
    void Unlock();
    // Clear command ("受信ﾒｯｾｰｼﾞｸﾘｱ(&L)", toolbar "Clear"): this window's text and attachment list and
    // the main window's received pane emptied, the arrival notice ended; the window stays open.
    void mnuFileClear_Click();
    // Copy command (toolbar "Copy"): the text on the clipboard.
    void mnuFileCopy_Click();
    // Print command ("印刷(&P)", toolbar "Print"): the text on the default printer after a question.
    void mnuFilePrint_Click();
    // Font command ("ﾌｫﾝﾄ(&F)...", toolbar "Font").
    void mnuOptionFont_Click();
    // Restore command ("元に戻す(&M)"): RestoreText back, unless it is blank.
    void mnuToolBack_Click();
    // The conversion commands of "解読(&K)...": the whole text through clsConvert in a mode of its own.
    void mnuToolConvert_Click(int intConversionMode);
    // Splitter drag: the buttons held and the pointer's x in twips from PicLine's left edge.
    void PicLine_MouseMove(Qt::MouseButtons buttons, double x);

    // ---- The attachments ----
    // The folder the attachment rows were made from (the own drop folder when the message arrived).
    QString AttachFolder() const;
    // Open ("開く(&O)", popup, double click): the first selected attachment with its program (a folder in
    // the file manager).
    void mnuFileOpen_Click();
    // Move ("移動(&M)", popup): the rows of what was moved go; an emptied pane collapses.
    void mnuFileMove_Click();
    // Delete ("削除(&D)", popup): into the trash; an emptied pane collapses.
    void mnuFileDelete_Click();
    // The Delete key on the list: into the trash, or for good with forGood (Shift); the pane keeps its width.
    void DeleteKey(bool forGood);
    // Received files ("受信ﾌｧｲﾙ一覧(&I)...", toolbar "File"): the received-files window.
    void mnuFileAllRecv_Click();

    // Points where the window reaches other modules; tests replace them.
    struct Hooks {
        std::function<bool(QWidget*)> askPassword; // default: TalveskB::AskPassword
    };
    static Hooks& hooks();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildControls();
    void layoutOnce();
    void setLockControls(bool locked);
    // What the load does: the flat toolbar, the stored placement and font, the lock state.
    void applyLoad();
    void placeFromSettings();
    void storePlacement();
    // Frees the slot and unloads the window (the before-unload step runs in closeEvent).
    void unload();
    void beforeUnload();
    int clientOffsetY() const;
    // After a move or delete: row 1 selected, or the emptied pane collapsed.
    void afterAttachmentsChanged();

    // The stored placement that PrepareAhead applied and the geometry the window had once laid out at it.
    struct PlacedAhead {
        QString left, top, width, height;
        QRect geometry;
        bool operator==(const PlacedAhead&) const = default;
    };

    QString m_text;
    QString m_sender;
    std::optional<PlacedAhead> m_placedAhead;
    // The last size that the layout found too small (outer, pixels) and the size it gave the window instead.
    struct Grown {
        QSize from, to;
    };
    std::optional<Grown> m_grown;
    bool m_flat = false; // the toolbar was made flat
    bool m_loaded = false;
    bool m_shown = false;
    bool m_unloading = false;
    bool m_commandRunning = false;
    bool m_inResize = false;
    bool m_resizeAgain = false;
};
