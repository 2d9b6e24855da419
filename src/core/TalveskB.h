#pragma once
// The program's shared state: settings values, user entries, received-window slots, dialog and
// notification flags, pane widths, archiver version texts and the single window instances.
// Everything is touched only on the UI thread; values may change across any Yield() or modal loop.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <functional>

namespace TalveskB {

// ---- Settings values (one per key of Talvesk.INI; loaded and saved by Settings.h) ----
// Section Option
inline QString WaveFileName, Log, StartMode, SendMode, Common, SendCheck, DohoNoCheck, MessageRecv,
    ReceiveDialog, Quote, QuoteString, DefaultFolder, PasswordUsed, Password, SplashLogo, ModemCheck,
    ModemCheckTime, ComNumber, NoStayText, Login, Reflesh, CommonDialogTop, CommonDialogLeft,
    CommonDialogWidth, CommonDialogHeight;
inline int FrameWidth = 0;
inline int FrameRight = 0;
// Section Dialog
inline QString FontSize, FontName, FontStyle, DialogWidth, DialogHeight, DialogTop, DialogLeft;
// Section View
inline QString MainTop, MainLeft, MainHeight, MainWidth;
// Sections PackFileView and ArchiveView
inline QString PackFileViewWidth, PackFileViewHeight, PackFileViewTop, PackFileViewLeft;
inline QString ArchiveViewWidth, ArchiveViewHeight, ArchiveViewTop, ArchiveViewLeft;

// ---- User entries: index 0 is the own identity, 1..n the rows of the user list ----
struct UserEntry {
    QString ComputerName;
    QString UserName;
    QString IPAddress;
    QString LocalPort;
    QString AddFolderName;
    bool operator==(const UserEntry&) const = default;
};
inline QVector<UserEntry> UserEntries;
// Upper bound of the entries (n), -1 when there are none.
inline int UserUBound() { return int(UserEntries.size()) - 1; }

// ---- Received-window slots: the last slot is always free ----
inline QStringList ReceiveSlots;
inline QVector<QPointer<QWidget>> ReceiveForms;
// Slots 0..99 can be told apart by their two-digit number.
constexpr int MaxReceiveSlots = 100;
// Takes the first free slot, creates its window with `create` and grows the arrays so a free slot stays
// at the end. Returns the slot index, or -1 when every one of the MaxReceiveSlots slots is taken.
int TakeReceiveSlot(const std::function<QWidget*()>& create);
// Frees slot i: its window (when any) is unloaded and the slot text becomes "".
void FreeReceiveSlot(int i);

// ---- Flags and values ----
inline bool DialogOk = false;
inline bool AppendOk = false;
inline QString LastSender;
inline bool MessageWaiting = false;
inline bool BlinkOn = false;
inline bool ModemFree = true;
inline bool MainPlaced = false;
inline bool ReceiveOpening = false;
inline bool PopUpShowing = false;
inline int AddFileWidth = 120;
inline int RecvAddFileWidth = 120;

// ---- Archiver version texts ("#0.00", empty when the library is missing) ----
inline QString UnlhaVersion, UnZipVersion, UnarjVersion, CabVersion, TarVersion, UnrarVersion;

// ---- Values of the attachment selection and archive windows ----
inline bool SearchStop = false;
inline int DriveCount = 0;
inline QString SelectedComputerName, SelectPrefix;
inline QString OverWriteFileName, ArchiveFileName, ArcListFile;

// Start-up's reset: ModemFree on; ReceiveOpening, MessageWaiting, BlinkOn, MainPlaced off; LastSender
// empty; user entries and slots to the single element 0.
void ResetSharedState();

// ---- Single window instances ----
// Instance<W>() creates the window on first use; Existing<W>() never creates (nullptr when not loaded),
// so shut-down code can unload only what is there. Release<W>() forgets the instance without deleting it.
template <class W>
inline QPointer<W> InstanceSlot;

template <class W>
W* Instance()
{
    if (!InstanceSlot<W>)
        InstanceSlot<W> = new W();
    return InstanceSlot<W>.data();
}

template <class W>
W* Existing()
{
    return InstanceSlot<W>.data();
}

template <class W>
void Release()
{
    InstanceSlot<W>.clear();
}

} // namespace TalveskB
