#pragma once

// The Qt-look status line along a document window's bottom edge: a fixed row
// of numbered items and a passing message over them. Ids 0, 8 and 9 address
// the message (0 shows it, 8 keeps and shows the default, 9 shows a text or
// the default); every other id names an item.
#include "frame/s3statuslineinterface.h"
#include "widget/s3widget.h"

#include <core/s3pixmap.h>
#include <core/s3string.h>

#include <QColor>
#include <QLabel>

class s3DocWindow;

// One item's description, shared by both looks; the native look alone uses
// the widths, texts, pixmaps and colours it keeps.
struct s3StatusItem
{
    s3StatusItem() = default;
    s3StatusItem(int id, int width) : m_id(id), m_width(width) {}

    // 1 for the item that stretches over the free space (width 0).
    int stretch() const { return m_width == 0 ? 1 : 0; }
    Qt::Alignment alignment() const
    {
        return m_width == 1 || m_width == 2 ? Qt::Alignment(Qt::AlignHCenter) : Qt::Alignment(Qt::AlignLeft);
    }

    int m_pixelWidth = 0;
    int m_minPixelWidth = 0;
    bool m_hasPixmap = false;
    bool m_measured = false;
    s3String m_text;
    s3Pixmap m_pixmap;
    int m_id = -1;
    // In characters: 0 stretches, a positive value is fixed.
    int m_width = -1;
    QColor m_textColor;
    QColor m_backgroundColor;
};

class s3StatusItemWidget : public QLabel
{
    Q_OBJECT
public:
    s3StatusItemWidget(int id, QWidget* parent);
    int id() const { return m_id; }

private:
    int m_id;
};

class s3StatusLine : public s3Widget<s3StatusBarKind>, public s3StatusLineInterface
{
    Q_OBJECT
public:
    // Becomes the window's status line at once.
    explicit s3StatusLine(s3DocWindow* frame);
    ~s3StatusLine() override;

    // A second item of one id is an internal error.
    void addItem(const s3StatusItem& item);
    s3StatusItemWidget* findItem(int id) const;
    using s3Widget<s3StatusBarKind>::setText;
    void setText(int id, const s3String& text);
    void setPixmap(int id, const s3Pixmap& pixmap);
    void setColors(const QColor& text, const QColor& background);
    void setItemColors(int id, const QColor& text, const QColor& background);
    s3String defaultMessage() const { return m_defaultMessage; }

    // What the window forwards.
    void setStatusText(int item, const s3String& text) override { setText(item, text); }
    void setStatusPixmap(int item, const s3Pixmap& pixmap) override { setPixmap(item, pixmap); }
    void setStatusLineColors(const QColor& text, const QColor& background) override { setColors(text, background); }
    void setStatusItemColors(int item, const QColor& text, const QColor& background) override
    {
        setItemColors(item, text, background);
    }
    QObject* statusLineObject() override { return this; }

private:
    s3String m_defaultMessage;
};

// Every window's items in order: id and width in characters.
extern const int s3StandardStatusItems[9][2];

// The items every window's status line carries, in order, and its theme
// colours; what the layout generator does for a window of the Qt look.
s3StatusLine* s3AddStatusLine(s3DocWindow* frame);
