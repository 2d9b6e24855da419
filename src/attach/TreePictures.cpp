/*
 * Supplies the tree's pictures from the desktop theme, with the Qt style's icons as a substitute,
 * and plays an animation on a label. The QMovie is a child of its label, and that is how the start
 * and stop functions find it again without state of their own.
 */
#include "attach/TreePictures.h"

#include "core/ImageList.h"

#include <QApplication>
#include <QLabel>
#include <QMovie>
#include <QStyle>

// Q_INIT_RESOURCE has to be expanded outside a namespace, so this wrapper stands at file level.
static void initAttachResource() { Q_INIT_RESOURCE(attach); }

namespace TalveskB {

namespace {

QIcon picture(const char* themeName, QStyle::StandardPixmap fallback)
{
    const QIcon themed = QIcon::fromTheme(QLatin1String(themeName));
    // A theme can know an icon yet yield no 16 by 16 pixmap, hence the second test.
    if (!themed.isNull() && !themed.pixmap(16, 16).isNull())
        return themed;
    return QApplication::style()->standardIcon(fallback);
}

} // namespace

void AddTreePictures(ImageList* list)
{
    if (!list)
        return;
    list->add(QStringLiteral("ClosedFolder"), picture("folder", QStyle::SP_DirClosedIcon));
    list->add(QStringLiteral("OpenFolder"), picture("folder-open", QStyle::SP_DirOpenIcon));
    list->add(QStringLiteral("NetWork"), picture("computer", QStyle::SP_ComputerIcon));
    list->add(QStringLiteral("NetWorkComputer"), picture("network-workgroup", QStyle::SP_DriveNetIcon));
    const QIcon group = picture("network-server", QStyle::SP_DirLinkIcon);
    list->add(QStringLiteral("NetWorkDomain"), group);
    list->add(QStringLiteral("NetWorkGroup"), group);
}

bool StartSearchAnimation(QLabel* label)
{
    if (!label)
        return false;
    initAttachResource();
    auto* movie = label->findChild<QMovie*>();
    // A movie for the same file is reused; a changed file name replaces it.
    if (!movie || movie->fileName() != SearchAnimationFile) {
        delete movie;
        movie = new QMovie(SearchAnimationFile, QByteArray(), label);
    }
    if (!movie->isValid()) {
        label->hide();
        return false;
    }
    label->setMovie(movie);
    label->show();
    label->raise();
    movie->start();
    return true;
}

void StopSearchAnimation(QLabel* label)
{
    if (!label)
        return;
    if (auto* movie = label->findChild<QMovie*>())
        movie->stop();
    label->hide();
}

} // namespace TalveskB
