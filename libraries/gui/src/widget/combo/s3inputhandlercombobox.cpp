#include "widget/combo/s3inputhandlercombobox.h"

#include "widget/combo/s3combobox.h"

s3InputHandlerComboBox::s3InputHandlerComboBox(s3ComboBox* comboBox, s3IWidget* textWidget, s3RefFontDescriptor* font,
                                               bool readOnly, bool readOnlyChange, s3ChildInfo* childInfo)
    : s3InputHandlerBase(comboBox, font, readOnly, readOnlyChange, childInfo), m_comboBox(comboBox), m_textWidget(textWidget)
{
}

s3String s3InputHandlerComboBox::text() const
{
    return m_comboBox ? static_cast<const s3IWidget*>(m_comboBox)->text() : s3String();
}

bool s3InputHandlerComboBox::changed() const
{
    return m_comboBox && m_comboBox->currentItem() != m_acceptedIndex;
}

void s3InputHandlerComboBox::saveValue()
{
    if (!m_comboBox)
        return;
    m_acceptedIndex = m_comboBox->currentItem();
    m_acceptedText = text();
}

void s3InputHandlerComboBox::restoreValue()
{
    if (m_comboBox)
        m_comboBox->setCurrentItem(m_acceptedIndex);
}
