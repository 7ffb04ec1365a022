#pragma once

// The widget template: makes a Qt widget kind into a widget of the system. T is
// QWidgetEx<X> for the Qt-only kinds or zWindowEx<Q, Z> for the kinds that can
// also run as a native window. The look is settled while the widget is built:
// a native parent makes the child native (when its kind can be), a top-level
// widget's class decides; after the input handler exists it never changes.
#include "widget/s3iwidget.h"
#include "widget/s3qwidgetex.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>

class QWebEngineView;

template <class T>
class s3Widget : public T, public s3IWidget
{
public:
    explicit s3Widget(s3IWidget* parent);
    ~s3Widget() override;

    // Switches to native-windows mode; only while there is no input handler.
    void setNativeWindows();
    // Whether a background colour also switches on Qt's background filling.
    void setFillBackground(bool fill) { m_fillBackground = fill; }

    bool isNativeWindows() const override;
    s3String name() const override;
    void setName(const s3String& name) override;
    s3IWidget* topLevelIWidget() override;
    QVector<s3IWidget*> children() override;

    void setVisible(bool visible) override;
    void show() override;
    void hide() override;
    void update() override;
    bool isAncestorOf(const s3IWidget* child) const override;
    bool isEnabled() const override;
    bool isHidden() const override;
    bool isMaximized() const override;
    bool isMinimized() const override;
    bool isVisible() const override;
    bool isWindow() const override;
    void setEnabled(bool enabled) override;
    void move(const QPoint& pos) override;
    void move(int x, int y) override;
    void resize(const QSize& size) override;
    void resize(int w, int h) override;
    void setGeometry(const QRect& rect) override;
    void setGeometry(int x, int y, int w, int h) override;
    int width() const override;
    int height() const override;
    QSize size() const override;
    QRect rect() const override;
    QSize sizeHint() const override;
    QRect geometry() const override;
    QRect screenFrameGeometry() const override;
    QRect frameGeometry() const override;
    QSize frameSize() const override;

    bool hasFocus() const override;
    void setFocus(Qt::FocusReason reason) override;
    s3String accessibleName() const override;
    void setAccessibleName(const s3String& name) override;
    s3String accessibleDescription() const override;
    void setAccessibleDescription(const s3String& description) override;
    void setFont(const s3Font& font) override;
    QCursor cursor() const override;
    void setCursor(const QCursor& cursor) override;
    s3String toolTip() const override;
    void setToolTip(const s3String& tip) override;
    // Tab and Backtab never move the focus by Qt's rules: the document window
    // and the input handlers move it.
    bool focusNextPrevChild(bool next) override;

    QObject* qObject() override { return this; }
    const QObject* qObject() const override { return this; }
    QWidget* qWidget() override { return this; }
    const QWidget* qWidget() const override { return this; }

    s3IWidget* firstChild() override;
    void deleteChildren() override;
    s3IWidget* editTarget() override;
    bool acceptsTabFocus() const override;
    bool acceptsClickFocus() const override;
    s3String text() const override;
    void setText(const s3String& text) override;
    s3String sizeText() const override;
    s3String valueTextForScreenSearch() const override;
    bool canDelayNativeCreation() const override;
    bool isEditOperationEnabled(int op) override;
    void performEditOperation(int op) override;
    bool mnemonicEnabled() const override;
    QChar mnemonic() const override;
    bool click() override;
    void setWidgetData(const s3WidgetDataItem& data) override;

    s3InputHandlerBase* inputHandler() const override;
    void setInputHandler(s3InputHandlerBase* handler) override;
    bool eventsOn() const override;
    void setReadOnly(bool readOnly) override;
    bool isReadOnly() const override;
    void readOnlyChanged() override;
    QPoint scrollOffset() const override;

    s3String sysId() const override;
    WId winId() const override;
    void addMessageHandlerNode(const s3MessageHandlerKey& key, s3MessageHandlerCall call, unsigned message) override;
    void removeMessageHandlerNode(const s3MessageHandlerKey& key, unsigned message) override;
    using s3IWidget::addMessageHandler;
    using s3IWidget::removeMessageHandler;

    QColor textColor() const override;
    void setTextColor(const QColor& color) override;
    QColor backgroundColor() const override;
    void setBackgroundColor(const QColor& color) override;

private:
    s3InputHandlerBase* m_inputHandler = nullptr;
    bool m_fillBackground = true;
};

// The 19 kinds, each instantiated once: 18 in this library, the web view in
// its own (s3webengineview.h), so that only who shows web pages links WebEngine.
using s3PlainTextEditKind = QWidgetEx<QWidgetEx_Text<QPlainTextEdit>>;
using s3ScrollAreaKind = QWidgetEx<QWidgetEx_Text<QScrollArea>>;
using s3SplitterKind = QWidgetEx<QWidgetEx_Text<QSplitter>>;
using s3StatusBarKind = QWidgetEx<QWidgetEx_Text<QStatusBar>>;
using s3ToolBarKind = QWidgetEx<QWidgetEx_Text<QToolBar>>;
using s3WebViewKind = QWidgetEx<QWidgetEx_Text<QWebEngineView>>;
using s3LineEditKind = QWidgetEx<QLineEdit>;
using s3CalendarKind = zWindowEx<QWidgetEx_Text<QCalendarWidget>, zGenericControl>;
using s3ComboBoxKind = zWindowEx<QWidgetEx_Text<QComboBox>, zComboBoxBase>;
using s3PaneKind = zWindowEx<QWidgetEx_Text<QFrame>, zPaneEx>;
using s3FrameKind = zWindowEx<QWidgetEx_Text<QMainWindow>, zFrameWinEx>;
using s3TabWidgetKind = zWindowEx<QWidgetEx_Text<QTabWidget>, zGenericControl>;
using s3TreeListKind = zWindowEx<QWidgetEx_Text<QTreeWidget>, zListBoxBase>;
using s3EditControlKind = zWindowEx<QWidgetEx_Text<QWidget>, zEditBase>;
using s3GenericControlKind = zWindowEx<QWidgetEx_Text<QWidget>, zGenericControl>;
using s3CheckBoxKind = zWindowEx<QCheckBox, zCheckBox>;
using s3TextPaneKind = zWindowEx<QLabel, zPaneText>;
using s3StaticTextKind = zWindowEx<QLabel, zStaticText>;
using s3PushButtonKind = zWindowEx<QPushButton, zPushButton>;

extern template class s3Widget<s3PlainTextEditKind>;
extern template class s3Widget<s3ScrollAreaKind>;
extern template class s3Widget<s3SplitterKind>;
extern template class s3Widget<s3StatusBarKind>;
extern template class s3Widget<s3ToolBarKind>;
extern template class s3Widget<s3LineEditKind>;
extern template class s3Widget<s3CalendarKind>;
extern template class s3Widget<s3ComboBoxKind>;
extern template class s3Widget<s3PaneKind>;
extern template class s3Widget<s3FrameKind>;
extern template class s3Widget<s3TabWidgetKind>;
extern template class s3Widget<s3TreeListKind>;
extern template class s3Widget<s3EditControlKind>;
extern template class s3Widget<s3GenericControlKind>;
extern template class s3Widget<s3CheckBoxKind>;
extern template class s3Widget<s3TextPaneKind>;
extern template class s3Widget<s3StaticTextKind>;
extern template class s3Widget<s3PushButtonKind>;
