#pragma once

// The interface through which layout, controllers, frames, input handlers and
// drag and drop handle every widget, whatever its Qt kind and whether it runs
// as a Qt widget or as a native window. The widget template s3Widget<T>
// implements it; deleting an s3IWidget deletes the whole widget.
#include "widget/s3messagehandler.h"

#include <core/s3string.h>

#include <QChar>
#include <QColor>
#include <QCursor>
#include <QMetaType>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QVector>
#include <QtGui/qwindowdefs.h>

#include <memory>

class GridLayout;
class QObject;
class QWidget;
class s3Font;
class s3GridData;
class s3InputHandlerBase;
class s3Point;
class s3RefFont;
class s3RefFontDescriptor;
class s3WidgetDataItem;

class s3BitmapPane;
class s3CheckBoxWin;
class s3ComboBox;
class s3ComboBoxWin;
class s3DocWindow;
class s3DocWindowWin;
class s3LineEdit;
class s3LineEditWin;
class s3EditInterface;
class s3PlainTextEditWin;
class s3ListBox;
class s3NoteBook;
class s3NoteBookPageWin;
class s3Pane;
class s3PushButton;
class s3ScrollArea;
class s3Splitter;
class s3SplitterWin;
class s3StaticTextWin;
class s3Table;
class s3TableQt;
class s3TableWin;
class s3ToolBar;
class s3ToolBarWin;
class s3Tree;
class s3TreeQt;
class s3TreeWin;

// Standard edit operations, as the edit menu's actions name them.
enum s3EditOperation {
    s3EditCut = 1,
    s3EditCopy = 2,
    s3EditPaste = 3,
    s3EditDelete = 4,
    s3EditSelectAll = 5,
    s3EditUndo = 6,
    s3EditRedo = 7,
};

class s3IWidget
{
public:
    // Downcasts: each widget class answers its own kind and its bases' kinds.
    virtual s3DocWindow* toDocWindow() { return nullptr; }
    virtual s3ToolBar* toToolBar() { return nullptr; }
    virtual s3NoteBook* toNoteBook() { return nullptr; }
    virtual s3PushButton* toPushButton() { return nullptr; }
    virtual s3Splitter* toSplitter() { return nullptr; }
    virtual s3ComboBox* toComboBox() { return nullptr; }
    virtual s3LineEdit* toLineEdit() { return nullptr; }
    virtual s3ListBox* toListBox() { return nullptr; }
    virtual s3Pane* toPane() { return nullptr; }
    virtual s3ScrollArea* toScrollArea() { return nullptr; }
    virtual s3Table* toTable() { return nullptr; }
    virtual s3TableQt* toTableQt() { return nullptr; }
    virtual s3TreeQt* toTreeQt() { return nullptr; }
    virtual s3CheckBoxWin* toCheckBoxWin() { return nullptr; }
    virtual s3ComboBoxWin* toComboBoxWin() { return nullptr; }
    virtual s3LineEditWin* toLineEditWin() { return nullptr; }
    virtual s3DocWindowWin* toDocWindowWin() { return nullptr; }
    virtual s3NoteBookPageWin* toNoteBookPageWin() { return nullptr; }
    virtual s3SplitterWin* toSplitterWin() { return nullptr; }
    virtual s3StaticTextWin* toStaticTextWin() { return nullptr; }
    virtual s3TableWin* toTableWin() { return nullptr; }
    virtual s3ToolBarWin* toToolBarWin() { return nullptr; }
    virtual s3TreeWin* toTreeWin() { return nullptr; }
    virtual s3PlainTextEditWin* toPlainTextEditWin() { return nullptr; }
    // The entry-field side of an entry field, asked once per field made.
    virtual s3EditInterface* toEditInterface() { return nullptr; }

    virtual ~s3IWidget();

    // Identity and the widget tree.
    virtual bool isNativeWindows() const = 0;
    virtual s3String name() const = 0;
    virtual void setName(const s3String& name) = 0;
    virtual void setParentIWidget(s3IWidget* parent) { m_parentIWidget = parent; }
    virtual s3IWidget* parentIWidget() const { return m_parentIWidget; }
    virtual s3IWidget* topLevelIWidget() = 0;
    virtual QVector<s3IWidget*> children() = 0;

    // Visibility and geometry.
    virtual void setVisible(bool visible) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void update() = 0;
    virtual bool isAncestorOf(const s3IWidget* child) const = 0;
    virtual bool isEnabled() const = 0;
    virtual bool isHidden() const = 0;
    virtual bool isMaximized() const = 0;
    virtual bool isMinimized() const = 0;
    virtual bool isVisible() const = 0;
    virtual bool isWindow() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual void move(const QPoint& pos) = 0;
    virtual void move(int x, int y) = 0;
    virtual void resize(const QSize& size) = 0;
    virtual void resize(int w, int h) = 0;
    virtual void setGeometry(const QRect& rect) = 0;
    virtual void setGeometry(int x, int y, int w, int h) = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual QSize size() const = 0;
    virtual QRect rect() const = 0;
    virtual QSize sizeHint() const = 0;
    virtual QRect geometry() const = 0;
    // The frame rectangle in screen coordinates.
    virtual QRect screenFrameGeometry() const = 0;
    virtual QRect frameGeometry() const = 0;
    virtual QSize frameSize() const = 0;

    // Focus, accessibility, font, cursor and tool tip.
    virtual bool hasFocus() const = 0;
    virtual void setFocus(Qt::FocusReason reason) = 0;
    virtual s3String accessibleName() const = 0;
    virtual void setAccessibleName(const s3String& name) = 0;
    virtual s3String accessibleDescription() const = 0;
    virtual void setAccessibleDescription(const s3String& description) = 0;
    virtual void setFont(const s3Font& font) = 0;
    virtual QCursor cursor() const = 0;
    virtual void setCursor(const QCursor& cursor) = 0;
    virtual s3String toolTip() const = 0;
    virtual void setToolTip(const s3String& tip) = 0;
    virtual bool focusNextPrevChild(bool next) = 0;

    // The widget's Qt object and Qt widget.
    virtual QObject* qObject() = 0;
    virtual const QObject* qObject() const = 0;
    virtual QWidget* qWidget() = 0;
    virtual const QWidget* qWidget() const = 0;

    virtual s3IWidget* firstChild() = 0;
    // Deletes every child that is a widget of the system.
    virtual void deleteChildren() = 0;
    // The widget that the standard edit operations act on.
    virtual s3IWidget* editTarget() = 0;
    virtual bool acceptsTabFocus() const = 0;
    virtual bool acceptsClickFocus() const = 0;
    virtual s3String text() const = 0;
    virtual void setText(const s3String& text) = 0;
    // The caption that a size estimate and the caption search use.
    virtual s3String sizeText() const = 0;
    virtual s3String valueTextForScreenSearch() const = 0;
    virtual bool canDelayNativeCreation() const = 0;
    virtual bool isEditOperationEnabled(int op) = 0;
    virtual void performEditOperation(int op) = 0;
    virtual bool mnemonicEnabled() const = 0;
    virtual QChar mnemonic() const = 0;
    // Alt+letter reached the widget; false when it did nothing.
    virtual bool click() = 0;
    virtual void setWidgetData(const s3WidgetDataItem& data) = 0;

    // Input handler, user events and read-only state.
    virtual s3InputHandlerBase* inputHandler() const = 0;
    virtual void setInputHandler(s3InputHandlerBase* handler) = 0;
    virtual bool eventsOn() const = 0;
    virtual void setReadOnly(bool readOnly) = 0;
    virtual bool isReadOnly() const = 0;
    virtual void readOnlyChanged() = 0;

    // Layout, fonts, stash and tip texts.
    virtual bool setMandatoryIndicatorOnNoteBookPage(bool on);
    virtual void setFontDescriptor(s3RefFontDescriptor* descriptor) { m_fontDescriptor = descriptor; }
    virtual s3RefFontDescriptor* fontDescriptor() const { return m_fontDescriptor; }
    // The widget keeps its cell record and the grid of its children.
    virtual void setLayoutData(std::unique_ptr<s3GridData> data);
    virtual void excludeFromGridLayout();
    virtual s3GridData* layoutData() const { return m_layoutData.get(); }
    virtual void setGridLayout(std::unique_ptr<GridLayout> layout);
    virtual GridLayout* gridLayout() const { return m_gridLayout.get(); }
    virtual bool doLayout(bool flag);
    virtual QSize layoutSizeHint(int width, int height, bool flag);
    virtual bool isStashed() const;
    virtual bool stash(const s3String& context);
    virtual QPoint scrollOffset() const = 0;
    virtual void setTipText(const s3String& text) { m_tipText = text; }
    virtual s3String tipText() const { return m_tipText; }
    virtual s3String tipDetailText() const { return s3String(); }
    virtual bool tipRect(QRect& out) const;
    virtual bool tipTextFromContent(s3String& out) const;
    // Whether the widget's own view scrolls what it shows, so that a layout
    // never shrinks it below its content: a Qt-look scroll area does.
    virtual bool scrollsItsContent() const;
    // Whether the column menu offers to lock columns: the native table and
    // tree always, the Qt look under the experimental switch "lockedColumns".
    virtual bool offersColumnLocking() const;

    // The native window: its trace id, its handle and its message handlers.
    virtual s3String sysId() const = 0;
    virtual WId winId() const = 0;
    virtual void addMessageHandlerNode(const s3MessageHandlerKey& key, s3MessageHandlerCall call, unsigned message) = 0;
    virtual void removeMessageHandlerNode(const s3MessageHandlerKey& key, unsigned message) = 0;

    // Colours; an invalid colour stands for none.
    virtual QColor textColor() const = 0;
    virtual void setTextColor(const QColor& color) = 0;
    virtual QColor backgroundColor() const = 0;
    virtual void setBackgroundColor(const QColor& color) = 0;

    // Handler nodes by receiver and member (message 0: every routed message).
    template <class R>
    void addMessageHandler(R* receiver, s3MessageResult (R::*handler)(const s3NativeMessage&), unsigned message)
    {
        addMessageHandlerNode(s3MakeHandlerKey(receiver, handler), s3MakeHandlerCall(receiver, handler), message);
    }
    template <class R>
    void removeMessageHandler(R* receiver, s3MessageResult (R::*handler)(const s3NativeMessage&), unsigned message)
    {
        removeMessageHandlerNode(s3MakeHandlerKey(receiver, handler), message);
    }

    bool mandatoryIndicatorOnNoteBookPage() const { return m_mandatoryIndicatorOnNoteBookPage; }
    // The widget's font: the descriptor's current font (a temporary one when
    // set), or its configured one; null without a descriptor.
    s3RefFont* refFont(bool current) const;
    // Whether this widget is the one under a point in screen coordinates.
    bool isAtScreenPoint(const s3Point& globalPos) const;

    // Null-safe forms of the downcasts.
    static s3DocWindow* toDocWindow(s3IWidget* w) { return w ? w->toDocWindow() : nullptr; }
    static s3ToolBar* toToolBar(s3IWidget* w) { return w ? w->toToolBar() : nullptr; }
    static s3NoteBook* toNoteBook(s3IWidget* w) { return w ? w->toNoteBook() : nullptr; }
    static s3PushButton* toPushButton(s3IWidget* w) { return w ? w->toPushButton() : nullptr; }
    static s3Splitter* toSplitter(s3IWidget* w) { return w ? w->toSplitter() : nullptr; }
    static s3ComboBox* toComboBox(s3IWidget* w) { return w ? w->toComboBox() : nullptr; }
    static s3LineEdit* toLineEdit(s3IWidget* w) { return w ? w->toLineEdit() : nullptr; }
    static s3ListBox* toListBox(s3IWidget* w) { return w ? w->toListBox() : nullptr; }
    static s3Pane* toPane(s3IWidget* w) { return w ? w->toPane() : nullptr; }
    static s3ScrollArea* toScrollArea(s3IWidget* w) { return w ? w->toScrollArea() : nullptr; }
    static s3Table* toTable(s3IWidget* w) { return w ? w->toTable() : nullptr; }
    static s3TableQt* toTableQt(s3IWidget* w) { return w ? w->toTableQt() : nullptr; }
    static s3TreeQt* toTreeQt(s3IWidget* w) { return w ? w->toTreeQt() : nullptr; }
    static s3CheckBoxWin* toCheckBoxWin(s3IWidget* w) { return w ? w->toCheckBoxWin() : nullptr; }
    static s3ComboBoxWin* toComboBoxWin(s3IWidget* w) { return w ? w->toComboBoxWin() : nullptr; }
    static s3LineEditWin* toLineEditWin(s3IWidget* w) { return w ? w->toLineEditWin() : nullptr; }
    static s3DocWindowWin* toDocWindowWin(s3IWidget* w) { return w ? w->toDocWindowWin() : nullptr; }
    static s3NoteBookPageWin* toNoteBookPageWin(s3IWidget* w) { return w ? w->toNoteBookPageWin() : nullptr; }
    static s3SplitterWin* toSplitterWin(s3IWidget* w) { return w ? w->toSplitterWin() : nullptr; }
    static s3StaticTextWin* toStaticTextWin(s3IWidget* w) { return w ? w->toStaticTextWin() : nullptr; }
    static s3TableWin* toTableWin(s3IWidget* w) { return w ? w->toTableWin() : nullptr; }
    static s3ToolBarWin* toToolBarWin(s3IWidget* w) { return w ? w->toToolBarWin() : nullptr; }
    static s3TreeWin* toTreeWin(s3IWidget* w) { return w ? w->toTreeWin() : nullptr; }

protected:
    explicit s3IWidget(s3IWidget* parent);
    s3IWidget(const s3IWidget&) = delete;
    s3IWidget& operator=(const s3IWidget&) = delete;

private:
    s3IWidget* m_parentIWidget;
    s3RefFontDescriptor* m_fontDescriptor = nullptr;
    std::unique_ptr<s3GridData> m_layoutData;
    std::unique_ptr<GridLayout> m_gridLayout;
    s3String m_tipText;
    bool m_mandatoryIndicatorOnNoteBookPage = false;
};

Q_DECLARE_METATYPE(s3IWidget*)

// Null-safe free functions: null, false, 0 or an empty value for a null widget.
bool s3CastToIWidget(QObject* object, s3IWidget*& out);
bool s3CastToIWidget(const QObject* object, const s3IWidget*& out);
s3IWidget* s3IWidgetOf(QObject* object);
const s3IWidget* s3IWidgetOf(const QObject* object);
inline QObject* s3QObjectOf(s3IWidget* w) { return w ? w->qObject() : nullptr; }
inline const QObject* s3QObjectOf(const s3IWidget* w) { return w ? w->qObject() : nullptr; }
inline QWidget* s3QWidgetOf(s3IWidget* w) { return w ? w->qWidget() : nullptr; }
inline const QWidget* s3QWidgetOf(const s3IWidget* w) { return w ? w->qWidget() : nullptr; }
inline s3IWidget* s3ParentIWidgetOf(const s3IWidget* w) { return w ? w->parentIWidget() : nullptr; }
inline void s3SetParentIWidget(s3IWidget* w, s3IWidget* parent)
{
    if (w)
        w->setParentIWidget(parent);
}
// The document window the widget belongs to.
s3DocWindow* s3DocWindowOfWidget(s3IWidget* w);
// The class name of the widget's dynamic type.
s3String s3IWidgetClassName(const s3IWidget* w);
// The widget's native handle as "0x" and 8 hex digits; "nullptr" for null.
s3String s3IWidgetTraceName(const s3IWidget* w);
// The widget's name and class for traces: "name (Class)"; "nullptr" for null.
s3String s3IWidgetTraceText(const s3IWidget* w);
inline WId s3WinIdOf(const s3IWidget* w) { return w ? w->winId() : 0; }
inline GridLayout* s3GridLayoutOf(const s3IWidget* w) { return w ? w->gridLayout() : nullptr; }
inline s3GridData* s3LayoutDataOf(const s3IWidget* w) { return w ? w->layoutData() : nullptr; }
inline bool s3DoLayoutOf(s3IWidget* w, bool flag) { return w ? w->doLayout(flag) : false; }
inline QSize s3LayoutSizeHintOf(s3IWidget* w, int width, int height, bool flag)
{
    return w ? w->layoutSizeHint(width, height, flag) : QSize();
}
// The one checked downcast this layer can make; the other kinds bring theirs.
bool s3CastToTree(s3IWidget* w, s3Tree*& out);

// The mandatory-field indicator of the notebook page around a widget; the
// notebook family sets the function that updates it.
using s3MandatoryIndicatorUpdate = void (*)(s3IWidget* widget);
void s3SetMandatoryIndicatorUpdate(s3MandatoryIndicatorUpdate update);
void s3UpdateNoteBookPageMandatoryIndicator(s3IWidget* widget);

// Maps a screen point in place into the widget's coordinates; false for a
// missing widget or native window.
bool s3MapFromGlobal(const s3IWidget* w, QPoint& point);
bool s3MapToGlobal(const s3IWidget* w, QPoint& point);

// A widget's own s3IWidget side, where a Qt base has functions of the same
// names. Constructors call through it: clang takes a call on a cast "this"
// for one on the still unfinished interface.
inline s3IWidget* s3AsIWidget(s3IWidget* widget) { return widget; }
