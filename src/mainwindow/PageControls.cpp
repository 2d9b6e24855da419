/*
 * Builds buttons and labels as children of the given widget, which deletes them with itself;
 * callers position them afterwards.
 */
#include "mainwindow/PageControls.h"

#include "core/FormDesign.h"

namespace TalveskB {

QPushButton* PageButton(QWidget* parent, const char* name, const QString& caption, int widthTwips,
                        int heightTwips, const QString& tip)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    if (!tip.isEmpty())
        b->setToolTip(tip);
    design(b, 0, 0, widthTwips, heightTwips);
    return b;
}

QLabel* PageLabel(QWidget* parent, const char* name, const QString& caption, bool autoSize)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QLatin1String(name));
    // Set before measuring: a caption like "<b>" stays literal instead of being detected as rich
    // text.
    l->setTextFormat(Qt::PlainText);
    // Measures this caption once; a later setText does not resize the label.
    if (autoSize)
        l->adjustSize();
    return l;
}

} // namespace TalveskB
