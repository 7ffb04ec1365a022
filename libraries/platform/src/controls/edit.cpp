// The "Edit" class: single-line fields on QLineEdit, multi-line ones on
// QPlainTextEdit. A single-line field paints itself as its QLineEdit would and
// keeps its text, caret and flags until it is first needed for input (focus,
// a click, a key, a drop, a menu, or code that asks for the Qt control): a form
// of many fields then makes one Qt widget per field, not two. As with Windows, the control edits its text itself from
// WM_CHAR and WM_KEYDOWN (Qt only moves the caret), sends itself WM_COPY,
// WM_CUT, WM_PASTE and EM_UNDO for the clipboard keys so that a subclass sees
// them, and keeps its text limit. Texts and positions of multi-line fields
// count CR LF line ends; their lines are the lines as displayed, wrapped at
// the control's width unless it scrolls horizontally.
#include "controls/control.h"
#include "controls/textcontrol.h"
#include "gdi/gdi.h"
#include "user/shimwidget.h"

#include <platform/qtwindow.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <algorithm>
#include <cstring>
#include <memory>

namespace w32 {

namespace {

constexpr LRESULT kNoLimit = 0x7FFFFFFE;

// The plain-text control with its viewport margins open to the procedure.
class PlainEdit : public QPlainTextEdit
{
public:
    using QPlainTextEdit::setViewportMargins;
};

// The one-line control. The procedure keeps the text limit, not Qt: Qt's own
// (32767) is lifted once a text would pass it. Lifting it at once would cost
// every field a second setting of its text.
class LineEdit : public QLineEdit
{
public:
    void makeRoom(int length)
    {
        if (length > maxLength())
            setMaxLength(0x7FFFFFFF);
    }

protected:
    // Dropped and composed texts reach the control without the procedure.
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        makeRoom(0x7FFFFFFF);
        QLineEdit::dragEnterEvent(event);
    }
    void inputMethodEvent(QInputMethodEvent* event) override
    {
        makeRoom(0x7FFFFFFF);
        QLineEdit::inputMethodEvent(event);
    }
};

struct EditState : Control
{
    HWND hwnd = nullptr;
    bool multiLine = false;
    LRESULT limit = kNoLimit;
    int marginLeft = 0;
    int marginRight = 0;
    bool softBreaks = false;
    // A single-line field without its QLineEdit yet: its text is the window
    // text, and these hold what the QLineEdit would (no selection: one makes it).
    int caret = 0;
    bool modified = false;
    // What its last paint laid out and the colours it used: most paints
    // show the same again.
    std::unique_ptr<QTextLayout> shownLayout;
    QFont shownFont;
    int shownLineHeight = 0; // the font's height and ascent, kept with it
    int shownAscent = 0;
    QPalette shownPalette;
    CtlColors shownColors;
    bool paletteKept = false;
    bool waiting() const { return !multiLine && !qt; }
    LineEdit* line() const { return static_cast<LineEdit*>(qobject_cast<QLineEdit*>(qt.data())); }
    PlainEdit* plain() const { return static_cast<PlainEdit*>(qobject_cast<QPlainTextEdit*>(qt.data())); }
    QWidget* qtControl(HWND hwnd) override;
};

// The text of a field still waiting for its QLineEdit.
const QString& waitingText(EditState* s)
{
    static const QString none;
    const WindowRecord* rec = find(s->hwnd);
    return rec ? rec->text : none;
}

QString withCrLf(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

QString withoutCr(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QString editText(EditState* s)
{
    if (s->waiting())
        return waitingText(s);
    if (s->line())
        return s->line()->text();
    if (s->plain())
        return withCrLf(s->plain()->toPlainText());
    return QString();
}

int editLength(EditState* s)
{
    if (s->waiting())
        return waitingText(s).size();
    if (s->line())
        return s->line()->text().size();
    if (auto* plain = s->plain())
        return plain->document()->characterCount() - 1 + plain->document()->blockCount() - 1;
    return 0;
}

// Qt positions count a line end once, Windows positions count CR LF twice:
// a position moves by the number of line ends before it.
int toWin(EditState* s, int pos)
{
    if (!s->plain())
        return pos;
    return pos + s->plain()->document()->findBlock(pos).blockNumber();
}

int fromWin(EditState* s, int pos)
{
    auto* plain = s->plain();
    if (!plain)
        return pos;
    QTextDocument* doc = plain->document();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const int winStart = b.position() + b.blockNumber();
        const int winEnd = winStart + b.length() - 1; // before its CR LF
        if (pos <= winEnd || !b.next().isValid())
            return b.position() + std::min(std::max(0, pos - winStart), b.length() - 1);
        if (pos <= winEnd + 1) // inside the CR LF pair: before it
            return b.position() + b.length() - 1;
    }
    return 0;
}

// One displayed line of a multi-line field: where it starts in the document
// and how many characters it shows.
struct DisplayLine
{
    int start;
    int length;
};

QVector<DisplayLine> displayLines(EditState* s)
{
    QVector<DisplayLine> out;
    auto* plain = s->plain();
    if (!plain) {
        out.append(DisplayLine{0, editLength(s)});
        return out;
    }
    QTextDocument* doc = plain->document();
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(doc->documentLayout());
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (layout)
            layout->ensureBlockLayout(b);
        QTextLayout* tl = b.layout();
        const int n = tl ? tl->lineCount() : 0;
        if (n <= 1) {
            out.append(DisplayLine{b.position(), b.length() - 1});
            continue;
        }
        for (int i = 0; i < n; ++i) {
            const QTextLine l = tl->lineAt(i);
            out.append(DisplayLine{b.position() + l.textStart(), l.textLength()});
        }
    }
    return out;
}

int lineOfDocPos(const QVector<DisplayLine>& lines, int pos)
{
    for (int i = lines.size() - 1; i > 0; --i)
        if (pos >= lines[i].start)
            return i;
    return 0;
}

void notifyChange(HWND hwnd)
{
    auto* s = controlOf<EditState>(hwnd);
    if (s && !s->silent)
        notifyParent(hwnd, EN_CHANGE);
}

void setText(EditState* s, const QString& text)
{
    if (s->waiting()) {
        // The QLineEdit's caret ends up after a new text, and its flag is cleared.
        s->caret = int(text.size());
        s->modified = false;
        return;
    }
    if (auto* line = s->line()) {
        line->makeRoom(text.size());
        line->setText(text);
    } else if (auto* plain = s->plain()) {
        // Windows sends no EN_CHANGE for a text set on a multi-line field.
        ++s->silent;
        plain->setPlainText(withoutCr(text));
        --s->silent;
    }
}

void applyMargins(EditState* s)
{
    if (s->waiting()) {
        if (WindowRecord* rec = find(s->hwnd); rec && rec->widget)
            rec->widget->update();
        return;
    }
    if (auto* line = s->line())
        line->setTextMargins(s->marginLeft, 0, s->marginRight, 0);
    else if (auto* plain = s->plain())
        plain->setViewportMargins(s->marginLeft, 0, s->marginRight, 0);
}

// Qt gives the focus to the first field of a window it activates, as it
// finds it in its focus chain: until a field has its QLineEdit, its window
// stands there in the QLineEdit's place.
void keepInQtFocusChain(WindowRecord* rec)
{
    rec->widget->setFocusPolicy((rec->style & WS_DISABLED) ? Qt::NoFocus : Qt::TabFocus);
}

// A read-only or disabled field asks for its colours as a static text does.
UINT colourQuestion(DWORD style)
{
    return (style & (ES_READONLY | WS_DISABLED)) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
}

Qt::Alignment alignmentOf(DWORD style)
{
    return (style & ES_CENTER) ? Qt::AlignHCenter : (style & ES_RIGHT) ? Qt::AlignRight
                                                                       : Qt::AlignLeft;
}

void create(HWND hwnd)
{
    WindowRecord* rec = find(hwnd);
    auto state = std::make_unique<EditState>();
    const DWORD style = rec->style;
    state->hwnd = hwnd;
    state->multiLine = style & ES_MULTILINE;
    if (!state->multiLine) {
        // The QLineEdit comes when the field is first needed; a drag over
        // the field makes it too.
        state->caret = int(rec->text.size());
        rec->control = std::move(state);
        if (rec->widget) {
            rec->widget->setAcceptDrops(true);
            keepInQtFocusChain(rec);
        }
        return;
    }
    auto* plain = new PlainEdit;
    plain->setFrameShape(QFrame::NoFrame);
    plain->setLineWrapMode((style & (WS_HSCROLL | ES_AUTOHSCROLL)) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    plain->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    plain->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    plain->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    plain->setReadOnly(style & ES_READONLY);
    plain->document()->setDocumentMargin(0);
    QTextOption option = plain->document()->defaultTextOption();
    option.setAlignment(alignmentOf(style));
    plain->document()->setDefaultTextOption(option);
    plain->setPlainText(withoutCr(rec->text));
    plain->setTabChangesFocus(false);
    QObject::connect(plain, &QPlainTextEdit::textChanged, plain, [hwnd] { notifyChange(hwnd); });
    installControl(hwnd, std::move(state), plain);
}

QWidget* EditState::qtControl(HWND)
{
    if (!waiting())
        return qt.data();
    // The colour question below may destroy the field, and this state with
    // it: from there on only the handle is looked at.
    const HWND hwnd = this->hwnd;
    WindowRecord* rec = find(hwnd);
    if (!rec || !rec->widget)
        return nullptr;
    const DWORD style = rec->style;
    auto* line = new LineEdit;
    line->makeRoom(rec->text.size());
    line->setFrame(false);
    line->setAlignment(alignmentOf(style) | Qt::AlignVCenter);
    line->setReadOnly(style & ES_READONLY);
    if (style & ES_PASSWORD)
        line->setEchoMode(QLineEdit::Password);
    // A new control is empty already: setting no text would lay it out once more.
    if (!rec->text.isEmpty())
        line->setText(rec->text);
    line->setCursorPosition(caret);
    line->setModified(modified);
    line->setTextMargins(marginLeft, 0, marginRight, 0);
    // The field is no longer waiting from here on, whatever the steps below send it.
    qt = line;
    shownLayout.reset();
    const bool focused = rec->widget->hasFocus();
    rec->widget->setFocusPolicy(Qt::NoFocus);
    // A window with a drop target of its own takes the drops itself.
    if (rec->widget->property("w32DropSite").toBool())
        line->setAcceptDrops(false);
    adoptQtControl(hwnd, *this, line);
    // Whatever the window shows already (a mark on its corner) stays on top.
    line->lower();
    if (focused)
        line->setFocus(Qt::OtherFocusReason);
    // A new text is painted anew, and its paint asks the owner for the colours
    // again: an owner may colour by what the field holds.
    QObject::connect(line, &QLineEdit::textChanged, line, [h = hwnd] {
        InvalidateRect(h, nullptr, FALSE);
        notifyChange(h);
    });
    // It shows the colours the field showed at once; a change of them comes
    // at the window's next paint.
    const QPointer<QLineEdit> made = line;
    applyCtlColor(hwnd, colourQuestion(style), line, false);
    if (!made || !(rec = find(hwnd)) || !rec->widget)
        return nullptr;
    // The QLineEdit scrolls its text as it paints: a click that comes before
    // its first paint must find the text where the field showed it.
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    line->render(&scratch);
    rec->widget->update();
    return line;
}

// The field's paint without its QLineEdit, as the QLineEdit paints it (with
// the same style calls): the colour answer fills an enabled field and colours
// its text; a disabled one shows the system's grey.
void paintWaiting(HWND hwnd, EditState* s)
{
    ControlPaint paint(hwnd);
    const HDC dc = paint.dc();
    WindowRecord* rec = paint.record();
    if (!rec)
        return;
    const CtlColors colors = askCtlColor(hwnd, colourQuestion(rec->style));
    if (!(rec = find(hwnd)) || controlOf<EditState>(hwnd) != s || !s->waiting())
        return;
    const DWORD style = rec->style;
    const bool enabled = !(style & WS_DISABLED);
    const bool active = rec->widget->isActiveWindow();
    if (!s->paletteKept || s->shownColors.text != colors.text || s->shownColors.back != colors.back) {
        QPalette made = QApplication::palette();
        putCtlColors(made, colors, false);
        s->shownPalette = made;
        s->shownColors = colors;
        s->paletteKept = true;
    }
    QPalette& pal = s->shownPalette;
    pal.setCurrentColorGroup(!enabled ? QPalette::Disabled : active ? QPalette::Active
                                                                    : QPalette::Inactive);
    const QFont font = QFontFromHFONT(s->font);
    const QFontMetrics fm(font);
    const bool fontKept = s->shownLayout && s->shownFont == font;
    const QRect client(QPoint(0, 0), rec->widget->contentsRect().size());
    QStyle* qstyle = QApplication::style();
    QStyleOptionFrame panel;
    panel.rect = client;
    panel.palette = pal;
    panel.fontMetrics = fm;
    panel.direction = Qt::LeftToRight;
    panel.state = QStyle::State_Sunken;
    if (enabled)
        panel.state |= QStyle::State_Enabled;
    if (active)
        panel.state |= QStyle::State_Active;
    if (style & ES_READONLY)
        panel.state |= QStyle::State_ReadOnly;
    panel.lineWidth = 0;
    panel.midLineWidth = 0;
    panel.features = QStyleOptionFrame::None;

    // The shown text on one line, as the QLineEdit lays it out.
    QString shown = waitingText(s);
    if (style & ES_PASSWORD) {
        const QChar bullet(ushort(qstyle->styleHint(QStyle::SH_LineEdit_PasswordCharacter, &panel, nullptr)));
        shown.fill(bullet);
    } else {
        // Read first: a text with nothing to blank keeps sharing the window's.
        const auto blanked = [](QChar c) {
            return (c.unicode() < 0x20 && c.unicode() != 0x09) || c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == QChar::ObjectReplacementCharacter;
        };
        if (std::any_of(shown.cbegin(), shown.cend(), blanked))
            std::replace_if(shown.begin(), shown.end(), blanked, QLatin1Char(' '));
    }
    if (!fontKept) {
        s->shownLineHeight = fm.height();
        s->shownAscent = fm.ascent();
    }
    if (!fontKept || s->shownLayout->text() != shown) {
        s->shownLayout = std::make_unique<QTextLayout>(shown, font);
        // Kept shaped, as the QLineEdit keeps its own: otherwise every draw
        // shapes the text again.
        s->shownLayout->setCacheEnabled(true);
        s->shownFont = font;
        QTextOption option = s->shownLayout->textOption();
        option.setTextDirection(Qt::LeftToRight);
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        s->shownLayout->setTextOption(option);
        s->shownLayout->beginLayout();
        s->shownLayout->createLine();
        s->shownLayout->endLayout();
    }
    QTextLayout& layout = *s->shownLayout;
    const QTextLine textLine = layout.lineAt(0);

    gdi::paintOn(dc, [&](QPainter& p) {
        // The panel fills the field with the base colour, as the QLineEdit's
        // own background would.
        qstyle->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &p, nullptr);
        QRect r = qstyle->subElementRect(QStyle::SE_LineEditContents, &panel, nullptr);
        r.setX(r.x() + s->marginLeft);
        r.setRight(r.right() - s->marginRight);
        if (shown.isEmpty())
            return;
        p.setClipRect(r, Qt::IntersectClip);
        constexpr int horizontalMargin = 2; // the QLineEdit's own, left and right
        const int vscroll = r.y() + (r.height() - s->shownLineHeight + 1) / 2;
        const QRect lineRect(r.x() + horizontalMargin, vscroll, r.width() - 2 * horizontalMargin, s->shownLineHeight);
        // The QLineEdit's scroll at its first paint: by the alignment when the
        // text fits, else so that the caret shows.
        // The caret's place costs a walk through the glyphs: only a text wider
        // than the field asks for it.
        const int widthUsed = qRound(textLine.naturalTextWidth()) + 1;
        const Qt::Alignment align = alignmentOf(style);
        int hscroll = 0;
        if (widthUsed <= lineRect.width())
            hscroll = align == Qt::AlignRight     ? widthUsed - lineRect.width() + 1
                      : align == Qt::AlignHCenter ? (widthUsed - lineRect.width()) / 2
                                                  : 0;
        else if (const int cix = qRound(textLine.cursorToX(s->caret)); cix >= lineRect.width())
            hscroll = cix - lineRect.width() + 1;
        const QPoint topLeft = lineRect.topLeft() - QPoint(hscroll, qRound(textLine.ascent()) - s->shownAscent);
        p.setPen(pal.text().color());
        layout.draw(&p, topLeft, {}, r);
    });
}

// The selection in Windows positions, lower end first.
void winSelection(EditState* s, int& start, int& end)
{
    start = end = 0;
    if (s->waiting()) {
        start = end = s->caret;
    } else if (auto* line = s->line()) {
        if (line->hasSelectedText()) {
            start = line->selectionStart();
            end = start + line->selectedText().size();
        } else {
            start = end = line->cursorPosition();
        }
    } else if (auto* plain = s->plain()) {
        const QTextCursor c = plain->textCursor();
        start = toWin(s, c.selectionStart());
        end = toWin(s, c.selectionEnd());
    }
}

LRESULT selection(EditState* s, WPARAM wParam, LPARAM lParam)
{
    int start = 0;
    int end = 0;
    winSelection(s, start, end);
    if (wParam)
        *reinterpret_cast<DWORD*>(wParam) = DWORD(start);
    if (lParam)
        *reinterpret_cast<DWORD*>(lParam) = DWORD(end);
    return (start > 0xFFFF || end > 0xFFFF) ? -1 : LRESULT(MAKELONG(WORD(start), WORD(end)));
}

void setSelection(EditState* s, int start, int end)
{
    const int length = editLength(s);
    if (start == -1) {
        // Windows: a start of -1 removes the selection and keeps the caret.
        if (s->waiting())
            return;
        if (auto* line = s->line())
            line->deselect();
        else if (auto* plain = s->plain()) {
            QTextCursor c = plain->textCursor();
            c.clearSelection();
            plain->setTextCursor(c);
        }
        return;
    }
    if (end < 0 || end > length)
        end = length;
    start = std::min(std::max(0, start), length);
    // A field waiting for its QLineEdit keeps a caret; a selection makes it.
    if (s->waiting() && start == end) {
        s->caret = start;
        return;
    }
    if (s->waiting()) {
        // Making the QLineEdit asks the owner for colours, which may destroy the field.
        const HWND hwnd = s->hwnd;
        s->qtControl(hwnd);
        if (controlOf<EditState>(hwnd) != s)
            return;
    }
    if (auto* line = s->line()) {
        line->setSelection(start, end - start);
    } else if (auto* plain = s->plain()) {
        QTextCursor c = plain->textCursor();
        c.setPosition(fromWin(s, start));
        c.setPosition(fromWin(s, end), QTextCursor::KeepAnchor);
        plain->setTextCursor(c);
    }
}

int selectedLength(EditState* s)
{
    int start = 0;
    int end = 0;
    winSelection(s, start, end);
    return end - start;
}

// Replaces the selection as typing and pasting do: cut to the room the limit
// leaves (line ends count twice); false when nothing fits.
bool replaceSelection(EditState* s, QString text, bool keepLimit)
{
    if (!s->multiLine) {
        // A single-line field takes the first line only.
        const int eol = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
        if (eol >= 0)
            text.truncate(eol);
    }
    if (keepLimit) {
        const LRESULT room = s->limit - (editLength(s) - selectedLength(s));
        if (room <= 0 && !text.isEmpty())
            return false;
        if (withCrLf(text).size() > room) {
            // Cut, never inside a CR LF pair.
            QString cut;
            int winCount = 0;
            for (QChar c : withoutCr(text)) {
                const int w = c == QLatin1Char('\n') ? 2 : 1;
                if (winCount + w > room)
                    break;
                winCount += w;
                cut += c;
            }
            text = cut;
        }
    }
    if (auto* line = s->line()) {
        line->makeRoom(line->text().size() - selectedLength(s) + text.size());
        line->insert(text);
    } else if (auto* plain = s->plain()) {
        QTextCursor c = plain->textCursor();
        c.insertText(withoutCr(text));
        plain->setTextCursor(c);
        plain->ensureCursorVisible();
    }
    return true;
}

void deleteForward(EditState* s)
{
    if (auto* line = s->line()) {
        line->del();
    } else if (auto* plain = s->plain()) {
        QTextCursor c = plain->textCursor();
        c.deleteChar();
        plain->setTextCursor(c);
    }
}

void deleteBackward(EditState* s)
{
    if (auto* line = s->line()) {
        line->backspace();
    } else if (auto* plain = s->plain()) {
        QTextCursor c = plain->textCursor();
        c.deletePreviousChar();
        plain->setTextCursor(c);
    }
}

void copySelection(EditState* s)
{
    QString text;
    if (auto* line = s->line()) {
        if (line->echoMode() != QLineEdit::Normal)
            return; // a password never leaves the field
        text = line->selectedText();
    } else if (auto* plain = s->plain()) {
        text = withCrLf(plain->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')));
    }
    if (!text.isEmpty())
        setClipboardText(text);
}

bool readOnly(HWND hwnd)
{
    const WindowRecord* rec = find(hwnd);
    return rec && (rec->style & ES_READONLY);
}

// A typed character, as the Windows edit control takes it.
void typeChar(HWND hwnd, EditState* s, QChar c)
{
    switch (c.unicode()) {
    case 1: // Ctrl+A
        setSelection(s, 0, -1);
        return;
    case 3:
        SendMessageW(hwnd, WM_COPY, 0, 0);
        return;
    case 22:
        SendMessageW(hwnd, WM_PASTE, 0, 0);
        return;
    case 24:
        SendMessageW(hwnd, WM_CUT, 0, 0);
        return;
    case 26:
        SendMessageW(hwnd, EM_UNDO, 0, 0);
        return;
    default: break;
    }
    if (readOnly(hwnd))
        return;
    if (c.unicode() == 8) {
        deleteBackward(s);
        return;
    }
    if (c.unicode() == 13) {
        if (s->multiLine && !replaceSelection(s, QStringLiteral("\n"), true))
            notifyParent(hwnd, EN_MAXTEXT);
        return;
    }
    if (c.unicode() < 32 && c.unicode() != 9)
        return;
    if (c.unicode() == 9 && !s->multiLine)
        return;
    if (!replaceSelection(s, QString(c), true))
        notifyParent(hwnd, EN_MAXTEXT);
}

bool isNavigationKey(int vk)
{
    return (vk >= VK_PRIOR && vk <= VK_DOWN);
}

// Keys as the Windows edit control handles them: the clipboard keys and
// Delete edit, the navigation keys go to Qt, which moves the caret.
void keyDown(HWND hwnd, EditState* s, int vk)
{
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    if (vk == VK_DELETE) {
        if (shift)
            SendMessageW(hwnd, WM_CUT, 0, 0);
        else if (ctrl && !readOnly(hwnd))
            deleteForward(s); // Windows deletes to the line end; one character suffices here
        else if (!readOnly(hwnd))
            deleteForward(s);
        return;
    }
    if (vk == VK_INSERT) {
        if (ctrl)
            SendMessageW(hwnd, WM_COPY, 0, 0);
        else if (shift)
            SendMessageW(hwnd, WM_PASTE, 0, 0);
        return;
    }
    if (!isNavigationKey(vk) || !s->widget())
        return;
    if (passToQt(hwnd, WM_KEYDOWN))
        return;
    Qt::KeyboardModifiers mods;
    if (shift)
        mods |= Qt::ShiftModifier;
    if (ctrl)
        mods |= Qt::ControlModifier;
    QKeyEvent event(QEvent::KeyPress, qtKeyFromVk(vk), mods, QString());
    deliverToQt(s->widget(), &event);
}

int getLine(EditState* s, int index, LPWSTR buffer)
{
    if (!buffer)
        return 0;
    const int max = int(*reinterpret_cast<const WORD*>(buffer));
    const QVector<DisplayLine> lines = displayLines(s);
    if (index < 0 || index >= lines.size())
        return 0;
    QString text;
    if (auto* plain = s->plain()) {
        const QTextBlock b = plain->document()->findBlock(lines[index].start);
        text = b.text().mid(lines[index].start - b.position(), lines[index].length);
    } else {
        text = editText(s);
    }
    const std::wstring w = text.left(max).toStdWString();
    std::memcpy(buffer, w.data(), w.size() * sizeof(wchar_t)); // no terminator, as with Windows
    return int(w.size());
}

int caretDocPos(EditState* s)
{
    if (s->waiting())
        return s->caret;
    if (auto* plain = s->plain())
        return plain->textCursor().selectionStart();
    if (auto* line = s->line())
        return line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
    return 0;
}

// Messages that a field waiting for its QLineEdit cannot answer without it:
// the focus and the input it brings, and changes of its text in place.
bool needsQtControl(UINT message)
{
    switch (message) {
    case WM_SETFOCUS:
    case WM_CHAR:
    case WM_KEYDOWN:
    case WM_CONTEXTMENU:
    case WM_PASTE:
    case EM_REPLACESEL:
        return true;
    default:
        return false;
    }
}

} // namespace

LRESULT EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // An edit repaints its text where it stands: a move or a new size is the default procedure's.
    if (isPlacementMessage(message) || message == WM_SIZE)
        return placementDefault(hwnd, message, wParam, lParam);
    WindowRecord* rec = find(hwnd);
    if (!rec)
        return 0;
    auto* s = controlOf<EditState>(hwnd);
    LRESULT result = 0;
    if (message == WM_CREATE) {
        create(hwnd);
        return 0;
    }
    if (!s) {
        if (commonControlMessage(hwnd, message, wParam, lParam, WM_CTLCOLOREDIT, result))
            return result;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    if (s->waiting() && needsQtControl(message)) {
        s->qtControl(hwnd);
        if (controlOf<EditState>(hwnd) != s)
            return 0;
    }
    switch (message) {
    case WM_SETTEXT:
        if (s->waiting()) {
            // As the QLineEdit would, a changed text tells the parent.
            const QString before = rec->text;
            const QString text = stringArg(lParam);
            DefWindowProcW(hwnd, message, wParam, lParam);
            setText(s, text);
            if (WindowRecord* r = find(hwnd); r && r->widget)
                r->widget->update();
            if (find(hwnd) && before != text)
                notifyChange(hwnd);
            return TRUE;
        }
        DefWindowProcW(hwnd, message, wParam, lParam);
        setText(s, stringArg(lParam));
        return TRUE;
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<LPWSTR>(lParam);
        return copyText(editText(s), buffer, int(wParam));
    }
    case WM_GETTEXTLENGTH:
        return editLength(s);
    case WM_CHAR:
        typeChar(hwnd, s, QChar(ushort(wParam)));
        return 0;
    case WM_KEYDOWN:
        keyDown(hwnd, s, int(wParam));
        return 0;
    case WM_KEYUP:
        return 0;
    case EM_GETSEL:
        return selection(s, wParam, lParam);
    case EM_SETSEL:
        setSelection(s, int(INT_PTR(wParam)), int(lParam));
        return 0;
    case EM_REPLACESEL:
        replaceSelection(s, stringArg(lParam), true);
        return 0;
    case EM_LIMITTEXT:
        // The limit holds for what the user types and pastes and for
        // EM_REPLACESEL; a text set with WM_SETTEXT is never cut.
        s->limit = wParam ? LRESULT(wParam) : kNoLimit;
        return 0;
    case EM_GETLIMITTEXT:
        return s->limit;
    case EM_SETREADONLY:
        if (auto* line = s->line())
            line->setReadOnly(wParam);
        else if (auto* plain = s->plain())
            plain->setReadOnly(wParam);
        if (wParam)
            rec->style |= ES_READONLY;
        else
            rec->style &= ~ES_READONLY;
        if (rec->widget)
            rec->widget->update();
        return TRUE;
    case EM_GETMODIFY:
        if (s->waiting())
            return s->modified;
        return s->line() ? s->line()->isModified() : s->plain() ? s->plain()->document()->isModified()
                                                                : 0;
    case EM_SETMODIFY:
        s->modified = wParam != 0;
        if (auto* line = s->line())
            line->setModified(wParam);
        else if (auto* plain = s->plain())
            plain->document()->setModified(wParam);
        return 0;
    case EM_GETLINECOUNT:
        return displayLines(s).size();
    case EM_LINEINDEX: {
        const QVector<DisplayLine> lines = displayLines(s);
        const int index = int(INT_PTR(wParam)) == -1 ? lineOfDocPos(lines, caretDocPos(s)) : int(INT_PTR(wParam));
        if (index < 0 || index >= lines.size())
            return -1;
        return toWin(s, lines[index].start);
    }
    case EM_LINEFROMCHAR: {
        const QVector<DisplayLine> lines = displayLines(s);
        const int pos = int(INT_PTR(wParam)) == -1 ? caretDocPos(s) : fromWin(s, int(INT_PTR(wParam)));
        return lineOfDocPos(lines, pos);
    }
    case EM_LINELENGTH: {
        const QVector<DisplayLine> lines = displayLines(s);
        const int pos = int(INT_PTR(wParam)) == -1 ? caretDocPos(s) : fromWin(s, int(INT_PTR(wParam)));
        return lines[lineOfDocPos(lines, pos)].length;
    }
    case EM_GETLINE:
        return getLine(s, int(wParam), reinterpret_cast<LPWSTR>(lParam));
    case EM_FMTLINES:
        // The text never holds soft line breaks here; the flag is kept.
        s->softBreaks = wParam != 0;
        return wParam != 0;
    case EM_SETMARGINS:
        if (wParam & EC_LEFTMARGIN)
            s->marginLeft = LOWORD(lParam);
        if (wParam & EC_RIGHTMARGIN)
            s->marginRight = HIWORD(lParam);
        applyMargins(s);
        return 0;
    case EM_GETMARGINS:
        return MAKELONG(WORD(s->marginLeft), WORD(s->marginRight));
    case EM_HIDEBALLOONTIP:
        return TRUE;
    case EM_SCROLLCARET:
        if (auto* plain = s->plain())
            plain->ensureCursorVisible();
        return TRUE;
    case EM_CANUNDO:
        return s->line() ? s->line()->isUndoAvailable() : s->plain() ? s->plain()->document()->isUndoAvailable()
                                                                     : 0;
    case EM_UNDO:
    case WM_UNDO:
        if (readOnly(hwnd))
            return FALSE;
        if (auto* line = s->line())
            line->undo();
        else if (auto* plain = s->plain())
            plain->undo();
        return TRUE;
    case EM_EMPTYUNDOBUFFER:
        if (auto* plain = s->plain())
            plain->document()->clearUndoRedoStacks();
        return 0;
    case WM_COPY:
        copySelection(s);
        return 0;
    case WM_CUT:
        if (readOnly(hwnd))
            return 0;
        copySelection(s);
        if (selectedLength(s) > 0)
            replaceSelection(s, QString(), false);
        return 0;
    case WM_PASTE:
        if (!readOnly(hwnd))
            replaceSelection(s, clipboardText(), true);
        return 0;
    case WM_CLEAR:
        if (!readOnly(hwnd) && selectedLength(s) > 0)
            replaceSelection(s, QString(), false);
        return 0;
    case WM_SETFONT:
        commonControlMessage(hwnd, message, wParam, lParam, WM_CTLCOLOREDIT, result);
        // A new font brings the font's margins back, as with Windows.
        s->marginLeft = s->marginRight = 0;
        applyMargins(s);
        return 0;
    case WM_GETDLGCODE:
        // A multi-line field keeps Return and Tab for itself.
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | (s->multiLine ? DLGC_WANTALLKEYS : 0);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        notifyParent(hwnd, message == WM_SETFOCUS ? EN_SETFOCUS : EN_KILLFOCUS);
        return 0;
    case WM_CONTEXTMENU: {
        // The menu's paste goes to the control without the procedure.
        if (auto* line = s->line())
            line->makeRoom(0x7FFFFFFF);
        QMenu* menu = s->line() ? s->line()->createStandardContextMenu() : s->plain()->createStandardContextMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        const QPoint pos = lParam == -1 ? s->widget()->mapToGlobal(QPoint(0, 0)) : QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        menu->popup(pos);
        return 0;
    }
    case WM_ENABLE:
        if (s->waiting() && rec->widget)
            keepInQtFocusChain(rec);
        commonControlMessage(hwnd, message, wParam, lParam, WM_CTLCOLOREDIT, result);
        return 0;
    case WM_PAINT:
        if (s->waiting()) {
            paintWaiting(hwnd, s);
            return 0;
        }
        [[fallthrough]];
    default: {
        if (commonControlMessage(hwnd, message, wParam, lParam, colourQuestion(rec->style), result))
            return result;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    }
}

} // namespace w32
