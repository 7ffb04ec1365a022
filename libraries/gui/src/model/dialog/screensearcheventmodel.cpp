/*
 * Lets the user edit a private copy of the search settings and a start row. initWidgets writes the
 * copy into the named fields, recvEvent carries each edit back into m_settings and m_row, and
 * ID_OK sets m_accepted, without which result() hands out nothing. The row counts from 0 in m_row
 * and from 1 in the field. s3ShowScreenSearchDialog creates the window first, then has the model
 * fill it, and shows it last.
 */
#include "model/dialog/screensearcheventmodel.h"

#include "event/s3event.h"
#include "frame/s3docwindow.h"
#include "layout/s3dialogfactory.h"
#include "widget/s3fieldtextwatch.h"
#include "widget/s3servicefunctions.h"
#include "widget/s3iwidget.h"
#include "widget/s3widgetdataitem.h"

#include <core/s3color.h>
#include <core/s3messagedictionary.h>
#include <core/s3testflagset.h>

namespace {

const char* const PatternName = "findPattern";

s3ChildNameKey nameKey(const char* name)
{
    return s3ChildNameKey{s3String(QString::fromLatin1(name)), false};
}

s3WidgetDataItem plainItem(const s3String& value)
{
    return s3WidgetDataItem(value, s3String(), s3TransparentColor(), s3TransparentColor(), false, -1);
}

s3IWidget* namedChild(s3DocWindow* frame, const char* name)
{
    return s3FrameWidgetNamed(frame, QLatin1String(name));
}

} // namespace

screenSearchEventModel::screenSearchEventModel(const s3ScreenSearchSettings& settings, bool exchange, int row,
                                               bool rowReadOnly)
    : m_settings(settings), m_row(row), m_rowReadOnly(rowReadOnly)
{
    m_choices.insert(1, s3GetMessageText(4862));
    m_choices.insert(2, s3GetMessageText(1726));
    // Only the texts for keys 3 and 4 swap places. With exchange, picking text 1791 stores key 4;
    // without it, the same text stores key 3.
    m_choices.insert(3, s3GetMessageText(exchange ? 7498 : 1791));
    m_choices.insert(4, s3GetMessageText(exchange ? 1791 : 7498));
    m_choices.insert(5, s3GetMessageText(2668));
}

screenSearchEventModel::~screenSearchEventModel() = default;

bool screenSearchEventModel::result(s3ScreenSearchSettings& settings, int& row) const
{
    // Without OK both output arguments keep the caller's values.
    if (m_accepted) {
        settings = m_settings;
        row = m_row;
    }
    return m_accepted;
}

void screenSearchEventModel::initWidgets()
{
    s3EventModel::initWidgets();
    // The current choice comes first as the item's own value; the loop then appends the list texts
    // in ascending key order, 1 to 5. A key outside that range would give an empty value.
    s3WidgetDataItem where = plainItem(m_choices.value(m_settings.where));
    for (const s3String& text : m_choices)
        where.appendColumnValue(text);
    setChildTextByName(nameKey("findWhat"), where);
    setChildTextByName(nameKey(PatternName), plainItem(m_settings.pattern));
    setChildTextByName(nameKey("findWholeWord"), plainItem(s3BoolText(m_settings.wholeWord)));
    setChildTextByName(nameKey("findMatchCase"), plainItem(s3BoolText(m_settings.matchCase)));
    // Row 0 is shown as 1; recvEvent subtracts the 1 again.
    setChildTextByName(nameKey("findRowNumber"), plainItem(s3String::number(m_row + 1)));
    if (m_rowReadOnly)
        setChildReadOnlyByName(nameKey("findRowNumber"), true, -1);
    s3IWidget* pattern = namedChild(aktFrame(), PatternName);
    m_patternField = pattern != nullptr ? pattern->qObject() : nullptr;
    if (pattern != nullptr) {
        // The watch only drives the state of OK; the pattern itself is stored by recvEvent. The
        // field is looked up through the QPointer at each call, because the widget may be gone by
        // then.
        s3WatchFieldText(pattern, this, [this] {
            if (s3IWidget* field = s3IWidgetOf(m_patternField.data()))
                onPatternChanged(field->text());
        });
        // Gives OK its starting state, so an empty stored pattern blocks it before anything is
        // typed.
        onPatternChanged(m_settings.pattern);
        pattern->setFocus(Qt::OtherFocusReason);
    }
}

void screenSearchEventModel::onPatternChanged(const QString& text)
{
    // An empty pattern makes OK read-only, and any character, even a blank, releases it.
    setChildReadOnlyByName(s3ChildNameKey{s3Literal("ID_OK"), false}, text.isEmpty(), -1);
}

void screenSearchEventModel::recvEvent(s3Event& event)
{
    if (glob::testFlags()->contains(125))
        testEvent(s3Literal("screenSearchEventModel"), event);
    const s3String field = event.fieldName();
    switch (event.type()) {
    case s3EventSelection:
        if (field == QLatin1String("findWhat"))
            for (auto it = m_choices.cbegin(); it != m_choices.cend(); ++it)
                if (it.value() == event.fieldText()) {
                    // The event carries the shown text, so the key is found by comparing texts.
                    // The break leaves just the loop; a text that matches no choice keeps the
                    // previous scope.
                    m_settings.where = it.key();
                    break;
                }
        break;
    case s3EventChanged:
        if (field == QLatin1String("findRowNumber")) {
            bool number = false;
            int n = event.fieldText().trimmed().toInt(&number);
            // Text that is no number, including an empty field, counts as 0 and so stores row -1.
            // An entry of 12 stores row 11.
            if (!number)
                n = 0;
            if (n >= 0) {
                m_row = n - 1;
            } else {
                // A negative entry leaves m_row alone and the field goes back to the last accepted
                // row: with m_row 4 it shows 5 again.
                showErrorBox(s3GetMessageText(3686));
                setChildTextByName(nameKey("findRowNumber"), plainItem(s3String::number(m_row + 1)));
            }
        } else if (field == QLatin1String(PatternName)) {
            m_settings.pattern = event.fieldText();
        }
        break;
    case s3EventChecked:
        if (field == QLatin1String("findWholeWord"))
            m_settings.wholeWord = s3IsTrueText(event.fieldText());
        else if (field == QLatin1String("findMatchCase"))
            m_settings.matchCase = s3IsTrueText(event.fieldText());
        break;
    case s3EventClick:
        if (field == QLatin1String("ID_CANCEL")) {
            // m_accepted is still false here, so result() reports a cancelled dialog.
            endModel();
        } else if (field == QLatin1String("ID_OK")) {
            // Set before endModel, so that code reading result() while the model ends already sees
            // the confirmation.
            m_accepted = true;
            endModel();
        }
        break;
    default:
        break;
    }
}

s3DocWindow* s3ShowScreenSearchDialog(s3EventModel* parentModel, const s3ScreenSearchSettings& settings,
                                      bool exchange, int row, bool rowReadOnly)
{
    s3EventModel* model = new screenSearchEventModel(settings, exchange, row, rowReadOnly);
    s3DialogFactory factory(s3Literal(":/layouts/search.lay"),
                            s3DialogFactory::EndModelOnFailure | s3DialogFactory::StartModal, parentModel);
    factory.setWindowFlags(Qt::WindowFlags(0x3100));
    for (int number : {9794, 6701, 9799, 4581, 9795, 9796, 6759, 6760, 9798})
        factory.addVariable(s3GetMessageText(number));
    s3DocWindow* frame = factory.createDialogOrEnd(model);
    if (frame == nullptr)
        return nullptr;
    // Needs the finished window, since the fields are found by name in it, and comes before show
    // so that the dialog appears already filled.
    model->initWidgets();
    frame->setDialogName(s3Literal("screenSearchDialog"));
    if (parentModel != nullptr)
        frame->centerOverModel(parentModel);
    frame->setExitOnEscape(true);
    frame->show();
    return frame;
}
