#pragma once
// The text of the main window's received pane txtOutPut as the program keeps it (CR LF line ends). The
// widget only shows it; a text set into the widget some other way (cleared, set directly) wins over the
// kept one and is read back from the widget.
#include <QString>

class frmServer;

namespace TalveskB {

QString ReceivedPaneText(const frmServer* form);
void SetReceivedPaneText(frmServer* form, const QString& text);

} // namespace TalveskB
