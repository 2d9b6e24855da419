#pragma once
// Pickers for tests: each kind answers with what was queued for it, in order, and counts as cancelled
// when nothing is left; every request is recorded. Installs itself as Dialogs::current() while it lives
// and puts back what was installed before.
#include "platform/Dialogs.h"

#include <QList>
#include <QVector>

#include <functional>

class FakeDialogs : public Dialogs {
public:
    FakeDialogs();
    ~FakeDialogs() override;
    FakeDialogs(const FakeDialogs&) = delete;
    FakeDialogs& operator=(const FakeDialogs&) = delete;

    // Outcomes without a result: cancelled by the user, failed with a common-dialog error code, or
    // never shown.
    static Answer Cancelled() { return {}; }
    static Answer Failed(quint32 code)
    {
        Answer a;
        a.errorCode = code;
        return a;
    }
    static Answer NotShown()
    {
        Answer a;
        a.notShown = true;
        return a;
    }

    void queueFile(const QString& path) { queueFiles({path}); }
    void queueFiles(const QStringList& paths);
    void queueFileOutcome(const Answer& outcome);
    void queueFolder(const QString& folder);
    void queueFolderOutcome(const Answer& outcome);
    void queueFont(const QFont& font);
    void queueFontOutcome(const Answer& outcome);
    void queuePrint(const PrintAnswer& answer) { m_print.append(answer); }
    void queueColor(const QColor& color);
    void queueColorOutcome(const Answer& outcome);

    FileAnswer pickFile(const FileRequest& request) override;
    FolderAnswer pickFolder(const FolderRequest& request) override;
    FontAnswer pickFont(const FontRequest& request) override;
    PrintAnswer pickPrint(const PrintRequest& request) override;
    ColorAnswer pickColor(const ColorRequest& request) override;

    // What was asked, in order.
    QVector<FileRequest> fileRequests;
    QVector<FolderRequest> folderRequests;
    QVector<FontRequest> fontRequests;
    QVector<PrintRequest> printRequests;
    QVector<ColorRequest> colorRequests;
    // Runs while a picker is "open", as the nested loop of a real dialog would let events run.
    std::function<void()> onShow;

private:
    template <typename A>
    A next(QList<A>& queue);

    Dialogs* m_previous;
    QList<FileAnswer> m_file;
    QList<FolderAnswer> m_folder;
    QList<FontAnswer> m_font;
    QList<PrintAnswer> m_print;
    QList<ColorAnswer> m_color;
};
