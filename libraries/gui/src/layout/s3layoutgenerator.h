#pragma once

// The widget generator: walks a parsed element tree (maskParser) and builds the
// windows it describes in one look, through the maker table (s3layoutmakers.h).
// Every step either completes or the generator destroys what it built and keeps
// the error as "line %1, column %2: %3"; it never leaves a half-built window.
#include "layout/s3buildcontext.h"

#include <core/s3string.h>

#include <QList>
#include <QSet>
#include <QPointer>
#include <Qt>

class s3DocWindow;
class s3EventModel;
class s3IWidget;
class s3LayoutElement;

class s3LayoutGenerator
{
public:
    // The look is the model's (useNativeWindows); without a model, Qt unless
    // nativeWindows is given.
    explicit s3LayoutGenerator(s3EventModel* model);
    s3LayoutGenerator(s3EventModel* model, bool nativeWindows);
    // Frames built and not taken (a failed build) are destroyed here.
    ~s3LayoutGenerator();
    Q_DISABLE_COPY(s3LayoutGenerator)

    // Window flags of the frames (0: the kind's own).
    void setWindowFlags(Qt::WindowFlags flags) { m_ctx.m_windowFlags = flags; }
    // The frames come from this maker (null: plain s3DocWindow frames).
    void setFrameMaker(s3FrameMaker maker) { m_ctx.m_frameMaker = maker; }
    bool nativeWindows() const { return m_ctx.nativeWindows(); }
    void setItemInfos(const QVector<II>& header, const QVector<II>& table) { m_ctx.setItemInfos(header, table); }
    // A text shown in a bar above the cells of every frame (the note of an
    // out-of-date client); empty for none.
    void setMessageBar(const s3String& text) { m_messageBar = text; }

    // Builds every frame of a layout document (DIALOG and FRAME blocks): the
    // first without SUBMASK is the main window, the others its zoom and
    // sub-windows, hidden. Sizes each frame to its content within the work
    // area. False (and nothing left) when any step failed.
    bool buildFrames(const s3LayoutElement& document);
    s3DocWindow* mainFrame() const;
    QList<s3DocWindow*> frames() const;
    // Whether the frame was put where it stood last time (its model keeps
    // positions and had one stored).
    bool restoredPosition(const s3DocWindow* frame) const { return m_restored.contains(frame); }
    // The frames now belong to the caller (their model): the destructor keeps them.
    void release();

    // Builds elements read into an open container (a pane sent at run time):
    // its grid takes the new cells, and the window lays itself out again at its
    // size. On failure the widgets made so far go.
    bool buildInto(const s3LayoutElement& elements, s3IWidget* container);

    bool hasError() const { return m_ctx.failed(); }
    const s3String& errorText() const { return m_ctx.errorText(); }
    int errorLine() const { return m_ctx.m_errorLine; }
    int errorColumn() const { return m_ctx.m_errorColumn; }
    const QStringList& warnings() const { return m_ctx.warnings(); }

    // One element through its maker under the context's parent, with the
    // steps every widget gets; null without a widget (or on failure).
    s3IWidget* buildElement(const s3LayoutElement& element);

private:
    friend class s3BuildContext;
    bool buildFrame(const s3LayoutElement& frameElement);
    bool buildFrameContent(const s3LayoutElement& frameElement, s3DocWindow* frame);
    void finishFrame(s3DocWindow* frame, const s3LayoutElement& frameElement);
    void applyCommon(s3IWidget* widget, const s3LayoutElement& element);
    void addMessageBar(s3IWidget* container);
    void destroyBuilt();

    s3BuildContext m_ctx;
    QList<QPointer<QObject>> m_frames;
    QSet<const s3DocWindow*> m_restored;
    // Widgets made by buildInto, removed again when it fails.
    QList<QPointer<QObject>> m_madeInto;
    bool m_collectInto = false;
    bool m_released = false;
    s3String m_messageBar;
};

// Lays the frame's content out again and sizes the frame to it, at least
// minimumWidth wide and at most the work area less the frame's borders.
void s3AdjustFrameToLayout(s3DocWindow* frame, int minimumWidth = 0);
