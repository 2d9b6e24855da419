/*
 * Gives each file row a key into a pair of icon caches, one small and one large, that belong to
 * the form. InitAttachList prepares a form: it empties the list, refills both caches from the base
 * pictures and hangs them on the list as dynamic properties, which SmallIconList and LargeIconList
 * read back. GetIconKey then turns a file into a key and adds one picture to both caches when no
 * shared key fits. The caches must grow together, because a key made from a position is only good
 * in both while their positions agree. Everything is found by objectName, so a missing child just
 * leaves its steps undone.
 */
#include "core/AttachIcons.h"

#include "core/ImageList.h"
#include "core/TextHelpers.h"
#include "platform/FileIcons.h"
#include "platform/NetworkPath.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QTreeWidget>

namespace TalveskB {

namespace {
constexpr char SmallIconsProperty[] = "smallIcons";
constexpr char LargeIconsProperty[] = "largeIcons";
constexpr int FolderAttribute = 0x10;
constexpr QSize SmallSize(16, 16);
constexpr QSize LargeSize(32, 32);

// Both caches are refilled in this order, which gives a base picture the same place in each.
const QStringList& baseKeys()
{
    static const QStringList keys{QStringLiteral("Closed"), QStringLiteral("Leaf"),
                                  QStringLiteral("Archive")};
    return keys;
}

bool isArchiveExtension(const QString& upperExtension)
{
    // The comparison is case-sensitive and includes the dot: ".ZIP" matches, ".zip" or "ZIP" does
    // not, so callers pass the text through UCase first.
    static const QStringList extensions{".LZH", ".ZIP", ".CAB", ".ARJ", ".TAR",
                                        ".TGZ", ".TAZ", ".GZ",  ".Z",   ".RAR"};
    return extensions.contains(upperExtension);
}

bool hasOwnIcon(const QString& upperExtension)
{
    // Files of these kinds bring their own picture, so the icon of one cannot stand for the whole
    // extension.
    return upperExtension == QLatin1String(".EXE") || upperExtension == QLatin1String(".ICO") ||
           upperExtension == QLatin1String(".CUR") || upperExtension == QLatin1String(".ANI");
}

// Draws the icon onto a cleared surface of the size; a null pixmap when there is nothing to draw.
QPixmap drawIcon(const QIcon& icon, QSize size)
{
    const QPixmap picture = icon.isNull() ? QPixmap() : icon.pixmap(size);
    if (picture.isNull())
        return {};
    QPixmap surface(size);
    // A new pixmap starts with undefined contents, so it is cleared before a picture with
    // transparent parts goes on it.
    surface.fill(Qt::transparent);
    QPainter painter(&surface);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // QIcon::pixmap may return less than the size asked for; drawing into the full rectangle
    // stretches it, so cached pictures share one size.
    painter.drawPixmap(QRect(QPoint(0, 0), size), picture);
    return surface;
}

// The archive picture: a document with a striped band across it.
QPixmap archivePixmap(const QIcon& document, int extent)
{
    QPixmap pixmap(extent, extent);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    document.paint(&painter, pixmap.rect());
    // For an extent of 16 the band is 4 high and starts at 6, with stripes every 2 pixels; for 32
    // it is 8 high, starts at 12, and the stripes are 4 apart.
    const int band = qMax(2, extent / 4);
    const QRect strap(0, (extent - band) / 2, extent, band);
    painter.fillRect(strap, QColor(0x8b, 0x5a, 0x2b));
    painter.setPen(QColor(0xf0, 0xd0, 0x60));
    for (int x = 1; x < extent; x += qMax(2, extent / 8))
        painter.drawLine(x, strap.top(), x, strap.bottom());
    return pixmap;
}

void resetCache(ImageList* cache, QSize size, const ImageList* base)
{
    cache->clear();
    cache->setImageSize(size);
    // Without a base list the cache stays empty but already has its new picture size.
    if (!base)
        return;
    for (const QString& key : baseKeys())
        cache->add(key, base->icon(key));
}

ImageList* attachedList(const QWidget* list, const char* property)
{
    // A list that was never prepared has no such property; the empty variant then gives a null
    // pointer, and the cast passes it on.
    return list ? qobject_cast<ImageList*>(list->property(property).value<QObject*>()) : nullptr;
}
} // namespace

namespace {
QIcon drawBasePicture(const QString& key)
{
    QStyle* style = QApplication::style();
    if (key == QLatin1String("Closed"))
        return style->standardIcon(QStyle::SP_DirClosedIcon);
    if (key == QLatin1String("Leaf"))
        return style->standardIcon(QStyle::SP_FileIcon);
    if (key == QLatin1String("Archive")) {
        const QIcon document = style->standardIcon(QStyle::SP_FileIcon);
        // One picture is drawn per cache size, so the thin stripes need not be scaled.
        QIcon archive;
        archive.addPixmap(archivePixmap(document, SmallSize.width()));
        archive.addPixmap(archivePixmap(document, LargeSize.width()));
        return archive;
    }
    return {};
}
} // namespace

QIcon BasePicture(const QString& key)
{
    // Style and pixmaps need a running QApplication. Unknown keys are turned away here too, so the
    // shared table holds base keys only.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || !baseKeys().contains(key))
        return {};
    // Drawn once and shared: every window's lists then show the same icons, so Qt's pixmap cache holds
    // their scaled pictures once instead of once more with every window.
    static QHash<QString, QIcon> drawn;
    if (const auto it = drawn.constFind(key); it != drawn.constEnd())
        return it.value();
    return drawn.insert(key, drawBasePicture(key)).value();
}

void InitAttachList(QWidget* form)
{
    if (!form)
        return;
    auto* list = form->findChild<QTreeWidget*>(QStringLiteral("lvwAddFile"));
    if (!list)
        list = form->findChild<QTreeWidget*>(QStringLiteral("lstView"));
    if (!list)
        list = form->findChild<QTreeWidget*>(QStringLiteral("LstView"));
    const auto* base = form->findChild<ImageList*>(QStringLiteral("ImgList"));
    auto* small = form->findChild<ImageList*>(QStringLiteral("ImgListDummy"));
    auto* large = form->findChild<ImageList*>(QStringLiteral("ImgListLargeDummy"));

    if (list) {
        // An invalid variant removes the property. Both go first, so a form that lacks a cache
        // leaves nullptr behind instead of the list from an earlier call.
        list->setProperty(SmallIconsProperty, QVariant());
        list->setProperty(LargeIconsProperty, QVariant());
    }
    if (small)
        resetCache(small, SmallSize, base);
    if (list && small)
        list->setProperty(SmallIconsProperty, QVariant::fromValue<QObject*>(small));
    // Keys handed out before the reset may be gone from the caches, so the rows that used them go
    // as well.
    if (list)
        list->clear();
    if (large)
        resetCache(large, LargeSize, base);
    if (list && large)
        list->setProperty(LargeIconsProperty, QVariant::fromValue<QObject*>(large));
}

QString GetIconKey(QWidget* form, int attributes, const QString& path, const QString& extension)
{
    if (attributes & FolderAttribute)
        return QStringLiteral("Closed");

    const QString upper = UCase(extension);
    // The prefix keeps extension keys apart from the base keys. An empty extension gives plain
    // "k", shared by all such files.
    const QString k = QLatin1Char('k') + upper;
    auto* small = form ? form->findChild<ImageList*>(QStringLiteral("ImgListDummy")) : nullptr;
    auto* large = form ? form->findChild<ImageList*>(QStringLiteral("ImgListLargeDummy")) : nullptr;
    // Asking the small cache is enough, as pictures are added to both. A program file never
    // matches here, because its stored key also ends in a position.
    if (small && small->contains(k))
        return k;

    if (path.isEmpty())
        return isArchiveExtension(upper) ? QStringLiteral("Archive") : QStringLiteral("Leaf");
    if (!small || !large)
        return QStringLiteral("Leaf");

    const QIcon icon = FileIcons::IconForFile(NetworkPath::ToHostPath(path));
    const QPixmap smallPicture = drawIcon(icon, SmallSize);
    const QPixmap largePicture = drawIcon(icon, LargeSize);
    // Both pictures are drawn before either is added; a failure after the first add would shift
    // the positions of the two caches against each other.
    if (smallPicture.isNull() || largePicture.isNull())
        return QStringLiteral("Leaf");

    // The position is known only after the add, so the picture goes in without a key and gets it
    // below.
    const int smallPosition = small->add(QString(), QIcon(smallPicture));
    const int largePosition = large->add(QString(), QIcon(largePicture));
    const bool ownIcon = hasOwnIcon(upper);
    // A .TXT file gets "k.TXT", while a program added at position 4 gets "k.EXE4".
    const QString smallKey = ownIcon ? k + QString::number(smallPosition) : k;
    small->setKey(smallPosition, smallKey);
    large->setKey(largePosition, ownIcon ? k + QString::number(largePosition) : k);
    return smallKey;
}

ImageList* SmallIconList(const QWidget* list) { return attachedList(list, SmallIconsProperty); }

ImageList* LargeIconList(const QWidget* list) { return attachedList(list, LargeIconsProperty); }

} // namespace TalveskB
