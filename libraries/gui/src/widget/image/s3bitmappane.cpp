/*
 * Finds an image by name, keeps it in the loader and draws it at its own size or fitted to the
 * pane. setImage tries the standard icons first and then the loader, and leaves either an empty
 * text or the loader's error text in the label. Painting asks drawPixmap first and falls back to
 * the label, which then shows that text. Scaled colour images are stretched while painting;
 * one-bit images go through zoomImage, which caches its result in m_zoomed until the image or the
 * target size changes.
 */
#include "widget/image/s3bitmappane.h"

#include "event/s3inputhandlerbase.h"
#include "gdi/s3styledrawing.h"
#include "gdi/s3webfontreader.h"
#include "widget/s3widgetdataitem.h"

#include <core/s3appidentity.h>
#include <core/s3color.h>
#include <core/s3imagenames.h>
#include <core/s3standardicons.h>
#include <core/s3stopwatch.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3themeconfig.h>

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QScreen>
#include <QStyle>

namespace {

// Writes to the test log only under flag 172. The callers build their text before the call, so
// that work is done even when the flag is off.
void trace(const s3String& function, const s3String& text)
{
    if (glob::testFlags()->contains(172))
        s3TestausProxy::instance()->write(function + text);
}

} // namespace

s3BitmapPane::s3BitmapPane(s3IWidget* parent, const QRect& geometry, bool transparent, bool viewable,
                           bool withInputHandler)
    : s3Widget<s3TextPaneKind>(parent), m_imageLoader(transparent)
{
    setGeometry(geometry);
    if (withInputHandler)
        s3MakeControlHandler(s3ControlHandler::BitmapPane, this, s3ScreenFontDescriptor(), false, false, viewable,
                             &m_childInfo);
}

s3BitmapPane::~s3BitmapPane()
{
    deleteChildren();
    s3ReleaseChildInfo(this, m_childInfo);
}

void s3BitmapPane::setChildInfo(const s3ChildInfo& info)
{
    s3TakeChildInfo(this, m_childInfo, info, true);
}

bool s3BitmapPane::setImage(const s3String& imageName)
{
    // zoomImage recognises its cached copy by size alone. Without this reset a new image fitted to
    // the same size would be drawn as the old one.
    m_zoomed = s3Pixmap();
    bool found = false;
    const s3Pixmap icon = iconForImageName(imageName);
    if (!icon.isNull()) {
        // The icon is stored in the loader under its name, so imageName(), pixmap() and the paint
        // code work alike for icons and loaded images.
        m_imageLoader.setImage(icon, imageName);
        found = true;
    } else {
        found = m_imageLoader.loadImage(imageName, false);
    }
    // Clearing the text on success removes the error of an earlier failed load.
    setText(found ? s3String() : m_imageLoader.errorText());
    update();
    trace("s3BitmapPane::setImage",
          s3String("() this=%1%2").arg(s3String::hex(this), s3FormatKeyValue("isValid", found) + s3FormatKeyValue("imageName", imageName)));
    return found;
}

bool s3BitmapPane::resizeToImage(const QSize& maximum)
{
    QSize size = pixmapSize();
    if (!size.isValid() || size.isEmpty())
        return false;
    // Each side is limited on its own, without keeping the aspect ratio: an 800x600 image with a
    // maximum of 500x0 gives 500x600.
    if (maximum.width() > 0)
        size.setWidth(std::min(size.width(), maximum.width()));
    if (maximum.height() > 0)
        size.setHeight(std::min(size.height(), maximum.height()));
    // A pane that is its own window has no surrounding window to adjust, so it is refused.
    QWidget* window = qWidget()->window();
    if (!window || window == qWidget())
        return false;
    // The window grows or shrinks by the pane's change, inside the available screen.
    QSize target = window->size() + (size - this->size());
    // For example, a 400x300 window with a 100x100 pane and a 300x200 image is asked to become
    // 600x400, cut to the available screen size. Only the window is resized here, not the pane.
    if (const QScreen* screen = window->screen())
        target = target.boundedTo(screen->availableGeometry().size());
    window->resize(target);
    return true;
}

// Picks the icon in steps: the application logo for its own name, then a web-font icon for the
// four coloured names, then the standard icon. A null result makes setImage try the loader with
// the same name.
s3Pixmap s3BitmapPane::iconForImageName(const s3String& name)
{
    if (!name.startsWith(QLatin1String("IDI_"), Qt::CaseInsensitive))
        return s3Pixmap();
    // The prefix is taken in any letter case, so is the rest: "idi_error" is the error icon.
    const s3String imageName = name.toUpper();
    int size = s3ThemeNumber(sizeMessageBoxIcon);
    // A theme size below 1 counts as not set, and the message box icon size is used instead.
    if (size < 1)
        size = s3MessageBoxIconSize();
    if (imageName == QLatin1String("IDI_VOZU")) {
        QIcon logo = QApplication::windowIcon();
        // Before the application has taken its icon, the product's own of the resources.
        if (logo.isNull() && !glob::appIdentity()->isActive())
            for (int edge : {16, 20, 24, 32, 48, 256})
                logo.addFile(QStringLiteral(":/corporate/corporate/icon/vozu-%1x%1-32.png").arg(edge), QSize(edge, edge));
        return s3Pixmap(logo.pixmap(size, size));
    }
    struct Colored
    {
        const char* name;
        int colorId;
    };
    static const Colored kColors[] = {
        {"IDI_ERROR", colorMessageBoxIconError},
        {"IDI_WARNING", colorMessageBoxIconWarning},
        {"IDI_INFORMATION", colorMessageBoxIconInformation},
        {"IDI_QUESTION", colorMessageBoxIconQuestion},
    };
    for (const Colored& c : kColors) {
        if (imageName != QLatin1String(c.name))
            continue;
        const QColor color = s3ThemeColor(c.colorId);
        // An invalid theme colour or a missing web-font icon is no failure: the loop ends without
        // a result and the standard icon below is taken.
        if (color.isValid()) {
            // Cutting the four characters of "IDI_" and lowering the rest gives the web-font name:
            // "IDI_ERROR" becomes "error".
            const s3Pixmap icon = s3WebFontIconPixmap(s3WebFontReader::instance(), imageName.mid(4).toLower(), color,
                                                      QSize(size, size));
            if (!icon.isNull())
                return icon;
        }
    }
    const QIcon icon = s3StandardIcons::icon(imageName);
    if (icon.isNull())
        return s3Pixmap();
    return s3Pixmap(icon.pixmap(size, size, QIcon::Normal, QIcon::Off));
}

void s3BitmapPane::setWidgetData(const s3WidgetDataItem& data)
{
    setTipText(data.tipText());
    setImage(data.value());
}

void s3BitmapPane::doubleClicked()
{
    if (!eventsOn())
        return;
    const s3String name = imageName();
    // Empty panes and icon names leave before the focus moves, so a double click on them changes
    // nothing.
    if (name.isEmpty() || s3IsIconName(name))
        return;
    setFocus(Qt::OtherFocusReason);
    // Moving the focus can run other handlers at once, and these may switch the events off, so the
    // state is asked again before the input handler is called.
    if (!eventsOn())
        return;
    if (s3InputHandlerBase* handler = inputHandler())
        handler->doubleClicked();
}

void s3BitmapPane::mouseDoubleClickEvent(QMouseEvent*)
{
    doubleClicked();
}

bool s3BitmapPane::marksEmptyPanes()
{
    return glob::testFlags()->contains(201) || glob::testFlags()->contains(231);
}

void s3BitmapPane::paintEvent(QPaintEvent* event)
{
    // An empty pane returns without calling the label's painting, so apart from the test marking
    // nothing is drawn.
    if (imageName().isEmpty()) {
        if (marksEmptyPanes()) {
            QPainter painter(this);
            const QColor background = backgroundColor().isValid() ? backgroundColor() : palette().color(QPalette::Window);
            // The second rectangle lies 4 pixels inside the first, which leaves a visible border
            // of the first colour.
            painter.fillRect(rect(), s3ShiftColor(background, 48));
            painter.fillRect(rect().adjusted(4, 4, -4, -4), s3ShiftColor(background, 8));
        }
        return;
    }
    if (!drawPixmap())
        QLabel::paintEvent(event);
}

void s3BitmapPane::resizeEvent(QResizeEvent*)
{
    doLayout(false);
}

// Returns false only when the loader holds no pixmap; that is the sign for paintEvent to let the
// label draw its text.
bool s3BitmapPane::drawPixmap()
{
    const s3Pixmap pix = m_imageLoader.pixmap();
    if (pix.isNull())
        return false;
    QPainter painter(this);
    if (hasScaledContents()) {
        // The image is fitted with its aspect ratio kept and then placed by the label's alignment:
        // 200x100 in a 100x100 pane becomes 100x50, and a vertically centred one starts at row 25.
        const QSize fitted = pix.size().scaled(painter.viewport().size(), Qt::KeepAspectRatio);
        const QRect target = QStyle::alignedRect(layoutDirection(), alignment(), fitted, painter.viewport());
        if (pix.depth() > 1) {
            // Colour images are scaled by the painter while drawing, never into a copy.
            s3StopWatch watch;
            // The window is set to the image's rectangle and the viewport to the target, so
            // drawing at (0,0) in image coordinates fills exactly the target.
            painter.setViewport(target);
            painter.setWindow(pix.rect());
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter.drawPixmap(0, 0, pix);
            trace("s3BitmapPane::drawPixmap", s3String("(this=%1): image='%2' zoomed smooth (%3,%4) --> (%5,%6), t=%7 ms")
                                                  .arg(s3String::hex(this), imageName(), QString::number(pix.width()),
                                                       QString::number(pix.height()), QString::number(target.width()),
                                                       QString::number(target.height()), QString::number(watch.elapsed())));
        } else if (zoomImage(target.size())) {
            painter.drawPixmap(target.topLeft(), m_zoomed);
        }
    } else if (QStyle* s = QWidget::style()) {
        s->drawItemPixmap(&painter, rect(), int(QStyle::visualAlignment(layoutDirection(), alignment())), pix);
    }
    return true;
}

// Makes m_zoomed hold the current image at the target size and returns whether it does. The target
// is expected to have the image's aspect ratio already, since the scaling keeps that ratio and the
// cache is compared with the full target size.
bool s3BitmapPane::zoomImage(const QSize& target)
{
    // Without scaling, or with an empty target, the cached copy is dropped as well, so it does not
    // hold memory.
    if (!hasScaledContents() || target.isEmpty()) {
        m_zoomed = s3Pixmap();
        return false;
    }
    if (!m_zoomed.isNull() && m_zoomed.size() == target)
        return true;
    s3StopWatch watch;
    const s3Pixmap pix = m_imageLoader.pixmap();
    bool smooth = false;
    // Only one-bit images are smoothed here. Deeper ones come from the native pane, take the fast
    // scaling below and are then drawn in halftone mode.
    if (pix.depth() == 1) {
        m_zoomed = s3Pixmap(pix.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        smooth = !m_zoomed.isNull();
        if (!smooth) {
            // A large image is first halved quickly, then scaled smoothly.
            const int hw = (pix.width() + 1) / 2;
            const int hh = (pix.height() + 1) / 2;
            // Halving is worth a try only while the half is still more than twice the target on
            // both sides. A 4001x3001 image halves to 2001x1501, which passes for a target of
            // 1000x750; a 4000x3000 one halves to 2000x1500 and does not.
            if (hw > 2 * target.width() && hh > 2 * target.height()) {
                const QPixmap half = pix.scaled(hw, hh, Qt::IgnoreAspectRatio, Qt::FastTransformation);
                m_zoomed = s3Pixmap(half.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation));
                smooth = !m_zoomed.isNull();
            }
        }
        // The gamma step belongs to the smoothed copy, where scaling has mixed the two colours
        // into shades; the fast copy goes without it.
        if (smooth)
            m_zoomed = m_zoomed.copyWithGamma(2.0);
    }
    // Last resort for one-bit images whose smooth scaling gave a null pixmap, and the normal way
    // for all others.
    if (!smooth)
        m_zoomed = s3Pixmap(pix.scaled(target, Qt::KeepAspectRatio, Qt::FastTransformation));
    trace("s3BitmapPane::zoomImage", s3String("(this=%1): image='%2' zoomed %3 (%4,%5) --> (%6,%7), t=%8 ms")
                                         .arg(s3String::hex(this), imageName(), s3String(smooth ? "smooth" : "fast"),
                                              QString::number(pix.width()), QString::number(pix.height()),
                                              QString::number(target.width()), QString::number(target.height()),
                                              QString::number(watch.elapsed())));
    return !m_zoomed.isNull();
}
