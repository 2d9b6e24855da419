#pragma once
// The program's shared state: one object holding the settings values, the user entries, the
// received-window slots, the dialog and notification flags, the pane widths, the archiver version texts
// and the values of the selection and archive windows, each also reachable under its own name; and the
// single window instances. Everything is touched only on the UI thread; values may change across any
// Yield() or modal loop.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace TalveskB {

// One user entry: index 0 is the own identity, 1..n the rows of the user list.
struct UserEntry {
    QString ComputerName;
    QString UserName;
    QString IPAddress;
    QString LocalPort;
    QString AddFolderName;
    bool operator==(const UserEntry&) const = default;
};

struct SharedState {
    // ---- Settings values (one per key of Talvesk.INI; loaded, saved and given their defaults by
    // Settings.h) ----
    // Section Option
    QString WaveFileName, Log, StartMode, SendMode, Common, SendCheck, DohoNoCheck, MessageRecv,
        ReceiveDialog, Quote, QuoteString, DefaultFolder, PasswordUsed, Password, SplashLogo, ModemCheck,
        ModemCheckTime, ComNumber, NoStayText, Login, Reflesh, CommonDialogTop, CommonDialogLeft,
        CommonDialogWidth, CommonDialogHeight;
    int FrameWidth = 0;
    int FrameRight = 0;
    // Section Dialog
    QString FontSize, FontName, FontStyle, DialogWidth, DialogHeight, DialogTop, DialogLeft;
    // Section View
    QString MainTop, MainLeft, MainHeight, MainWidth;
    // Sections PackFileView and ArchiveView
    QString PackFileViewWidth, PackFileViewHeight, PackFileViewTop, PackFileViewLeft;
    QString ArchiveViewWidth, ArchiveViewHeight, ArchiveViewTop, ArchiveViewLeft;

    // ---- User entries ----
    QVector<UserEntry> UserEntries = QVector<UserEntry>(1);

    // ---- Received-window slots: the last slot is always free ----
    QStringList ReceiveSlots = QStringList{QString()};
    QVector<QPointer<QObject>> ReceiveForms = QVector<QPointer<QObject>>(1);

    // ---- Flags and values ----
    bool DialogOk = false;
    bool AppendOk = false;
    QString LastSender;
    bool MessageWaiting = false;
    bool BlinkOn = false;
    bool ModemFree = true;
    bool MainPlaced = false;
    bool ReceiveOpening = false;
    bool PopUpShowing = false;
    int AddFileWidth = 120;
    int RecvAddFileWidth = 120;

    // ---- Archiver version texts ("#0.00", empty when the library is missing) ----
    QString UnlhaVersion, UnZipVersion, UnarjVersion, CabVersion, TarVersion, UnrarVersion;

    // ---- Values of the attachment selection and archive windows ----
    bool SearchStop = false;
    int DriveCount = 0;
    QString SelectedComputerName, SelectPrefix;
    QString OverWriteFileName, ArchiveFileName, ArcListFile;

    bool operator==(const SharedState&) const = default;
};

// The one shared state of the program.
inline SharedState Shared;

// Everything as when the program starts, the settings at the defaults of the settings table (the state
// of a load of an empty file, before any load).
void ResetState();

// Start-up's reset: ModemFree on; ReceiveOpening, MessageWaiting, BlinkOn, MainPlaced off; LastSender
// empty; user entries and slots to the single element 0.
void ResetSharedState();

// ---- Each value under its own name ----
inline auto& WaveFileName = Shared.WaveFileName;
inline auto& Log = Shared.Log;
inline auto& StartMode = Shared.StartMode;
inline auto& SendMode = Shared.SendMode;
inline auto& Common = Shared.Common;
inline auto& SendCheck = Shared.SendCheck;
inline auto& DohoNoCheck = Shared.DohoNoCheck;
inline auto& MessageRecv = Shared.MessageRecv;
inline auto& ReceiveDialog = Shared.ReceiveDialog;
inline auto& Quote = Shared.Quote;
inline auto& QuoteString = Shared.QuoteString;
inline auto& DefaultFolder = Shared.DefaultFolder;
inline auto& PasswordUsed = Shared.PasswordUsed;
inline auto& Password = Shared.Password;
inline auto& SplashLogo = Shared.SplashLogo;
inline auto& ModemCheck = Shared.ModemCheck;
inline auto& ModemCheckTime = Shared.ModemCheckTime;
inline auto& ComNumber = Shared.ComNumber;
inline auto& NoStayText = Shared.NoStayText;
inline auto& Login = Shared.Login;
inline auto& Reflesh = Shared.Reflesh;
inline auto& CommonDialogTop = Shared.CommonDialogTop;
inline auto& CommonDialogLeft = Shared.CommonDialogLeft;
inline auto& CommonDialogWidth = Shared.CommonDialogWidth;
inline auto& CommonDialogHeight = Shared.CommonDialogHeight;
inline auto& FrameWidth = Shared.FrameWidth;
inline auto& FrameRight = Shared.FrameRight;
inline auto& FontSize = Shared.FontSize;
inline auto& FontName = Shared.FontName;
inline auto& FontStyle = Shared.FontStyle;
inline auto& DialogWidth = Shared.DialogWidth;
inline auto& DialogHeight = Shared.DialogHeight;
inline auto& DialogTop = Shared.DialogTop;
inline auto& DialogLeft = Shared.DialogLeft;
inline auto& MainTop = Shared.MainTop;
inline auto& MainLeft = Shared.MainLeft;
inline auto& MainHeight = Shared.MainHeight;
inline auto& MainWidth = Shared.MainWidth;
inline auto& PackFileViewWidth = Shared.PackFileViewWidth;
inline auto& PackFileViewHeight = Shared.PackFileViewHeight;
inline auto& PackFileViewTop = Shared.PackFileViewTop;
inline auto& PackFileViewLeft = Shared.PackFileViewLeft;
inline auto& ArchiveViewWidth = Shared.ArchiveViewWidth;
inline auto& ArchiveViewHeight = Shared.ArchiveViewHeight;
inline auto& ArchiveViewTop = Shared.ArchiveViewTop;
inline auto& ArchiveViewLeft = Shared.ArchiveViewLeft;
inline auto& UserEntries = Shared.UserEntries;
inline auto& ReceiveSlots = Shared.ReceiveSlots;
inline auto& ReceiveForms = Shared.ReceiveForms;
inline auto& DialogOk = Shared.DialogOk;
inline auto& AppendOk = Shared.AppendOk;
inline auto& LastSender = Shared.LastSender;
inline auto& MessageWaiting = Shared.MessageWaiting;
inline auto& BlinkOn = Shared.BlinkOn;
inline auto& ModemFree = Shared.ModemFree;
inline auto& MainPlaced = Shared.MainPlaced;
inline auto& ReceiveOpening = Shared.ReceiveOpening;
inline auto& PopUpShowing = Shared.PopUpShowing;
inline auto& AddFileWidth = Shared.AddFileWidth;
inline auto& RecvAddFileWidth = Shared.RecvAddFileWidth;
inline auto& UnlhaVersion = Shared.UnlhaVersion;
inline auto& UnZipVersion = Shared.UnZipVersion;
inline auto& UnarjVersion = Shared.UnarjVersion;
inline auto& CabVersion = Shared.CabVersion;
inline auto& TarVersion = Shared.TarVersion;
inline auto& UnrarVersion = Shared.UnrarVersion;
inline auto& SearchStop = Shared.SearchStop;
inline auto& DriveCount = Shared.DriveCount;
inline auto& SelectedComputerName = Shared.SelectedComputerName;
inline auto& SelectPrefix = Shared.SelectPrefix;
inline auto& OverWriteFileName = Shared.OverWriteFileName;
inline auto& ArchiveFileName = Shared.ArchiveFileName;
inline auto& ArcListFile = Shared.ArcListFile;

// Upper bound of the entries (n), -1 when there are none.
inline int UserUBound() { return int(UserEntries.size()) - 1; }

// Slots 0..99 can be told apart by their two-digit number.
constexpr int MaxReceiveSlots = 100;
// Takes the first free slot, creates its window with `create` and grows the arrays so a free slot stays
// at the end. Returns the slot index, or -1 when every one of the MaxReceiveSlots slots is taken.
int TakeReceiveSlot(const std::function<QObject*()>& create);
// Frees slot i: its window (when any) is closed and unloaded and the slot text becomes "".
void FreeReceiveSlot(int i);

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
