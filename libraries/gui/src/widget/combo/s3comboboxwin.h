#pragma once

// The combo box of the native look: the combo-box operations on a drop-down
// list control. Every item keeps its value (or, with icons, its whole text)
// as a string of its own in the item data. While the list is open the control
// tells each step; the box reports the choice once, when the list closes, and
// puts back the item of the opening when the list was cancelled or the window
// took no events. Items with icons are drawn here. The control has no edit
// field of its own: an editable box lays a borderless native line edit over
// its text area, a read-only one its text field (s3ComboText), which is shown
// only while the box is read-only.
#include "widget/combo/s3combobox.h"

#include <core/s3range.h>

class s3ComboText;
class s3LineEditWin;

class s3ComboBoxWin : public s3ComboBox
{
    Q_OBJECT
public:
    s3ComboBoxWin(s3IWidget* parent, const QRect& geometry, int maxVisibleItems, bool editable, bool hasIcons,
                  s3RefFontDescriptor* font, bool readOnly, bool readOnlyChange);
    ~s3ComboBoxWin() override;

    s3ComboBoxWin* toComboBoxWin() override { return this; }

    void setChildInfo(const s3ChildInfo& childInfo) override;
    void setItems(const QStringList& items) override;
    s3String itemTextAt(int index) const override;
    s3String itemValueAt(int index) const override;
    void insertItemAt(int index, const s3String& text, const s3String& value) override;
    void setCurrentItem(int index) override;
    void selectItemText(const s3String& text) override;
    bool isPopupVisible() const override { return m_dropped; }
    int currentItem() const override;
    void removeItemAt(int index) override;
    void clearItems() override;
    int itemCount() const override;

    void showPopup() override;
    void hidePopup() override;

    // Items keep their text instead of their value (the search box of the
    // object selection); the previous setting.
    bool setTextAsValue(bool on);
    bool isTextAsValue() const { return m_textAsValue; }
    s3String itemIconName(int index) const;
    // What a text is compared with: the data string in text-as-value mode.
    s3String itemCompareText(int index) const;

    // The overlays: the line edit of an editable box, the text field of one
    // that is not; null otherwise.
    s3LineEditWin* overlayLineEdit() const;
    s3ComboText* overlayText() const;
    // Lays the overlay over the control's text area.
    void resizeOverlayWindow();

    s3String text() const override;
    void readOnlyChanged() override;
    void setVisible(bool visible) override;
    void setFocus(Qt::FocusReason reason) override;
    void setToolTip(const s3String& tip) override;
    LRESULT defaultProc(const s3NativeMessage& msg) override;

    LRESULT dropDownHandler(const s3NativeMessage& msg);
    LRESULT closeUpHandler(const s3NativeMessage& msg);
    LRESULT selEndCancelHandler(const s3NativeMessage& msg);
    LRESULT selectHandler(const s3NativeMessage& msg);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void createEditOverlay(s3RefFontDescriptor* font, bool readOnly, bool readOnlyChange);
    void createTextOverlay(s3RefFontDescriptor* font, bool readOnly, bool readOnlyChange);
    // The line edit shows the current item's text; taken over as the field's
    // unchanged value when the program chose the item.
    void showCurrentInLineEdit(bool takeOver);
    s3MessageResult mouseDownHandler(const s3NativeMessage& msg);
    s3MessageResult keyDownHandler(const s3NativeMessage& msg);
    LRESULT drawItem(const s3NativeMessage& msg);
    void setItemDataString(int index, const s3String& text);
    const s3String* itemDataString(int index) const;
    void updateDroppedWidth(int width);
    void formatDescriptorColumns();
    int textWidth(const s3String& text) const;
    LRESULT send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    void traceWin(const char* method, const s3String& text) const;

    s3IWidget* m_winOverlay = nullptr;
    int m_overlayLeft = 0;
    int m_overlayTop = 0;
    int m_overlayRight = 0;
    int m_overlayBottom = 0;
    int m_maxItemWidth = 0;
    bool m_itemsChanged = false;
    bool m_textAsValue = false;
    bool m_dropped = false;
    bool m_selChanged = false;
    bool m_selCanceled = false;
    int m_indexAtDropDown = 0;
    s3Range m_editSelection{-1, -1};
};
