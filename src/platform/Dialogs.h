#pragma once
// File-open and save, folder, font, print and colour pickers over Qt's own (non-native) dialogs, so they
// look and behave the same on every desktop. Each picker takes a request and gives an answer: accepted,
// cancelled by the user (errorCode 0), failed with one of the common-dialog error codes, or not shown at
// all. Dialogs::current() is the set the program uses; tests install a fake.
#include <QAbstractPrintDialog>
#include <QColor>
#include <QFileDialog>
#include <QFont>
#include <QFontDialog>
#include <QString>
#include <QStringList>

class QWidget;

class Dialogs {
public:
    // Common-dialog error codes a picker can report.
    enum ErrorCode : quint32 {
        NoError = 0, // with accepted false: the user cancelled
        NoDefaultPrinter = 0x1008,
        NoFonts = 0x2001,
        BufferTooSmall = 0x3003,
    };

    struct Answer {
        bool accepted = false;
        quint32 errorCode = NoError;
        // True when no dialog could be brought up at all; nothing was asked.
        bool notShown = false;
    };

    struct FileRequest {
        QWidget* owner = nullptr;
        bool save = false;
        QString title;
        QStringList nameFilters; // Qt name filters: "Text (*.txt)"
        int filterIndex = 0;     // position in nameFilters of the one shown first
        QString initialFolder;
        QString fileName; // proposed name
        QString defaultSuffix;
        QFileDialog::FileMode fileMode = QFileDialog::ExistingFile;
        QFileDialog::Options options;
        bool showHidden = false;
        quint32 flags = 0; // the caller's flag bits as given
    };
    struct FileAnswer : Answer {
        QStringList files; // absolute host paths
    };

    struct FolderRequest {
        QWidget* owner = nullptr;
        QString title;
        QString initialFolder;
    };
    struct FolderAnswer : Answer {
        QString folder;
    };

    // Font dialog flag: the screen's fonts.
    static constexpr quint32 ScreenFonts = 1;

    struct FontRequest {
        QWidget* owner = nullptr;
        QFont font; // shown first
        QFontDialog::FontDialogOptions options;
        quint32 flags = 0;
        int minSize = 0;
        int maxSize = 0;
    };
    struct FontAnswer : Answer {
        QFont font;
    };

    struct PrintRequest {
        QWidget* owner = nullptr;
        QAbstractPrintDialog::PrintDialogOptions options;
        QAbstractPrintDialog::PrintRange printRange = QAbstractPrintDialog::AllPages;
        bool collate = false;
        int fromPage = 0;
        int toPage = 0;
        int minPage = 0;
        int maxPage = 0;
        int copies = 1;
        // Answer at once for the default printer, without a dialog.
        bool returnDefault = false;
        quint32 flags = 0;
    };
    struct PrintAnswer : Answer {
        int fromPage = 0;
        int toPage = 0;
        int minPage = 0;
        int maxPage = 0;
        int copies = 1;
    };

    struct ColorRequest {
        QWidget* owner = nullptr;
        QColor color; // shown first
        QList<QColor> customColors;
        quint32 flags = 0;
    };
    struct ColorAnswer : Answer {
        QColor color;
    };

    virtual ~Dialogs() = default;

    virtual FileAnswer pickFile(const FileRequest& request) = 0;
    virtual FolderAnswer pickFolder(const FolderRequest& request) = 0;
    virtual FontAnswer pickFont(const FontRequest& request) = 0;
    virtual PrintAnswer pickPrint(const PrintRequest& request) = 0;
    virtual ColorAnswer pickColor(const ColorRequest& request) = 0;

    // The pickers the program uses: the ones installed with setCurrent, else Qt's.
    static Dialogs& current();
    // Installs pickers (not owned); nullptr goes back to Qt's. Returns the ones installed before.
    static Dialogs* setCurrent(Dialogs* dialogs);
};

// Qt's dialogs, each run modally over its owner.
class QtDialogs : public Dialogs {
public:
    FileAnswer pickFile(const FileRequest& request) override;
    FolderAnswer pickFolder(const FolderRequest& request) override;
    FontAnswer pickFont(const FontRequest& request) override;
    PrintAnswer pickPrint(const PrintRequest& request) override;
    ColorAnswer pickColor(const ColorRequest& request) override;
};
