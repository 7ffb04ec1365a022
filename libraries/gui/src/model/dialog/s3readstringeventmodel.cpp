/*
 * Keeps a dialog's named fields in two maps keyed by widget name, one for the widgets and one for
 * their latest texts, so the texts can still be read after the dialog has ended. initWidgets fills
 * both maps and has to run before trackField, which ignores unknown names. Edits of a tracked
 * field and every button press refresh the texts, and both the state of OK and the last check in
 * buttonPressed are computed from those texts.
 */
#include "model/dialog/s3readstringeventmodel.h"

#include "dialog/s3dialogbuttons.h"
#include "frame/s3docwindow.h"
#include "widget/s3fieldtextwatch.h"
#include "widget/s3widget.h"

#include <core/s3beeperror.h>

s3ReadStringEventModel::s3ReadStringEventModel(bool readOnly) : m_readOnly(readOnly) {}

s3ReadStringEventModel::~s3ReadStringEventModel() = default;

s3IWidget* s3ReadStringEventModel::widgetOf(const Field& field) const
{
    return s3IWidgetOf(field.widget.data());
}

void s3ReadStringEventModel::initWidgets()
{
    simpleEventModel::initWidgets();
    s3DocWindow* frame = aktFrame();
    if (frame == nullptr)
        return;
    for (QWidget* q : frame->qWidget()->findChildren<QWidget*>()) {
        s3IWidget* w = s3IWidgetOf(q);
        // The first widget with a given name wins; a later one with the same name is skipped and
        // keeps its enabled state.
        if (w == nullptr || w->name().isEmpty() || !s3IsDialogField(w) || m_fields.contains(w->name()))
            continue;
        Field field;
        field.widget = q;
        m_fields.insert(w->name(), field);
        m_fieldTexts.insert(w->name(), s3DialogFieldValue(w));
        if (m_readOnly)
            w->setEnabled(false);
    }
}

void s3ReadStringEventModel::trackField(const s3String& fieldName)
{
    if (m_readOnly || !m_fields.contains(fieldName))
        return;
    Field& field = m_fields[fieldName];
    s3IWidget* w = widgetOf(field);
    if (w == nullptr)
        return;
    field.optional = false;
    // Captures the name instead of the Field reference, so each edit looks up the current map
    // entry. The text is stored before updateOkButton runs, because that reads m_fieldTexts and
    // not the widgets.
    auto changed = [this, fieldName] {
        if (s3IWidget* widget = widgetOf(m_fields.value(fieldName)))
            m_fieldTexts.insert(fieldName, s3DialogFieldValue(widget));
        updateOkButton();
    };
    s3WatchFieldText(w, this, changed);
    // Sets the starting state: a mandatory field that is empty now disables OK before the first
    // edit.
    updateOkButton();
}

bool s3ReadStringEventModel::isMandatory(const s3String& fieldName) const
{
    return m_fields.contains(fieldName) && !m_fields.value(fieldName).optional;
}

void s3ReadStringEventModel::updateOkButton()
{
    s3DocWindow* frame = aktFrame();
    if (frame == nullptr)
        return;
    bool complete = true;
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        if (!it->optional && m_fieldTexts.value(it.key()).isEmpty())
            complete = false;
    for (QObject* object : frame->qObject()->findChildren<QObject*>(QStringLiteral("ID_OK")))
        if (s3IWidget* ok = s3IWidgetOf(object))
            ok->setEnabled(complete);
}

void s3ReadStringEventModel::takeValues()
{
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        if (s3IWidget* w = widgetOf(*it))
            m_fieldTexts.insert(it.key(), s3DialogFieldValue(w));
}

bool s3ReadStringEventModel::buttonPressed(const s3String& name)
{
    // Optional fields and check boxes are not watched, so this is where their edits reach
    // m_fieldTexts.
    takeValues();
    if (!m_readOnly && resultIdOfName(name) == ID_OK) {
        // The map is sorted by name, so the focus goes to the alphabetically first empty mandatory
        // field, not the topmost one.
        for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
            if (it->optional || !m_fieldTexts.value(it.key()).isEmpty())
                continue;
            if (s3IWidget* w = widgetOf(*it))
                w->setFocus(Qt::OtherFocusReason);
            s3BeepError();
            return true;
        }
    }
    return simpleEventModel::buttonPressed(name);
}

void s3ReadStringEventModel::setFieldText(const s3String& fieldName, const s3String& text)
{
    m_fieldTexts.insert(fieldName, text);
}

bool s3ReadStringEventModel::fieldText(const s3String& fieldName, s3String& text) const
{
    const auto it = m_fieldTexts.constFind(fieldName);
    if (it == m_fieldTexts.constEnd() || m_readOnly || result() != ID_OK)
        return false;
    text = it.value();
    return true;
}
