/*
 * Builds a find and replace strip whose widgets sit in the dock's title bar widget, and turns
 * clicks, typing and Return into signals carrying the current texts and flags. Bars come from
 * create, which hands one out only when buildChildren made its widgets; several methods test
 * m_initialized or the widget pointers for that reason. showFind and showReplace meet in showIn,
 * which picks the rows before the strip slides in. Hiding, with or without the slide, ends in
 * setVisible(false), which drops the highlighting, and in hideEvent, which returns the focus to
 * the buddy.
 */
#include "widget/edit/s3findreplacebar.h"

#include "widget/edit/s3showhideanimation.h"
#include "widget/edit/s3widgetfactory.h"

#include <core/s3assert.h>
#include <core/s3messagedictionary.h>
#include <core/s3themeconfig.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <QStyle>
#include <QToolButton>

s3FindReplaceBar* s3FindReplaceBar::create(QWidget* parent, QWidget* buddy, int options)
{
    if (!parent)
        return nullptr;
    // The options travel in queued signals too.
    qRegisterMetaType<QTextDocument::FindFlags>("QTextDocument::FindFlags");
    auto* bar = new s3FindReplaceBar(parent, buddy, options);
    // A bar with missing widgets is deleted here, so a caller has just the returned pointer to
    // test.
    if (!bar->m_initialized) {
        delete bar;
        return nullptr;
    }
    return bar;
}

s3FindReplaceBar::s3FindReplaceBar(QWidget* parent, QWidget* buddy, int options)
    : QDockWidget(parent), m_buddy(buddy), m_options(options)
{
    ASSERT(1111, parent != nullptr);
    setFeatures(QDockWidget::NoDockWidgetFeatures);
    setAllowedAreas(Qt::BottomDockWidgetArea);
    const QColor pane = s3ThemeColor(2); // colorButtonPane
    // An invalid theme colour leaves the inherited palette alone. The palette change needs auto
    // fill to show as the strip's background.
    if (pane.isValid()) {
        QPalette palette = this->palette();
        palette.setColor(backgroundRole(), pane);
        setPalette(palette);
        setAutoFillBackground(true);
    }
    m_initialized = buildChildren();
}

s3FindReplaceBar::~s3FindReplaceBar() = default;

bool s3FindReplaceBar::buildChildren()
{
    auto* container = new QWidget(this);
    auto* grid = new QGridLayout;
    grid->setContentsMargins(2, 2, 2, 2);
    s3WidgetFactory factory(container);
    QToolButton* close = factory.createToolButton(s3String("findReplaceBar_buttonClose"), s3String());
    m_editFind = factory.createLineEdit(s3String("findReplaceBar_editFind"), s3GetMessageText(6701));
    QToolButton* next = factory.createToolButton(s3String("findReplaceBar_buttonNext"), s3String("icon:arrow_blue_down"));
    QToolButton* previous = factory.createToolButton(s3String("findReplaceBar_buttonPrevious"), s3String("icon:arrow_blue_up"));
    m_buttonHighlightAll = factory.createToolButton(s3String("findReplaceBar_buttonHighlightAll"), s3String("icon:bulb_on"));
    m_checkBoxMatchCase = factory.createCheckBox(s3String("findReplaceBar_checkBoxMatchCase"), s3GetMessageText(6760));
    m_checkBoxMatchWholeWord = factory.createCheckBox(s3String("findReplaceBar_checkBoxMatchWholeWord"), s3GetMessageText(6759));
    m_editReplace = factory.createLineEdit(s3String("findReplaceBar_editReplace"), s3GetMessageText(1089));
    QToolButton* replaceButton = factory.createToolButton(s3String("findReplaceBar_buttonReplace"), s3String("icon:replace"));
    QToolButton* replaceAllButton = factory.createToolButton(s3String("findReplaceBar_buttonReplaceAll"), s3String("icon:recycle"));
    // One test after all the calls covers each widget above. The grid has no parent yet and has to
    // be deleted by hand; the container belongs to the bar and goes with it.
    if (!factory.isOk()) {
        delete grid;
        return false;
    }
    if (style())
        close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_buttonHighlightAll->setCheckable(true);
    // Both fields show their whole placeholder, and a usable search text.
    for (QLineEdit* edit : {m_editFind, m_editReplace})
        edit->setMinimumWidth(std::max(140, edit->fontMetrics().horizontalAdvance(edit->placeholderText()) + 24));
    next->setToolTip(s3GetMessageText(1160));
    previous->setToolTip(s3GetMessageText(1161));
    m_buttonHighlightAll->setToolTip(s3GetMessageText(1164));
    replaceButton->setToolTip(s3GetMessageText(1163));
    replaceAllButton->setToolTip(s3GetMessageText(1162));

    connect(close, &QToolButton::released, this, &s3FindReplaceBar::animateHide);
    connect(next, &QToolButton::released, this, &s3FindReplaceBar::findNext);
    connect(m_editFind, &QLineEdit::returnPressed, this, &s3FindReplaceBar::findNext);
    connect(previous, &QToolButton::released, this, &s3FindReplaceBar::findPrevious);
    connect(m_buttonHighlightAll, &QToolButton::toggled, this, &s3FindReplaceBar::highlightToggled);
    // textEdited fires for the user's typing and not for setText, so the text that showIn puts in
    // sends no searchTextChanged.
    connect(m_editFind, &QLineEdit::textEdited, this, &s3FindReplaceBar::searchChanged);
    connect(m_checkBoxMatchCase, &QCheckBox::toggled, this, &s3FindReplaceBar::searchChanged);
    connect(m_checkBoxMatchWholeWord, &QCheckBox::toggled, this, &s3FindReplaceBar::searchChanged);
    // Texts and flags are read at the moment of the click. Unlike findNext, both replace signals
    // also go out with an empty search text, so a receiver has to expect one.
    connect(replaceButton, &QToolButton::released, this, [this] { emit replace(searchText(), replaceText(), findFlags()); });
    connect(replaceAllButton, &QToolButton::released, this,
            [this] { emit replaceAll(searchText(), replaceText(), findFlags()); });

    // The order of these calls is the Tab order, because focusNextPrevChild walks the layout by
    // index. The three replace widgets must come last, at indexes 7 to 9: it skips them by
    // shortening the count.
    grid->addWidget(close, 0, 0);
    grid->addWidget(m_editFind, 0, 1);
    grid->addWidget(next, 0, 2);
    grid->addWidget(previous, 0, 3);
    grid->addWidget(m_buttonHighlightAll, 0, 4);
    grid->addWidget(m_checkBoxMatchCase, 0, 5);
    grid->addWidget(m_checkBoxMatchWholeWord, 0, 6);
    grid->addWidget(m_editReplace, 1, 1);
    grid->addWidget(replaceButton, 1, 2);
    grid->addWidget(replaceAllButton, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(6, 2);
    container->setLayout(grid);
    // sizeHint and focusNextPrevChild reach the strip through titleBarWidget, so the layout has to
    // hang on this container.
    setTitleBarWidget(container);
    m_replaceWidgets = {m_editReplace, replaceButton, replaceAllButton};
    return true;
}

void s3FindReplaceBar::showFind(const s3String& text)
{
    showIn(false, text);
}

void s3FindReplaceBar::showReplace(const s3String& text)
{
    showIn(true, text);
}

void s3FindReplaceBar::showIn(bool replace, const s3String& text)
{
    if (!m_initialized)
        return;
    m_editFind->setText(text);
    m_editFind->setFocus();
    m_editFind->selectAll();
    // A hidden bar gets its rows first, since animateShow measures the size hint they determine.
    // An open bar changes only when its replace row differs from the request: showReplace on a bar
    // with the find row alone compares false with true and adds the row.
    if (isHidden()) {
        setReplaceVisible(replace);
        animateShow();
    } else if (!m_editReplace->isHidden() != replace) {
        setReplaceVisible(replace);
    }
}

void s3FindReplaceBar::setReplaceVisible(bool visible)
{
    for (QWidget* w : m_replaceWidgets)
        w->setVisible(visible);
    // The second row needs more height, so the maximum follows the new hint. Taking the row away
    // leaves the limits as they are.
    if (visible) {
        setMinimumHeight(0);
        setMaximumHeight(sizeHint().height());
    }
}

void s3FindReplaceBar::animateShow()
{
    if (!isHidden())
        return;
    // show() runs setVisible, which decides on the option widgets, so the hint is read only
    // afterwards. It is read at each opening because one row and two rows differ in height.
    show();
    if (!m_showAnimation)
        m_showAnimation = new s3ShowHideAnimation(this);
    m_showAnimation->setEndValue(sizeHint().height());
    m_showAnimation->start();
}

void s3FindReplaceBar::animateHide()
{
    // In a window that is itself not shown, isVisible is false although the bar is not hidden.
    // Such a bar is hidden at once, without sliding.
    if (isVisible()) {
        if (!m_hideAnimation) {
            // Made once and kept, so the connection to hide exists once however often the bar
            // closes.
            m_hideAnimation = new s3ShowHideAnimation(this);
            connect(m_hideAnimation, &QAbstractAnimation::finished, this, &QWidget::hide);
        }
        m_hideAnimation->setStartValue(height());
        m_hideAnimation->start();
        return;
    }
    if (!isHidden())
        hide();
}

void s3FindReplaceBar::findNext()
{
    const s3String text = searchText();
    if (!text.isEmpty())
        emit find(text, findFlags());
}

void s3FindReplaceBar::findPrevious()
{
    const s3String text = searchText();
    if (!text.isEmpty())
        emit find(text, findFlags() | QTextDocument::FindBackward);
}

s3String s3FindReplaceBar::searchText() const
{
    return m_editFind ? s3String(m_editFind->text()) : s3String();
}

s3String s3FindReplaceBar::replaceText() const
{
    return m_editReplace ? s3String(m_editReplace->text()) : s3String();
}

QTextDocument::FindFlags s3FindReplaceBar::findFlags() const
{
    QTextDocument::FindFlags flags;
    if (m_checkBoxMatchCase && m_checkBoxMatchCase->isChecked())
        flags |= QTextDocument::FindCaseSensitively;
    if (m_checkBoxMatchWholeWord && m_checkBoxMatchWholeWord->isChecked())
        flags |= QTextDocument::FindWholeWords;
    return flags;
}

void s3FindReplaceBar::setVisible(bool visible)
{
    if (m_initialized) {
        if (visible) {
            // A widget appears when its option bit is set. With options 3, 3 & 1 and 3 & 2 are
            // nonzero and 3 & 4 is zero: both boxes show, the highlight button does not.
            m_buttonHighlightAll->setVisible(m_options & HighlightAll);
            m_checkBoxMatchCase->setVisible(m_options & MatchCase);
            m_checkBoxMatchWholeWord->setVisible(m_options & WholeWord);
        } else {
            m_buttonHighlightAll->setChecked(false); // switches highlighting off
        }
    }
    QDockWidget::setVisible(visible);
}

QSize s3FindReplaceBar::sizeHint() const
{
    // Without a title bar widget, as after a failed buildChildren, the size is invalid.
    const QWidget* bar = titleBarWidget();
    return bar ? bar->sizeHint() : QSize();
}

void s3FindReplaceBar::hideEvent(QHideEvent* event)
{
    if (m_buddy)
        m_buddy->setFocus();
    QDockWidget::hideEvent(event);
}

bool s3FindReplaceBar::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter on the number pad carries KeypadModifier, so that bit is masked out. Escape or
        // Return with Shift, Ctrl or Alt goes on to the base class.
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (key->key() == Qt::Key_Escape) {
                key->accept();
                // Accepting the ShortcutOverride keeps the key from the window's shortcuts and
                // lets it arrive as a KeyPress; the bar slides out on that second event alone.
                if (event->type() == QEvent::KeyPress)
                    animateHide();
                return true;
            }
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // The search field's Return has searched already.
                key->accept();
                return true;
            }
        }
    }
    return QDockWidget::event(event);
}

// Moves the focus in a ring through the layout's items, so Tab stays in the bar. With the replace
// row hidden the count is 10 - 3 = 7: Tab from index 6 gives 7 and wraps to 0, Shift+Tab from 0
// gives -1 and wraps to 6.
bool s3FindReplaceBar::focusNextPrevChild(bool next)
{
    const QWidget* bar = titleBarWidget();
    QLayout* layout = bar ? bar->layout() : nullptr;
    if (!layout)
        return false;
    int count = layout->count();
    if (m_editReplace && m_editReplace->isHidden())
        count -= m_replaceWidgets.size();
    if (count <= 0)
        return false;
    int i = 0;
    // When no item has the focus, i ends at count: Tab then wraps to the first item and Shift+Tab
    // lands on the last.
    while (i < count && !(layout->itemAt(i)->widget() && layout->itemAt(i)->widget()->hasFocus()))
        ++i;
    i = next ? i + 1 : i - 1;
    if (i >= count)
        i = 0;
    if (i < 0)
        i = count - 1;
    QWidget* target = layout->itemAt(qBound(0, i, count - 1))->widget();
    if (!target)
        return false;
    target->setFocus();
    return true;
}

void s3FindReplaceBar::searchChanged()
{
    // With highlighting on, the highlight signal goes out before the search signal, both with the
    // same text and flags.
    if (m_buttonHighlightAll && m_buttonHighlightAll->isChecked())
        emit highlightTextChanged(searchText(), findFlags());
    emit searchTextChanged(searchText(), findFlags());
}

void s3FindReplaceBar::highlightToggled(bool checked)
{
    // Unchecking, by the user or by setVisible(false), sends an empty text in place of the search
    // text.
    emit highlightTextChanged(checked ? searchText() : s3String(), findFlags());
}
