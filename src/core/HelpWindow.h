#pragma once
// The program's help window: the help document compiled into the program, with a contents list built
// from its headings and a search box. One window at a time; help commands open it at the contents, at
// a search, or close it.
#include <QUrl>
#include <QWidget>

// Help commands of the help viewer.
constexpr quint32 HELP_CONTEXT = 0x1;
constexpr quint32 HELP_QUIT = 0x2;
constexpr quint32 HELP_CONTENTS = 0x3; // also HELP_INDEX
constexpr quint32 HELP_HELPONHELP = 0x4;
constexpr quint32 HELP_CONTEXTPOPUP = 0x8;
constexpr quint32 HELP_FORCEFILE = 0x9;
constexpr quint32 HELP_FINDER = 0xB;
constexpr quint32 HELP_KEY = 0x101;
constexpr quint32 HELP_PARTIALKEY = 0x105;
constexpr quint32 HELP_MULTIKEY = 0x201;

class QLineEdit;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    // What a help command does with the window.
    enum class Command { None, Contents, Search, Quit };

    explicit HelpWindow(QWidget* parent = nullptr);

    // The help document.
    static QUrl DocumentUrl();
    // The help file name that stands for the help document, in any folder and any letter case.
    static QString ProgramHelpFileName() { return QStringLiteral("TALVESK.HLP"); }
    // Contents, context, index, finder and force-file commands show the contents; the key look-ups
    // search; quit closes the window; the rest do nothing.
    static Command CommandFor(quint32 helpCommand);
    // Runs a help command for a help file. Only the program's help file opens the window; quit closes it
    // whatever the file.
    static void Run(QWidget* owner, const QString& helpFile, quint32 helpCommand);

    // Shows the window at the top of the document, where its contents are.
    void ShowContents();
    // Shows the window with the key in the search box, at its first place in the document.
    void SearchKey(const QString& key);

    QTreeWidget* lstContents;
    QTextBrowser* txtHelp;
    QLineEdit* txtSearch;

private:
    void LoadDocument();
    void FillContents();
    void GoToItem(QTreeWidgetItem* item);
    void FindNext();
    void ShowWindow();

    bool m_placed = false;
};
