#pragma once

// Windows from layout files or layout text: the dialog factory reads the
// source, fills in the variables, parses, builds every frame in the model's
// look, sizes and places the main window, and with option 8 starts it modally
// over the parent model. A source that fails anywhere leaves no window: the
// model keeps the error as its pending error text and, with option 1, ends
// with that text shown. The factory never shows the window; callers do.
#include "layout/s3buildcontext.h"

#include <core/s3string.h>

#include <shared/ii.h>

#include <QPointer>
#include <QStringList>
#include <Qt>

class s3DocWindow;
class s3EventModel;

class s3DialogFactory
{
public:
    enum Option {
        EndModelOnFailure = 1, // no window: the model ends, its error shown
        DeleteFile = 4,        // the layout file goes once it has been read
        StartModal = 8,        // modal over the parent model, its events stopped
    };

    // source: a file path, a ":/" resource, or layout text (a source that
    // holds a line feed is text). modalParent may be null.
    s3DialogFactory(const s3String& source, int options, s3EventModel* modalParent);
    ~s3DialogFactory();
    Q_DISABLE_COPY(s3DialogFactory)

    // The name that parser errors report the source under: the name, ":", an
    // empty line, then the message.
    void setSourceName(const s3String& name) { m_sourceName = name; }
    // The flags the frames are made with (0x3000 title and system menu; 0x3100
    // also a fixed size).
    void setWindowFlags(Qt::WindowFlags flags) { m_windowFlags = flags; }
    // A window of a class of its own: its frames come from this maker.
    void setFrameMaker(s3FrameMaker maker) { m_frameMaker = maker; }
    // Values for ${1}, ${2}, ... in order.
    void addVariable(const s3String& value) { m_variables.append(value); }
    void addVariable(const QStringList& values) { m_variables += values; }
    // A dynamic screen's item infos for its fields without ID.
    void setItemInfos(const QVector<II>& header, const QVector<II>& table)
    {
        m_headerInfos = header;
        m_tableInfos = table;
    }

    // Builds the model's windows; the main window, or null when the layout
    // failed (with option 1 the model has then ended).
    s3DocWindow* createDialog(s3EventModel* model);
    // The same; when no window results and option 1 is set, the caller's
    // pointer is cleared, as the model is gone.
    s3DocWindow* createDialogOrEnd(s3EventModel*& model);

    // The text of the last failure ("" after success).
    const s3String& errorText() const { return m_errorText; }

private:
    s3String failureText(const s3String& message, const s3String& fileName) const;

    s3String m_source;
    int m_options;
    QPointer<s3EventModel> m_modalParent;
    s3String m_sourceName;
    Qt::WindowFlags m_windowFlags;
    s3FrameMaker m_frameMaker = nullptr;
    QStringList m_variables;
    QVector<II> m_headerInfos;
    QVector<II> m_tableInfos;
    s3String m_errorText;
};

// The note that windows of layout files show in a bar while the server says the
// client is out of date: message 1257 and the server's lines joined by four
// blanks; empty while the client is current.
s3String s3OutOfDateClientNote();

// Places a new window: centred over the parent model's current frame when it
// has one, else on the desktop's work area.
void s3CenterWindow(s3DocWindow* frame, s3EventModel* parent);
