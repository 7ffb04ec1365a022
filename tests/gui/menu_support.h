#pragma once

// Shared helpers of the menu, tool-bar and status-line tests: a Qt-look
// window with a recording model and a window menu built as the layout
// generator builds it.
#include "frame_support.h"

#include "menu/s3menu.h"

#include <core/s3testausproxy.h>

#include <testsupport.h>

#include <QMenuBar>
#include <QTest>

#include <memory>

// A model that records events and lets a test decide what its menu update does.
class MenuModel : public RecordingModel
{
public:
    void updateMenuActions() override
    {
        ++updates;
        if (onUpdate)
            onUpdate();
    }
    int updates = 0;
    std::function<void()> onUpdate;
};

// A bound, shown Qt-look window with a window menu and one submenu "&Datei".
struct MenuWindow
{
    MenuModel* model = new MenuModel;
    s3DocWindow* frame = nullptr;
    s3Menu* top = nullptr;
    s3Menu* file = nullptr;

    explicit MenuWindow(Look look = Look::Qt)
    {
        frame = makeBoundFrame(look, model);
        top = new s3Menu(frame);
        frame->setWindowMenu(top);
        top->setChildInfo(record("TOP"), nullptr);
        file = top->addSubMenu(s3String("&Datei"));
        file->setChildInfo(record("Datei"), top);
    }
    ~MenuWindow() { delete frame; } // the last frame takes the model along

    s3ChildInfo record(const char* name, int id = -1) const
    {
        s3ChildInfo info;
        info.m_name = s3String(QString::fromUtf8(name));
        info.m_eventModel = model;
        info.m_itemId = id;
        return info;
    }
    s3Action* item(s3Menu* menu, const char* name, const char* text, QStringList shortcuts = {},
                   const char* help = "", int id = -1)
    {
        return menu->addItem(record(name, id), s3String(QString::fromUtf8(text)), shortcuts,
                             s3String(QString::fromUtf8(help)));
    }
    // Clicks the submenu's title in the menu bar and waits until it is open.
    bool openFromMenuBar(s3Menu* menu)
    {
        QMenuBar* bar = frame->menuBar();
        if (!waitFor([&] { return bar->isVisible() && bar->actionGeometry(menu->menuAction()).width() > 0; }))
            return false;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        return waitFor([menu] { return menu->isVisible(); });
    }
};

// Collects the trace lines written while alive.
class TraceLines
{
public:
    TraceLines()
    {
        lines().clear();
        s3TestausProxy::instance()->setCallback([](const s3String& piece, bool endOfLine) {
            if (lines().isEmpty() || lines().last().endsWith(QLatin1Char('\n')))
                lines() << QString();
            lines().last() += piece;
            if (endOfLine)
                lines().last() += QLatin1Char('\n');
        });
    }
    ~TraceLines() { s3TestausProxy::instance()->setCallback(nullptr); }
    // Waits until a line holds the text.
    bool saw(const QString& text) const
    {
        return waitFor([&] {
            for (const QString& line : lines())
                if (line.contains(text))
                    return true;
            return false;
        });
    }
    static QStringList& lines()
    {
        static QStringList all;
        return all;
    }
};
