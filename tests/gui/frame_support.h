#pragma once

// Shared helpers of the document-window tests: a model that records the
// events its windows send, fields and buttons of both looks with handlers
// that stand in for the edit-field and push-button handlers, and the Qt
// widget that takes a person's input for a widget in either look.
#include "buildpaths.h"
#include "widget_support.h"

#include "event/s3event.h"
#include "event/s3inputhandlerbase.h"
#include "frame/s3docwindow.h"
#include "frame/s3docwindowwin.h"
#include "model/s3eventmodel.h"
#include "widget/notebook/s3notebook.h"
#include "widget/notebook/s3notebookwin.h"

#include <platform/qtwindow.h>
#include <platform/tabcontrol.h>

#include <core/s3messagedictionary.h>

#include "../support/testsupport.h"

#include <QAbstractButton>
#include <QDir>
#include <QApplication>
#include <QStringList>
#include <QTabBar>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

// The value last accepted and the changed test of an edit field.
class FieldHandler : public s3InputHandlerBase
{
public:
    FieldHandler(s3IWidget* widget, s3ChildInfo* info) : s3InputHandlerBase(widget, nullptr, false, false, info) {}
    s3String text() const override { return m_IWidget->text(); }
    s3String oldText() const override { return m_old; }
    bool changed() const override { return m_changed || text() != m_old; }
    void saveValue() override
    {
        m_old = text();
        m_changed = false;
    }
    bool eventsRestarted(bool) override
    {
        saveValue();
        return false;
    }
    void restoreValue() override { m_IWidget->setText(m_old); }

private:
    s3String m_old;
};

// A push button whose clicks (the user's and the native button's) reach the window.
class ButtonHandler : public s3InputHandlerBase
{
public:
    ButtonHandler(s3IWidget* widget, s3ChildInfo* info) : s3InputHandlerBase(widget, nullptr, false, false, info)
    {
        if (auto* button = qobject_cast<QAbstractButton*>(widget->qWidget()))
            QObject::connect(button, &QAbstractButton::clicked, this, [widget] { s3ProcessClick(widget, false); });
    }
    s3String text() const override { return m_IWidget->text(); }
};

// Loads the message dictionary the build wrote (tests run in folders of
// their own); unload with s3UnloadMessageDictionary.
inline bool loadBuiltDictionary(s3String* error)
{
    const QString before = QDir::currentPath();
    QDir::setCurrent(buildPath(WINVYX_PROGRAM_DIR "/.."));
    const bool loaded = s3LoadMessageDictionary(error);
    QDir::setCurrent(before);
    return loaded;
}

// A caption or button of either look that carries the mnemonic of its text,
// as the controls do: a button acts on it, a caption leaves it to its field.
template <class Kind>
class MnemonicWidget : public s3Widget<Kind>
{
public:
    using s3Widget<Kind>::s3Widget;
    bool mnemonicEnabled() const override { return true; }
    s3String sizeText() const override { return this->text(); }
    bool click() override
    {
        if (!isButton)
            return false;
        this->setFocus(Qt::OtherFocusReason);
        s3ProcessClick(this, false);
        return true;
    }
    bool isButton = false;
};

// Records every event as "Type:field" (with ":text" for changes) and lets a
// test answer it.
class RecordingModel : public s3EventModel
{
public:
    using s3EventModel::s3EventModel;
    void recvEvent(s3Event& event) override
    {
        s3String line = s3EventTypeName(event.type()) + QLatin1Char(':') + (event.isActionType() ? event.actionName() : event.fieldName());
        if (event.type() == s3EventChanged)
            line += QLatin1Char(':') + event.fieldText();
        if (event.isDelayed())
            line += QLatin1String("+");
        events << line;
        if (onEvent)
            onEvent(event);
    }
    QStringList events;
    std::function<void(s3Event&)> onEvent;
};

// A frame of the look bound to the model, placed and shown and active.
inline s3DocWindow* makeBoundFrame(Look look, s3EventModel* model, const QRect& frameRect = QRect(100, 100, 420, 320))
{
    s3DocWindow* frame = look == Look::Native ? static_cast<s3DocWindow*>(new s3DocWindowWin(model))
                                              : new s3DocWindow(model);
    frame->setFrameGeometry(frameRect);
    frame->show();
    QApplication::setActiveWindow(shownWidget(frame)->window());
    return frame;
}

// The children and their records of one test window; records outlive handlers.
struct FormWidgets
{
    std::deque<s3ChildInfo> infos;

    s3ChildInfo* info(s3EventModel* model, const char* name, int function = 0)
    {
        infos.emplace_back();
        infos.back().m_name = s3String(QString::fromLatin1(name));
        infos.back().m_function = function;
        infos.back().m_eventModel = model;
        return &infos.back();
    }
    template <class Handler = FieldHandler>
    s3IWidget* field(Look look, s3DocWindow* frame, const char* name, const QRect& rect, int function = 0)
    {
        s3IWidget* w = nullptr;
        if (look == Look::Native) {
            auto* edit = new s3Widget<s3EditControlKind>(frame);
            // A field is a framed Tab stop: the edit kinds say so on their Qt half
            // and in their window's style.
            edit->setFocusPolicy(Qt::StrongFocus);
            edit->zWindow::setStyle(edit->zWindow::style() | WS_BORDER);
            edit->create();
            w = edit;
        } else {
            w = new s3Widget<s3LineEditKind>(frame);
        }
        w->setName(s3String(QString::fromLatin1(name)));
        w->setGeometry(rect);
        w->show();
        new Handler(w, info(frame->eventModel(), name, function));
        infos.back().m_win = w;
        return w;
    }
    s3IWidget* button(Look look, s3DocWindow* frame, const char* name, const QRect& rect, int function = 0)
    {
        auto* b = new s3Widget<s3PushButtonKind>(frame);
        if (look == Look::Native)
            b->create();
        b->setName(s3String(QString::fromLatin1(name)));
        b->setText(s3String(QString::fromLatin1(name)));
        b->setGeometry(rect);
        b->show();
        new ButtonHandler(b, info(frame->eventModel(), name, function));
        infos.back().m_win = b;
        return b;
    }
    // A caption ("&Name") or, with asButton, a button that clicks on its mnemonic.
    s3IWidget* mnemonic(Look look, s3DocWindow* frame, const char* text, const QRect& rect, bool asButton = false)
    {
        s3IWidget* w = nullptr;
        if (asButton) {
            auto* b = new MnemonicWidget<s3PushButtonKind>(frame);
            b->isButton = true;
            if (look == Look::Native)
                b->create();
            w = b;
        } else {
            auto* label = new MnemonicWidget<s3StaticTextKind>(frame);
            if (look == Look::Native)
                label->create();
            w = label;
        }
        const s3String caption(QString::fromUtf8(text));
        s3String name = caption;
        name.remove(QLatin1Char('&'));
        w->setName(name);
        w->setText(caption);
        // The window answers mnemonics, not Qt's own button shortcut.
        if (auto* qtButton = qobject_cast<QAbstractButton*>(w->qWidget()))
            qtButton->setShortcut(QKeySequence());
        w->setGeometry(rect);
        w->show();
        if (asButton) {
            new ButtonHandler(w, info(frame->eventModel(), name.toLatin1().constData()));
            infos.back().m_win = w;
        }
        return w;
    }
};

// The Qt widget that a person's keys and clicks reach for the widget: the Qt
// control inside a native window, else the widget itself.
inline QWidget* inputWidget(s3IWidget* w)
{
    if (!w->isNativeWindows())
        return w->qWidget();
    const HWND hwnd = reinterpret_cast<HWND>(w->winId());
    QWidget* control = QControlFromWindow(hwnd);
    return control ? control : QWidgetFromWindow(hwnd);
}

// A window of the look with a notebook of pages and their fields, built as
// the generator builds them; a person's clicks on tabs and keys in fields.
class NoteBookTest : public ::testing::TestWithParam<Look>
{
protected:
    void SetUp() override
    {
        model = new RecordingModel;
        frame = makeBoundFrame(GetParam(), model, QRect(100, 100, 520, 380));
    }
    void TearDown() override { delete frame; }

    bool native() const { return GetParam() == Look::Native; }
    s3NoteBook* makeNoteBook(const QRect& rect)
    {
        if (native())
            return new s3NoteBookWin(frame, rect, s3String("book"));
        return new s3NoteBook(frame, rect, s3String("book"));
    }
    // A page whose tab shows the text ("&" marks its mnemonic).
    s3NoteBookPage* addPage(s3NoteBook* book, const char* text, const char* scope = "")
    {
        const s3String shown = QString::fromLatin1(text);
        s3String name = shown;
        name.remove(QLatin1Char('&'));
        s3NoteBookPage* page = native() ? new s3NoteBookPageWin(book, name, shown, QString::fromLatin1(scope))
                                        : new s3NoteBookPage(book, name, shown, QString::fromLatin1(scope));
        book->addPage(page, false);
        return page;
    }
    // An entry field on the page; a native one gets its window when the page shows.
    s3IWidget* addField(s3NoteBookPage* page, const char* name, int top = 10, int function = 0)
    {
        s3IWidget* w = nullptr;
        if (native()) {
            auto* edit = new s3Widget<s3EditControlKind>(page);
            edit->setFocusPolicy(Qt::StrongFocus);
            edit->zWindow::setStyle(edit->zWindow::style() | WS_BORDER);
            edit->create();
            w = edit;
        } else {
            w = new s3Widget<s3LineEditKind>(page);
        }
        w->setName(QString::fromLatin1(name));
        w->setGeometry(QRect(10, top, 160, 24));
        new FieldHandler(w, form.info(model, name, function));
        form.infos.back().m_win = w;
        if (auto* nativePage = dynamic_cast<s3NoteBookPageWin*>(page))
            nativePage->addPendingChild(w);
        else
            w->show();
        return w;
    }
    // Where a person clicks a tab, in the widget that takes the click.
    QPoint tabPoint(s3NoteBook* book, int index)
    {
        s3NoteBookBase* base = book->noteBookBase();
        if (!native())
            return base->tabBar()->tabRect(index).center();
        RECT r{};
        SendMessageW(hwndOf(base), TCM_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r));
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    QWidget* tabWidgetInput(s3NoteBook* book)
    {
        return native() ? inputWidget(book->noteBookBase()) : book->noteBookBase()->tabBar();
    }
    bool focusIn(s3IWidget* w)
    {
        return waitFor([w] { return w->hasFocus(); }, 3000);
    }
    // The widget has the focus, in the window's account too.
    bool focusOn(s3IWidget* w)
    {
        return waitFor([&] { return w->hasFocus() && frame->newFocus() == w; }, 3000);
    }
    void focus(s3IWidget* w)
    {
        frame->requestFocus(w, Qt::OtherFocusReason);
        ASSERT_TRUE(focusOn(w)) << s3WidgetTraceName(frame->newFocus()).toStdString();
    }

    RecordingModel* model = nullptr;
    s3DocWindow* frame = nullptr;
    FormWidgets form;
};
