#pragma once
// The main window's controls for tests, found by the names the window gives them (objectName), as the
// program's own lookups find controls.
#include "core/ImageList.h"
#include "mainwindow/TabStrip.h"
#include "platform/Timer.h"
#include "platform/UdpSocket.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

// The window's child of that class and name; a failure of the test, and nullptr, when it has none.
template <class T>
T* Control(const QObject* window, const QString& name)
{
    T* control = window ? window->findChild<T*>(name) : nullptr;
    if (!control)
        ADD_FAILURE() << "no control " << qPrintable(name);
    return control;
}
