#pragma once

// The push button of the Qt look, and what push buttons of both looks share:
// a text with a mnemonic that the document window handles (never a Qt
// shortcut), the icon of one of the ten special button types from a cache that
// tables and native buttons share, an image named by the value of an
// image-reference field, and the default-button state. A click goes to the
// button's input handler; the native look derives from this class.
#include "model/s3childinfo.h"
#include "widget/s3controlsupport.h"
#include "widget/s3widget.h"

#include <QHash>
#include <QIcon>

class s3PushButton : public s3Widget<s3PushButtonKind>
{
    Q_OBJECT
public:
    // The special button types; any other number shows no icon.
    enum ButtonType {
        NoType = 0,
        DbObject = 1,
        DbObjectLine = 2,
        Date = 3,
        FileName = 4,
        DocumentNew = 5,
        DocumentOpen = 6,
        Link = 7,
        ShowSearchKey = 8,
        DynamicSelection = 9,
        SubScreen = 10,
    };

    // readOnly, readOnlyAendern: the layout's READONLY and READONLY_AENDERN;
    // without an input handler the button reports no click.
    s3PushButton(s3IWidget* parent, const QRect& geometry, const s3String& text, bool readOnly, bool readOnlyAendern,
                 bool withInputHandler = true);
    // Leaves its event model first.
    ~s3PushButton() override;

    s3PushButton* toPushButton() override { return this; }

    // Registers the button under the record and names it.
    void setChildInfo(const s3ChildInfo& info);
    s3ChildInfo* childInfo() { return &m_childInfo; }
    int buttonType() const { return m_buttonType; }
    s3String imageName() const { return m_imageName; }

    virtual void setButtonType(int type);
    virtual void setDefaultButton(bool on);
    // Every click: the button takes the focus, and its handler reports the click.
    virtual void onClicked();

    // The icon of a button type in a size, built once per size for all types.
    static QIcon buttonTypeIcon(int type, const QSize& size);
    // The icon of a name from the theme's button icon set: web-font icons in
    // the theme's icon colours, else the set's images; null without a set.
    static QIcon buttonIcon(const s3String& name, const QSize& size, bool marked);
    static QSize iconSize() { return QSize(16, 16); }
    // The theme changed: icons (and the native buttons' image lists) are
    // built anew on their next request.
    static void clearButtonTypeIconCache();
    // Counts the clearings, so that caches built from the icons know their age.
    static int iconCacheGeneration();
    // The smallest size of a button with a type icon (beside its text, or alone).
    static void adjustButtonSize(QSize& size, bool iconOnly);

    void setText(const s3String& text) override;
    bool mnemonicEnabled() const override;
    bool click() override;
    void setWidgetData(const s3WidgetDataItem& data) override;
    void readOnlyChanged() override;
    void setTipText(const s3String& text) override;
    bool tipTextFromContent(s3String& out) const override;

protected:
    // The base only; the look's constructor finishes with init.
    explicit s3PushButton(s3IWidget* parent);
    // Text, geometry, the input handler of the kind (none when not wanted)
    // and the read-only state; flag: the handler's further layout flag.
    void init(const QRect& geometry, const s3String& text, bool readOnly, bool readOnlyAendern, bool withInputHandler,
              s3ControlHandler handler = s3ControlHandler::PushButton, bool flag = false);
    void setButtonTypeValue(int type) { m_buttonType = type; }

private:
    int m_buttonType = 0;
    s3ChildInfo m_childInfo;
    s3String m_imageName;
};

// The document window moves its default button with it; null-safe.
void s3SetPushButtonDefault(s3PushButton* button, bool on);
// Makes the button its document window's default button, the one Return
// presses; nothing when it has no window.
void s3SetDefaultPushButton(s3PushButton* button);
