/*
 * Builds and caches the type icons and turns a Qt click into a call of the input handler. The
 * constructors end in init, which sets text and geometry before it creates the handler and applies
 * the read-only state. Icons are looked up by size and then by type in a cache all buttons share;
 * clearing it raises a generation number by which lists derived from the icons notice that they
 * are stale. The clicked signal goes through the virtual onClicked, so a derived button can
 * replace the reaction.
 */
#include "widget/button/s3pushbutton.h"

#include "event/s3inputhandlerbase.h"
#include "frame/s3docwindow.h"
#include "gdi/s3webfontreader.h"
#include "widget/s3widgetdataitem.h"

#include <core/s3imageloader.h>
#include <core/s3systemqueries.h>
#include <core/s3themeconfig.h>

#include <QKeySequence>

namespace {

struct TypeName
{
    int type;
    const char* name;
};

// The order in which a size's icons are built.
const TypeName kTypes[] = {
    {s3PushButton::DbObject, "dbobject"},
    {s3PushButton::DbObjectLine, "dbobjectline"},
    {s3PushButton::Date, "date"},
    {s3PushButton::FileName, "filename"},
    {s3PushButton::ShowSearchKey, "showsearchkey"},
    {s3PushButton::DynamicSelection, "dynamicselection"},
    {s3PushButton::DocumentNew, "documentnew"},
    {s3PushButton::DocumentOpen, "documentopen"},
    {s3PushButton::Link, "link"},
    {s3PushButton::SubScreen, "subscreen"},
};

QHash<QSize, QHash<int, QIcon>>& iconCache()
{
    static QHash<QSize, QHash<int, QIcon>> cache;
    return cache;
}

// Rises with each clearing of the cache; the native image lists store the value they were built at
// and compare.
int g_iconGeneration = 0;

// One mode's pixmap: from the icon web font in the theme's colour, else the
// set's image with the mode's suffix.
QPixmap modePixmap(const s3String& name, const s3String& baseName, const QSize& size, int colorId, int suffixId)
{
    const QColor color = s3ThemeColor(colorId);
    // The choice is made for each mode: a valid theme colour selects the web font and leaves
    // baseName unused, an invalid one selects the image file.
    if (color.isValid())
        return s3WebFontIconPixmap(s3WebFontReader::instance(), name, color, size);
    s3ImageLoader loader(false);
    if (!loader.loadImage(baseName + s3ThemeString(suffixId), false))
        return QPixmap();
    return loader.pixmap(size);
}

} // namespace

s3PushButton::s3PushButton(s3IWidget* parent) : s3Widget<s3PushButtonKind>(parent)
{
    connect(this, &QAbstractButton::clicked, this, [this] { onClicked(); });
}

s3PushButton::s3PushButton(s3IWidget* parent, const QRect& geometry, const s3String& text, bool readOnly,
                           bool readOnlyAendern, bool withInputHandler)
    : s3PushButton(parent)
{
    init(geometry, text, readOnly, readOnlyAendern, withInputHandler);
}

s3PushButton::~s3PushButton()
{
    s3ReleaseChildInfo(this, m_childInfo);
}

void s3PushButton::init(const QRect& geometry, const s3String& text, bool readOnly, bool readOnlyAendern,
                        bool withInputHandler, s3ControlHandler handler, bool flag)
{
    setText(text);
    setGeometry(geometry);
    // Derived buttons that need another kind of handler pass false and create their own
    // afterwards. Without a handler readOnlyChanged leaves the enabled state alone.
    if (withInputHandler)
        s3MakeControlHandler(handler, this, s3ScreenFontDescriptor(), readOnly, readOnlyAendern, flag, &m_childInfo);
    readOnlyChanged();
}

void s3PushButton::setChildInfo(const s3ChildInfo& info)
{
    s3TakeChildInfo(this, m_childInfo, info, true);
}

void s3PushButton::setButtonType(int type)
{
    if (type == m_buttonType)
        return;
    m_buttonType = type;
    // A type without an entry, such as 0, yields a null icon, which removes the one shown before.
    setIcon(buttonTypeIcon(type, iconSize()));
    QPushButton::setIconSize(iconSize());
}

void s3PushButton::setDefaultButton(bool on)
{
    if (isDefault() != on)
        QPushButton::setDefault(on);
}

void s3PushButton::onClicked()
{
    if (focusPolicy() != Qt::NoFocus && !hasFocus())
        setFocus(Qt::OtherFocusReason);
    if (s3InputHandlerBase* handler = inputHandler())
        handler->click();
}

QIcon s3PushButton::buttonTypeIcon(int type, const QSize& size)
{
    auto& cache = iconCache();
    auto it = cache.find(size);
    // The first request for a size builds the icons of all types, so later ones are plain lookups.
    // Null icons are cached too and stay until the cache is cleared.
    if (it == cache.end()) {
        QHash<int, QIcon> icons;
        for (const TypeName& t : kTypes)
            icons.insert(t.type, buttonIcon(s3String(t.name), size, t.type == DocumentOpen));
        it = cache.insert(size, icons);
    }
    return it->value(type);
}

QIcon s3PushButton::buttonIcon(const s3String& name, const QSize& size, bool marked)
{
    const s3String set = s3ThemeString(nameButtonIconSet);
    if (set.isEmpty())
        return QIcon();
    // With the set "plain" and the name "date" this gives "icon:plain/16x16/button/date_16x16";
    // modePixmap appends the mode's suffix.
    const s3String baseName = s3String("icon:%1/16x16/button/%2_16x16").arg(set, name);
    QIcon icon;
    const QPixmap normal = modePixmap(name, baseName, size, marked ? colorButtonIconMarked : colorButtonIconNormal,
                                      marked ? suffixButtonIconModeMarked : suffixButtonIconModeNormal);
    if (!normal.isNull())
        icon.addPixmap(normal, QIcon::Normal, QIcon::Off);
    const QPixmap disabled = modePixmap(name, baseName, size, colorButtonIconDisabled, suffixButtonIconModeDisabled);
    // Without a disabled pixmap Qt derives one from the normal pixmap.
    if (!disabled.isNull())
        icon.addPixmap(disabled, QIcon::Disabled, QIcon::Off);
    return icon;
}

void s3PushButton::clearButtonTypeIconCache()
{
    iconCache().clear();
    ++g_iconGeneration;
}

int s3PushButton::iconCacheGeneration()
{
    return g_iconGeneration;
}

// With the 16x16 icon the smallest height is 20. An icon-only button of 10x24 becomes 24x24: first
// 22 wide, then as wide as it is high. One with text of 60x18 becomes 80x20, that is 60 + 16 + (20
// - 16), so the height has to be settled before the width.
void s3PushButton::adjustButtonSize(QSize& size, bool iconOnly)
{
    const int minHeight = iconSize().height() + 4;
    const int minWidth = iconSize().width() + 6;
    if (size.height() < minHeight)
        size.setHeight(minHeight);
    if (iconOnly) {
        if (size.width() < minWidth)
            size.setWidth(minWidth);
        if (size.width() < size.height())
            size.setWidth(size.height());
    } else {
        size.setWidth(size.width() + iconSize().width() + (size.height() - iconSize().height()));
    }
}

void s3PushButton::setText(const s3String& text)
{
    // Qt derives a shortcut from an ampersand in the text, so the shortcut can only be cleared
    // after the text is set.
    s3Widget::setText(text);
    // Mnemonics are the document window's, never Qt shortcuts.
    if (!shortcut().isEmpty())
        setShortcut(QKeySequence());
}

bool s3PushButton::mnemonicEnabled() const
{
    return isVisible() && isEnabled();
}

bool s3PushButton::click()
{
    setFocus(Qt::OtherFocusReason);
    // Qt emits clicked from here, which leads to onClicked; on a disabled button it emits nothing,
    // yet the result is still true.
    QAbstractButton::click();
    return true;
}

void s3PushButton::setWidgetData(const s3WidgetDataItem& data)
{
    setTipText(data.tipText());
    // Only an image-reference field (flag 0x40) shows the image its value names.
    if (!(m_childInfo.m_s3Item.m_flags & 0x40) || data.value() == m_imageName)
        return;
    // The name is stored before loading, so an image that fails to load leaves the button without
    // an icon and is not tried again for the same value.
    m_imageName = data.value();
    QIcon icon;
    if (!m_imageName.isEmpty()) {
        s3ImageLoader loader(false);
        if (loader.loadImage(m_imageName, false))
            icon = QIcon(loader.pixmap(iconSize()));
    }
    setIcon(icon);
    QPushButton::setIconSize(iconSize());
}

void s3PushButton::readOnlyChanged()
{
    // A read-only button is disabled; the focus then leaves it.
    if (inputHandler())
        setEnabled(!isReadOnly());
}

void s3PushButton::setTipText(const s3String& text)
{
    if (!(m_childInfo.m_s3Item.m_flags & 0x01))
        s3Widget::setTipText(text);
}

bool s3PushButton::tipTextFromContent(s3String& out) const
{
    out = text();
    s3RemoveMnemonics(out);
    // The caption serves as a tip only when it does not fit; the mnemonic marks are removed first,
    // since they are not part of the visible text.
    return s3IsTextTruncated(this, out, Qt::AlignHCenter | Qt::AlignVCenter, QMargins());
}

void s3SetPushButtonDefault(s3PushButton* button, bool on)
{
    if (button)
        button->setDefaultButton(on);
}

void s3SetDefaultPushButton(s3PushButton* button)
{
    if (button == nullptr)
        return;
    if (s3DocWindow* frame = s3DocWindowOfWidget(button))
        frame->setDialogDefaultButton(button);
}
