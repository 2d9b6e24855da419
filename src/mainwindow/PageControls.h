#pragma once
// The controls of the main window's pages, made with the names code and tests find them by: a button
// (no auto-default, an optional tool tip, placed in design twips at the origin) and a plain-text label.
#include <QLabel>
#include <QPushButton>
#include <QString>

namespace TalveskB {

QPushButton* PageButton(QWidget* parent, const char* name, const QString& caption, int widthTwips,
                        int heightTwips, const QString& tip = QString());
QLabel* PageLabel(QWidget* parent, const char* name, const QString& caption, bool autoSize);

} // namespace TalveskB
