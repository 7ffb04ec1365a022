#pragma once

// The combo box of screens: a drop-down list of items, each with a display
// text, a value and, when the box has icons, an image named in the item
// text's second line. Object lists show their number, word and rest in
// columns of the open list. The Qt look is this class; the native look
// (s3ComboBoxWin) answers the same operations on a drop-down list control.
// A choice of the user is one Selection event; a choice made while the
// window takes no events snaps back.
#include "model/s3childinfo.h"
#include "widget/s3widget.h"

#include <QStringList>

class QFrame;
class s3ComboBoxLineEdit;
class s3ComboBoxPopup;
class s3DbObjectDescriptor;
class s3KeyCombination;
class s3RefFontDescriptor;

class s3ComboBox : public s3Widget<s3ComboBoxKind>
{
    Q_OBJECT
public:
    // readOnly and readOnlyChange: the layout's READONLY and READONLY_AENDERN;
    // a null font descriptor means the screen's general one.
    s3ComboBox(s3IWidget* parent, const QRect& geometry, int maxVisibleItems, bool editable, bool hasIcons,
               s3RefFontDescriptor* font, bool readOnly, bool readOnlyChange);
    ~s3ComboBox() override;

    s3ComboBox* toComboBox() override { return this; }

    // The combo-box operations; the native look replaces every one.
    virtual void setChildInfo(const s3ChildInfo& childInfo);
    // Replaces all items; none is current afterwards.
    virtual void setItems(const QStringList& items);
    virtual s3String itemTextAt(int index) const;
    virtual s3String itemValueAt(int index) const;
    virtual void insertItemAt(int index, const s3String& text, const s3String& value);
    virtual void setCurrentItem(int index);
    // The first item with exactly this text, else the first that starts with
    // it (case-sensitively); an editable box shows an unknown text as typed.
    virtual void selectItemText(const s3String& text);
    virtual bool isPopupVisible() const;
    virtual int currentItem() const;
    virtual void removeItemAt(int index);
    virtual void clearItems();
    virtual int itemCount() const;

    // Puts an object at the top of the list (below an empty first entry,
    // whose list then loses the same object further down) and selects it.
    void insertDbObjectDescriptorItem(const s3DbObjectDescriptor& descriptor);
    void setDescriptorColumns();
    bool hasIcons() const { return m_hasIcons; }
    bool hasDescriptorColumns() const { return m_descriptorColumns; }
    const s3ChildInfo& childInfo() const { return m_childInfo; }

    // F4 and Alt+Up/Down open and close the list, Down only opens it, Pause
    // only closes it.
    static bool isShowPopupShortcut(const s3KeyCombination& key);
    static bool isHidePopupShortcut(const s3KeyCombination& key);
    // True when the key was used (or swallowed while events are off).
    bool handlePopupKey(const s3KeyCombination& key);

    void showPopup() override;
    void hidePopup() override { QComboBox::hidePopup(); }

    // The widget interface.
    s3String text() const override;
    s3String valueTextForScreenSearch() const override;
    bool acceptsTabFocus() const override;
    bool isEditOperationEnabled(int op) override;
    void performEditOperation(int op) override;
    void setWidgetData(const s3WidgetDataItem& data) override;
    void readOnlyChanged() override;

    s3ComboBoxPopup* popup() const { return m_popup; }
    s3ComboBoxLineEdit* comboLineEdit() const { return m_lineEdit; }

signals:
    void itemSelectionChanged();

protected:
    // Only the base and the members: the native look builds the rest itself.
    s3ComboBox(s3IWidget* parent, bool hasIcons);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    int textRole() const;
    void traceLine(const char* method, const s3String& text) const;

    s3ChildInfo m_childInfo;
    s3ComboBoxPopup* m_popup = nullptr;
    s3ComboBoxLineEdit* m_lineEdit = nullptr;
    bool m_hasIcons = false;
    bool m_descriptorColumns = false;
    int m_lastIndex = -1;
    QFrame* m_popupFrame = nullptr;

private:
    void makeEditable();
    void slotActivated(int index);
};

// The editor of a table cell with a list of choices: it opens its list right
// after it is shown unless a key came first, and tells when an open list
// closed and when the first key was pressed.
class s3TableComboBox : public s3ComboBox
{
    Q_OBJECT
public:
    s3TableComboBox(QWidget* parent, bool hasIcons);
    void showPopup() override;
    void hidePopup() override;

signals:
    void aboutToShow();
    void closed();
    void keyPressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool m_keyPressed = false;
};
