#pragma once

// The push button of the native look: a "BUTTON" control that shows its type
// icon from a shared image list while visual styles are on, and draws itself
// (frame, pressed and default looks, icon, text, focus) as an owner-drawn
// button otherwise. A BM_CLICK sent to it does nothing.
#include "widget/button/s3pushbutton.h"

#include <platform/commctrl.h>

#include <memory>

// One image list per button type, shared by every native button.
class s3PushButtonImageListData
{
public:
    explicit s3PushButtonImageListData(int type);
    ~s3PushButtonImageListData();
    s3PushButtonImageListData(const s3PushButtonImageListData&) = delete;
    s3PushButtonImageListData& operator=(const s3PushButtonImageListData&) = delete;

    HIMAGELIST imageList() const { return m_imageList; }
    int imageCount() const;

private:
    HIMAGELIST m_imageList = nullptr;
    UINT m_flags = 0;
};
using s3PushButtonImageList = std::shared_ptr<s3PushButtonImageListData>;

class s3PushButtonWin : public s3PushButton
{
public:
    s3PushButtonWin(s3IWidget* parent, const QRect& geometry, const s3String& text, bool readOnly, bool readOnlyAendern,
                    bool withInputHandler = true);
    // Owner draw goes first, and with it the draw handler at the parent.
    ~s3PushButtonWin() override;

    void setVisible(bool visible) override;
    void setButtonType(int type) override;
    void setDefaultButton(bool on) override;
    // Switches owner draw; false when nothing changed.
    virtual bool setOwnerDraw(bool on);
    bool ownerDraw() const { return m_ownerDraw; }
    // Paints icon and text into the content rectangle of an owner-drawn button.
    virtual void drawContent(const DRAWITEMSTRUCT& item, const RECT& rect);

    bool canDelayNativeCreation() const override { return true; }
    void setWidgetData(const s3WidgetDataItem& data) override;
    LRESULT defaultProc(const s3NativeMessage& msg) override;

    // The shared image list of a button type, made on first use; built anew
    // once the theme's button icons were cleared.
    static s3PushButtonImageList imageListData(int type);

protected:
    // The base only; the look's constructor finishes with finish.
    s3PushButtonWin(s3IWidget* parent, bool);
    // Creates the native window unless that waits for the first show.
    void createNow();

private:
    void updateImage();
    LRESULT drawItem(const s3NativeMessage& msg);

    bool m_ownerDraw = false;
    s3PushButtonImageList m_imageList; // the list the button shows, kept while shown
};
