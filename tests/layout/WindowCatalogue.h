#pragma once
// Every window and dialog of the program opened as the user first sees it, over a placed main window:
// the layout test and the screenshots go through the same list.
#include "receive/ReceiveFixture.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

struct CatalogueWindow {
    const char* name;
    // Opens the window shown (not modal) and returns it; the window is deleted by the caller or with
    // its owner.
    std::function<QWidget*()> open;
    // Dialogs of a fixed size are not resized to their least size.
    bool resizable = true;
};

class WindowCatalogueTest : public ReceiveTest {
protected:
    void SetUp() override;
    void TearDown() override;
    std::vector<CatalogueWindow> windows();
};

// Qt's own dialogs (file, folder, font, colour, print, message box) opened without blocking.
std::vector<CatalogueWindow> QtDialogs(QWidget* owner);
