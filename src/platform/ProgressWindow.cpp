#include "platform/ProgressWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace ProgressWindow {

namespace {

QString bytesText(qint64 bytes)
{
    if (bytes < 1024)
        return QStringLiteral("%1 ﾊﾞｲﾄ").arg(bytes);
    const char* units[] = {"KB", "MB", "GB", "TB"};
    double value = double(bytes) / 1024;
    int unit = 0;
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    return QString::number(value, 'f', value < 10 ? 1 : 0) + u' ' + QLatin1String(units[unit]);
}

class Dialog final : public QDialog {
public:
    Dialog(QWidget* parent, const QString& title) : QDialog(parent)
    {
        setObjectName(QStringLiteral("ProgressWindow"));
        setWindowTitle(title);
        setWindowModality(Qt::ApplicationModal);
        setWindowFlag(Qt::WindowContextHelpButtonHint, false);
        auto* layout = new QVBoxLayout(this);
        m_what = new QLabel(title, this);
        m_name = new QLabel(this);
        m_name->setObjectName(QStringLiteral("lblName"));
        m_name->setTextFormat(Qt::PlainText);
        m_name->setMinimumWidth(360);
        m_counts = new QLabel(this);
        m_counts->setObjectName(QStringLiteral("lblCounts"));
        m_bar = new QProgressBar(this);
        m_bar->setRange(0, 1000);
        m_bar->setTextVisible(false);
        m_bar->hide();
        cmdCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ(&C)"), this);
        cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
        cmdCancel->setAutoDefault(false);
        connect(cmdCancel, &QPushButton::clicked, this, [this] { stop(); });
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(cmdCancel);
        layout->addWidget(m_what);
        layout->addWidget(m_name);
        layout->addWidget(m_counts);
        layout->addWidget(m_bar);
        layout->addLayout(buttons);
    }

    void showCounts(const Progress::Counts& counts)
    {
        // The name elided in the middle, so its end (the file's own name) stays readable.
        const QString name = QStringLiteral("ﾌｧｲﾙ名 = ") + counts.current;
        m_name->setText(m_name->fontMetrics().elidedText(name, Qt::ElideMiddle, m_name->width()));
        m_counts->setText(m_stopping ? QStringLiteral("中止しています...") : CountsText(counts));
        const bool byBytes = counts.bytesTotal > 0;
        const bool byFiles = counts.filesTotal > 0;
        m_bar->setVisible(byBytes || byFiles);
        if (byBytes)
            m_bar->setValue(int(1000 * std::min(counts.bytesDone, counts.bytesTotal) / counts.bytesTotal));
        else if (byFiles)
            m_bar->setValue(int(1000 * std::min(counts.filesDone, counts.filesTotal) / counts.filesTotal));
    }

    bool stopping() const { return m_stopping; }

    QPushButton* cmdCancel;

protected:
    // Escape and the window manager's close ask to stop, as Cancel does; the work closes the window.
    void reject() override { stop(); }
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        stop();
    }

private:
    void stop()
    {
        m_stopping = true;
        cmdCancel->setEnabled(false);
        m_counts->setText(QStringLiteral("中止しています..."));
    }

    QLabel* m_what;
    QLabel* m_name;
    QLabel* m_counts;
    QProgressBar* m_bar;
    bool m_stopping = false;
};

// While the work waits: socket notices and timers of everything but the window wait too. A socket that
// has data is announced again once events run freely; a timer fires at its next turn.
class HoldBack final : public QObject {
public:
    explicit HoldBack(QObject* window) : m_window(window)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~HoldBack() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::SockAct:
        case QEvent::SockClose:
            return true;
        case QEvent::Timer:
            for (QObject* o = receiver; o; o = o->parent())
                if (o == m_window)
                    return false;
            return true;
        default:
            return false;
        }
    }

private:
    QObject* m_window;
};

class DesktopWindow final : public Progress::Window {
public:
    DesktopWindow(QObject* owner, const QString& title) : m_title(title)
    {
        if (auto* widget = qobject_cast<QWidget*>(owner))
            m_owner = widget->window();
        else
            m_owner = QApplication::activeWindow();
        m_started.start();
    }
    ~DesktopWindow() override { delete m_dialog.data(); }

    void update(const Progress::Counts& counts) override
    {
        m_counts = counts;
        if (!m_dialog && !m_opened && m_started.elapsed() >= Progress::ShowAfterMs)
            open();
        if (m_dialog)
            m_dialog->showCounts(counts);
    }
    bool cancelled() const override { return m_dialog ? m_dialog->stopping() : m_stopped; }
    Progress::Counts counts() const override { return m_counts; }

    // Only the window's own painting and input: no socket, no timer, and every other window is blocked
    // by the modal window. Events already posted (queued calls) are delivered.
    void poll() override
    {
        if (!m_dialog && !m_opened && m_started.elapsed() >= Progress::ShowAfterMs)
            open();
        if (!m_dialog)
            return;
        m_stopped = m_dialog->stopping();
        {
            const HoldBack holdBack(m_dialog);
            QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers |
                                            QEventLoop::X11ExcludeTimers);
        }
        if (m_dialog)
            m_stopped = m_dialog->stopping();
    }

private:
    void open()
    {
        m_opened = true;
        m_dialog = new Dialog(m_owner, m_title);
        m_dialog->showCounts(m_counts);
        m_dialog->QDialog::show();
    }

    QString m_title;
    QPointer<QWidget> m_owner;
    QPointer<Dialog> m_dialog;
    QElapsedTimer m_started;
    Progress::Counts m_counts;
    bool m_opened = false;
    bool m_stopped = false; // kept when the dialog went with its owner
};

} // namespace

QString CountsText(const Progress::Counts& counts)
{
    QString text = counts.filesTotal >= 0
                       ? QStringLiteral("%1 / %2 個のﾌｧｲﾙ").arg(counts.filesDone).arg(counts.filesTotal)
                       : QStringLiteral("%1 個のﾌｧｲﾙ").arg(counts.filesDone);
    text += QStringLiteral("  ") + bytesText(counts.bytesDone);
    if (counts.bytesTotal >= 0)
        text += QStringLiteral(" / ") + bytesText(counts.bytesTotal);
    return text;
}

std::unique_ptr<Progress::Window> Make(QObject* owner, const QString& title)
{
    return std::make_unique<DesktopWindow>(owner, title);
}

} // namespace ProgressWindow
