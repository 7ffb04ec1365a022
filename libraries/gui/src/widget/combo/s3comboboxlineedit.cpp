/*
 * Tells typed text from text set by code through the order of two Qt signals: a user's edit emits
 * textEdited and then textChanged, while setText emits only textChanged. The first slot leaves a
 * mark that makes the second skip its own conclusion once.
 */
#include "widget/combo/s3comboboxlineedit.h"

#include "widget/combo/s3combobox.h"

#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

namespace {

void trace(const s3String& text)
{
    if (glob::testFlags()->contains(310))
        s3TestausProxy::instance()->write(text);
}

} // namespace

s3ComboBoxLineEdit::s3ComboBoxLineEdit(s3ComboBox* comboBox) : QLineEdit(comboBox ? comboBox->qWidget() : nullptr)
{
    connect(this, &QLineEdit::textEdited, this, &s3ComboBoxLineEdit::slotTextEdited);
    connect(this, &QLineEdit::textChanged, this, &s3ComboBoxLineEdit::slotTextChanged);
}

void s3ComboBoxLineEdit::setTextIfChanged(const s3String& text)
{
    if (QLineEdit::text() != text)
        setText(text);
    // setText has just run slotTextChanged, which set the flag to true, so the reset has to come
    // after it.
    m_textSetByComboBox = false;
}

void s3ComboBoxLineEdit::slotTextEdited(const QString& text)
{
    trace(s3String("s3ComboBoxLineEdit::slotTextEdited") + s3String("()") + s3FormatKeyValue("text", text));
    m_textSetByComboBox = false;
    m_skipNextSignalTextChanged = true;
}

void s3ComboBoxLineEdit::slotTextChanged(const QString& text)
{
    trace(s3String("s3ComboBoxLineEdit::slotTextChanged") + s3String("()") + s3FormatKeyValue("text", text) + s3FormatKeyValue("m_skipNextSignalTextChanged", m_skipNextSignalTextChanged));
    if (!m_skipNextSignalTextChanged)
        m_textSetByComboBox = true;
    m_skipNextSignalTextChanged = false;
}
