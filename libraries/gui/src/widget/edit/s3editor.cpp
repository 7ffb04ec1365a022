/*
 * Runs a text editor with file access, search, line breaking and text appended from other threads.
 * A key press first meets eventFilter, which takes Tab, then keyPressEvent, which may break an
 * overlong line before the base inserts the character. Appended text gathers in a buffer guarded
 * by m_appendLock and reaches the document in batches on the editor's own thread. The find bar is
 * made on first use, and its signals lead to the find and replace handlers.
 */
#include "widget/edit/s3editor.h"

#include "dialog/s3messagebox.h"
#include "event/s3contenthelpers.h"
#include "event/s3inputhandlereditor.h"
#include "frame/s3docwindow.h"
#include "gdi/s3reffontdescriptor.h"
#include "widget/edit/s3editorfile.h"
#include "widget/edit/s3editcommon.h"
#include "widget/edit/s3editortexthighlighter.h"
#include "widget/edit/s3editortextreplacer.h"
#include "widget/edit/s3findreplacebar.h"

#include <core/s3messagedictionary.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3themeconfig.h>

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMainWindow>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

namespace {

// Qt's paragraph separator: selectedText returns it where a line ends, and insertText starts a new
// block for it.
constexpr QChar kParagraph(0x2029);

} // namespace

s3Editor::s3Editor(s3IWidget* parent, bool readOnly, bool readOnlyAendern)
    : s3EditorCommon<s3PlainTextEditBase>(parent), m_highlighter(new s3EditorTextHighlighter(this)),
      m_replacer(new s3EditorTextReplacer(this))
{
    if (s3ThemeNumber(18) != 0) // noEditorBorder
        setFrameShape(QFrame::NoFrame);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] { showLineColumn(); });
    new s3InputHandlerEditor(this, s3RefFontDescriptor::find(s3String("font_lg1")), readOnly, readOnlyAendern, &m_childInfo);
    // Comes after the handler is made, because it looks the handler up to pass on the read-only
    // state.
    readOnlyChanged();
    // Lines are as long as they are, with a horizontal scroll bar.
    setLineWrapMode(QPlainTextEdit::NoWrap);
    s3SetScrollBarContextMenu(this, false);
    installEventFilter(this);
}

s3Editor::~s3Editor()
{
    // Deleted while the editor it works on is still whole, and set to null so that nothing reaches
    // it during the rest of the teardown.
    delete m_highlighter;
    m_highlighter = nullptr;
    removeEventFilter(this);
}

int s3Editor::lineCount() const
{
    // Blocks are the lines as stored. An empty document still has one.
    return document()->blockCount();
}

// Counts from 0, unlike gotoLine, which takes line numbers from 1.
int s3Editor::currentLine() const
{
    return textCursor().blockNumber();
}

int s3Editor::currentColumn() const
{
    return textCursor().positionInBlock();
}

bool s3Editor::overwriteMode() const
{
    return QPlainTextEdit::overwriteMode();
}

// A line outside 1 to lineCount fills errorText with the valid count and leaves the cursor where
// it is.
bool s3Editor::gotoLine(int line, s3String& errorText)
{
    const int count = lineCount();
    if (line < 1 || line > count) {
        errorText = s3GetMessageText(4573).arg(count);
        return false;
    }
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::MoveAnchor, line - 1);
    setTextCursor(cursor);
    return true;
}

// May be called from any thread: it touches only the buffer, under the lock, and leaves the
// document to flushAppendBuffer.
void s3Editor::appendText(const s3String& text, bool newLine)
{
    bool schedule = false;
    {
        std::lock_guard<std::shared_mutex> lock(m_appendLock);
        // Only the call that finds the buffer empty schedules a flush. Three quick calls thus
        // cause one insertion with all three texts, and an empty text without a new line causes
        // none.
        const bool wasEmpty = m_appendBuffer.isEmpty();
        m_appendBuffer += text;
        if (newLine)
            m_appendBuffer += kParagraph;
        // One flush is pending while the buffer holds text.
        schedule = wasEmpty && !m_appendBuffer.isEmpty();
    }
    if (schedule) {
        // A posted call reaches the editor's thread from any thread, also one
        // without an event loop of its own; the batch timer starts there.
        QMetaObject::invokeMethod(
            this, [this] { QTimer::singleShot(200, this, [this] { flushAppendBuffer(); }); }, Qt::QueuedConnection);
    }
}

void s3Editor::flushAppendBuffer()
{
    s3String chunk;
    {
        std::lock_guard<std::shared_mutex> lock(m_appendLock);
        // The swap keeps the lock short, as the slow insertion works on the local chunk. It also
        // leaves the buffer empty, so that the next append schedules a new flush.
        chunk.swap(m_appendBuffer);
    }
    if (chunk.isEmpty())
        return;
    // The visible cursor goes to the end before and after the insertion. The view follows the new
    // text, and a selection the user had made is given up.
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
    cursor.insertText(chunk);
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
}

void s3Editor::setModified(bool modified)
{
    if (QTextDocument* doc = document())
        doc->setModified(modified);
}

bool s3Editor::isModified() const
{
    const QTextDocument* doc = document();
    return doc && doc->isModified();
}

s3String s3Editor::readContentFromFile(const s3String& fileName, s3String& errorText)
{
    s3String content;
    s3ReadEditorFile(fileName, content, errorText);
    return content;
}

bool s3Editor::writeContentToFile(const s3String& fileName, const s3String& content, s3String& errorText)
{
    return s3WriteEditorFile(fileName, content, errorText);
}

bool s3Editor::readFile(const s3String& fileName, bool insert, s3String& errorText)
{
    // Cleared first, because an empty errorText is the sign of success further down.
    errorText.clear();
    const s3String content = readContentFromFile(fileName, errorText);
    if (glob::testFlags()->contains(144))
        s3TestausProxy::instance()->write(s3String("s3Editor::readFile") + s3String("(\"%1\") size=%2").arg(fileName).arg(content.size()));
    if (!errorText.isEmpty())
        return false; // the text the user has stays
    // Inserting puts the content at the cursor, in place of a selection; otherwise it replaces the
    // whole text.
    if (insert)
        insertPlainText(content);
    else
        static_cast<s3IWidget*>(this)->setText(content);
    return true;
}

bool s3Editor::writeFile(const s3String& fileName, s3String& errorText)
{
    return writeContentToFile(fileName, static_cast<const s3IWidget*>(this)->text(), errorText);
}

// Puts in at most one break and returns the line unchanged when it fits or has no good place. A
// caller can compare the result with the line to see whether anything happened.
s3String s3Editor::breakLine(const s3String& line, int margin)
{
    const int length = line.size();
    if (margin <= 0 || length <= margin)
        return line;
    int p = 0;
    const QChar last = line.at(length - 1);
    if (last != QLatin1Char(' ') && last != QLatin1Char('\t')) {
        // The break goes behind the last blank, which stays on the upper line. With margin 10,
        // "the quick brown" has its last blank at 9, so p is 10 and "brown" moves down.
        const int blank = qMax(line.lastIndexOf(QLatin1Char(' ')), line.lastIndexOf(QLatin1Char('\t')));
        p = blank < 0 ? 0 : blank + 1;
    } else {
        // A line that ends in a blank is broken at its very end, so the next word starts a new
        // line. If only blanks lie beyond the margin, the break goes at margin + 1 instead.
        p = length;
        if (line.mid(margin + 1).trimmed().isEmpty())
            p = margin + 1;
    }
    s3String broken = line;
    // Without any blank p is 0. With margin 10, a word of 14 characters stays whole and one of 15
    // is cut after the tenth.
    if (p > 0)
        broken.insert(p, kParagraph);
    else if (length >= margin + 5) // a word without blanks is cut only when clearly too long
        broken.insert(margin, kParagraph);
    return broken;
}

// Breaks the text by its drawn width rather than by counting characters, so it also suits fonts
// with letters of unequal width.
s3String s3Editor::wrapToWidth(const s3String& text, const QFont& font, int margin)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const QFontMetricsF metrics(font);
    s3String result;
    int position = 0;
    bool first = true;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width is that of the next margin characters from where this line starts, so each
        // line gets a width of its own. It must be set before textLength is read, as it decides
        // how much text the line takes.
        line.setLineWidth(metrics.horizontalAdvance(text.mid(position, margin)));
        if (!first) {
            // Blanks at a break are dropped from the end of the upper line. The last line keeps
            // its own.
            result.chopTrailing(QLatin1Char(' '));
            result += kParagraph;
        }
        first = false;
        result += text.mid(line.textStart(), line.textLength());
        position = line.textStart() + line.textLength();
    }
    layout.endLayout();
    return result;
}

// Starts at the line of the cursor, not at the top of the paragraph, so lines above it stay as
// they are.
void s3Editor::wrapParagraph()
{
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::StartOfBlock);
    // The paragraph reaches down to the next empty line, which it takes in.
    QTextBlock last = cursor.block();
    while (last.next().isValid()) {
        last = last.next();
        if (last.text().isEmpty())
            break;
    }
    // A block's length includes its separator, so the selection stops one short, at the end of the
    // line's text.
    cursor.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
    // For the lines "aa", "bb" and an empty one, trimming drops the separators at the end and the
    // replacement below joins the rest to "aa bb".
    s3String text = cursor.selectedText().trimmed();
    text.replace(kParagraph, QLatin1Char(' '));
    cursor.insertText(wrapToWidth(text, font(), m_rightMargin));
    // One empty line before the next paragraph, and the cursor at its start.
    if (cursor.movePosition(QTextCursor::NextBlock))
        cursor.insertBlock();
    setTextCursor(cursor);
}

bool s3Editor::tabToNextStop()
{
    QTextCursor cursor = textCursor();
    // The selection goes first, so the column below is where the text will really be put.
    cursor.removeSelectedText();
    const int column = cursor.positionInBlock();
    // Stops lie at every eighth column: from column 3 it takes 5 blanks, and from column 8 a full
    // 8.
    cursor.insertText(QString(8 - column % 8, QLatin1Char(' ')));
    setTextCursor(cursor);
    return true;
}

// The editor filters its own events, so Tab is caught before the widget's normal handling sees it.
bool s3Editor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only a bare Tab in a writable editor is taken; the keypad flag does not matter. With
        // other modifiers or in a read-only editor the key goes its usual way.
        if (key->key() == Qt::Key_Tab && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !isReadOnly())
            return tabToNextStop();
    }
    return s3EditorCommon<s3PlainTextEditBase>::eventFilter(watched, event);
}

void s3Editor::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // One notch of a common mouse wheel is 120. A delta of 240 zooms two steps, -120 one step
        // back, and anything smaller than a notch rounds to 0.
        zoomIn(event->angleDelta().y() / 120);
        event->accept();
        return;
    }
    QPlainTextEdit::wheelEvent(event);
}

void s3Editor::keyPressEvent(QKeyEvent* event)
{
    if (!isReadOnly()) {
        if (event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
            setOverwriteMode(!QPlainTextEdit::overwriteMode());
            showMode();
            event->accept();
            return;
        }
        const QString text = event->text();
        QTextCursor cursor = textCursor();
        // A line is broken only when a printable character is typed at its end and it is already
        // longer than the margin. The length again counts the separator, hence the 1.
        if (!text.isEmpty() && text.at(0).isPrint() && cursor.atBlockEnd() && cursor.block().length() - 1 > m_rightMargin) {
            const s3String line = cursor.block().text();
            const s3String broken = breakLine(line, m_rightMargin);
            if (broken != line) {
                cursor.movePosition(QTextCursor::StartOfBlock);
                cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
                // The cursor ends up behind the moved part, and the base then inserts the typed
                // character there. With margin 10, typing "s" after "the quick brown" leaves "the
                // quick " above and "browns" below.
                cursor.insertText(broken);
                setTextCursor(cursor);
            }
        }
    }
    s3PlainTextEditBase::keyPressEvent(event);
}

// Without a document window no bar can be made and the call does nothing. Once made, the bar and
// its connections are used again.
void s3Editor::showFindReplaceBar(bool replace)
{
    if (!m_findReplaceBar && docWindow()) {
        auto* window = qobject_cast<QMainWindow*>(docWindow()->qWidget());
        m_findReplaceBar = s3FindReplaceBar::create(docWindow()->qWidget(), this,
                                                    s3FindReplaceBar::MatchCase | s3FindReplaceBar::WholeWord | s3FindReplaceBar::HighlightAll);
        if (m_findReplaceBar) {
            if (window)
                window->addDockWidget(Qt::BottomDockWidgetArea, m_findReplaceBar);
            m_findReplaceBar->hide();
            connect(m_findReplaceBar, &s3FindReplaceBar::find, this, &s3Editor::onFind);
            connect(m_findReplaceBar, &s3FindReplaceBar::replace, this, &s3Editor::onReplace);
            connect(m_findReplaceBar, &s3FindReplaceBar::replaceAll, this, &s3Editor::onReplaceAll);
            connect(m_findReplaceBar, &s3FindReplaceBar::highlightTextChanged, m_highlighter,
                    &s3EditorTextHighlighter::setHighlightText);
        }
    }
    if (!m_findReplaceBar)
        return;
    const s3String selected = textCursor().selectedText();
    if (replace)
        m_findReplaceBar->showReplace(selected);
    else
        m_findReplaceBar->showFind(selected);
}

s3FindReplaceBar* s3Editor::findReplaceBar() const
{
    return m_findReplaceBar;
}

void s3Editor::findNext()
{
    if (m_findReplaceBar)
        m_findReplaceBar->findNext();
}

void s3Editor::findPrevious()
{
    if (m_findReplaceBar)
        m_findReplaceBar->findPrevious();
}

// Makes one search in one direction, without going round the end of the document. The hit comes
// back in the last argument and the editor's cursor is not moved.
bool s3Editor::findFrom(const QTextCursor& from, const s3String& text, QTextDocument::FindFlags flags, QTextCursor& hit) const
{
    QTextCursor start = from;
    if (flags & QTextDocument::FindBackward) {
        // Backwards from a line start: from the end of the line before.
        const QTextBlock block = document()->findBlock(start.anchor());
        // The anchor of an earlier hit is its start, so after a hit at the beginning of a line the
        // search goes on in the line above. In the first line there is none, and find then tries
        // again from the end.
        if (start.anchor() == block.position()) {
            const QTextBlock previous = block.previous();
            if (!previous.isValid())
                return false;
            start.setPosition(previous.position() + previous.length() - 1);
        }
    }
    hit = document()->find(text, start, flags);
    return !hit.isNull();
}

// Searches from the cursor and, if that fails, once more from the other end of the document. The
// hit becomes the selection; without one the cursor stays.
bool s3Editor::find(const s3String& text, QTextDocument::FindFlags flags)
{
    if (text.isEmpty() || !document())
        return false;
    QTextCursor hit;
    if (!findFrom(textCursor(), text, flags, hit)) {
        QTextCursor wrapped(document());
        if (flags & QTextDocument::FindBackward)
            wrapped.movePosition(QTextCursor::End);
        if (!findFrom(wrapped, text, flags, hit))
            return false;
    }
    setTextCursor(hit);
    return true;
}

void s3Editor::onFind(const QString& text, QTextDocument::FindFlags flags)
{
    // The focus moves to the editor only on a hit, so after a miss the user can go on typing in
    // the bar.
    if (find(text, flags) && !hasFocus())
        setFocus(Qt::OtherFocusReason);
}

void s3Editor::onReplace(const QString& search, const QString& replacement, QTextDocument::FindFlags flags)
{
    if (isReadOnly())
        return;
    if (!m_replacer->replace(search, replacement, flags))
        showNothingReplaced();
}

void s3Editor::onReplaceAll(const QString& search, const QString& replacement, QTextDocument::FindFlags flags)
{
    if (isReadOnly())
        return;
    if (!m_replacer->replaceAll(search, replacement, flags))
        showNothingReplaced();
}

void s3Editor::showNothingReplaced()
{
    // The field may stand in no document window, and the box is then shown without an event model.
    s3DocWindow* frame = s3DocWindowOfWidget(this);
    s3InfoBox(frame ? frame->eventModel() : nullptr, s3String(), s3GetMessageText(5206), true);
}

void s3Editor::deleteAll()
{
    clear();
}

// Inserts a real tab character, while the Tab key puts in blanks up to the next stop.
void s3Editor::insertTab()
{
    if (!isReadOnly())
        insertPlainText(QStringLiteral("\t"));
}

bool s3Editor::isEditOperationEnabled(int op)
{
    if (s3IsModifyingEditOperation(op) && isReadOnly())
        return false;
    if (op >= 1 && op <= 5)
        return true;
    // Here 6 and 7 are the document's undo and redo, not the return to the old value. The test
    // asks whether undo is switched on, not whether there is a step to take back.
    if (op == 6 || op == 7)
        return isUndoRedoEnabled();
    return false;
}

void s3Editor::performEditOperation(int op)
{
    switch (op) {
    case 1: cut(); break;
    case 2: copy(); break;
    case 3: paste(); break;
    case 4: del(); break;
    case 5: selectAll(); break;
    case 6: undo(); break;
    case 7: redo(); break;
    default: break;
    }
}

// Brings everything that depends on the read-only state into line: the background through the
// base, the find bar, which is closed, the handler's return setting and the mode display. The
// constructor calls it too, before any bar exists.
void s3Editor::readOnlyChanged()
{
    s3EditorCommon<s3PlainTextEditBase>::readOnlyChanged();
    if (m_findReplaceBar)
        m_findReplaceBar->hide();
    if (auto* handler = dynamic_cast<s3InputHandlerEditor*>(inputHandler()))
        handler->setReturnToWindow(isReadOnly());
    showMode();
}
