/*
 * Each pick function records its request before next() takes the front of the queue for that kind,
 * so the request is already visible when onShow runs. The queue functions append accepted answers
 * with a result, and the outcome variants append answers built by withOutcome(). The five kinds
 * have separate queues, so a queued folder never answers a file picker.
 */
#include "support/FakeDialogs.h"

namespace {

// Copies only the base part, so the result fields of A, such as files or font, keep their
// defaults.
template <typename A>
A withOutcome(const Dialogs::Answer& outcome)
{
    A a;
    static_cast<Dialogs::Answer&>(a) = outcome;
    return a;
}

} // namespace

FakeDialogs::FakeDialogs() : m_previous(Dialogs::setCurrent(this)) {}

// Nested fakes must end in reverse order, or an outer one would be put back after it is gone.
FakeDialogs::~FakeDialogs() { Dialogs::setCurrent(m_previous); }

template <typename A>
A FakeDialogs::next(QList<A>& queue)
{
    // Taken before onShow runs: with X and Y queued, a picker of the same kind opened from onShow
    // gets Y.
    const A answer = queue.isEmpty() ? A() : queue.takeFirst();
    if (onShow && !answer.notShown)
        onShow();
    return answer;
}

void FakeDialogs::queueFiles(const QStringList& paths)
{
    FileAnswer a;
    a.accepted = true;
    a.files = paths;
    m_file.append(a);
}

void FakeDialogs::queueFileOutcome(const Answer& outcome) { m_file.append(withOutcome<FileAnswer>(outcome)); }

void FakeDialogs::queueFolder(const QString& folder)
{
    FolderAnswer a;
    a.accepted = true;
    a.folder = folder;
    m_folder.append(a);
}

void FakeDialogs::queueFolderOutcome(const Answer& outcome)
{
    m_folder.append(withOutcome<FolderAnswer>(outcome));
}

void FakeDialogs::queueFont(const QFont& font)
{
    FontAnswer a;
    a.accepted = true;
    a.font = font;
    m_font.append(a);
}

void FakeDialogs::queueFontOutcome(const Answer& outcome) { m_font.append(withOutcome<FontAnswer>(outcome)); }

void FakeDialogs::queueColor(const QColor& color)
{
    ColorAnswer a;
    a.accepted = true;
    a.color = color;
    m_color.append(a);
}

void FakeDialogs::queueColorOutcome(const Answer& outcome)
{
    m_color.append(withOutcome<ColorAnswer>(outcome));
}

Dialogs::FileAnswer FakeDialogs::pickFile(const FileRequest& request)
{
    fileRequests.append(request);
    return next(m_file);
}

Dialogs::FolderAnswer FakeDialogs::pickFolder(const FolderRequest& request)
{
    folderRequests.append(request);
    return next(m_folder);
}

Dialogs::FontAnswer FakeDialogs::pickFont(const FontRequest& request)
{
    fontRequests.append(request);
    return next(m_font);
}

Dialogs::PrintAnswer FakeDialogs::pickPrint(const PrintRequest& request)
{
    printRequests.append(request);
    return next(m_print);
}

Dialogs::ColorAnswer FakeDialogs::pickColor(const ColorRequest& request)
{
    colorRequests.append(request);
    return next(m_color);
}
