/*
 * Supplies the sort orders of the server items and name keys, and the lookups by which a child
 * record reads its table flag and names from the keys it carries.
 */
#include "model/s3childinfo.h"

#include "model/s3eventmodel.h"

namespace {
const QChar kRowSeparator(0x18);
const int kDoTable = 25;

bool packed(const s3ChildInfo& child) { return child.m_function == kDoTable && child.m_nameIsTableItem; }
} // namespace

s3ModelRef::s3ModelRef(s3EventModel* model) : m_model(model) {}

s3ModelRef& s3ModelRef::operator=(s3EventModel* model)
{
    m_model = model;
    return *this;
}

s3ModelRef::operator s3EventModel*() const
{
    // The static_cast needs the full s3EventModel class, which the header only declares, so the
    // conversion is defined here.
    return static_cast<s3EventModel*>(m_model.data());
}

bool s3Item::operator<(const s3Item& other) const
{
    // Items outside tables sort first: id 9 outside a table comes before id 2 inside one. Equal
    // ids fall back to the type, case-sensitive as in operator==.
    if (m_isTableItem != other.m_isTableItem)
        return !m_isTableItem;
    if (m_s3ID != other.m_s3ID)
        return m_s3ID < other.m_s3ID;
    return QString::compare(m_s3Type, other.m_s3Type, Qt::CaseSensitive) < 0;
}

bool s3ChildNameKey::operator<(const s3ChildNameKey& other) const
{
    if (m_isTableItem != other.m_isTableItem)
        return !m_isTableItem;
    return QString::compare(m_name, other.m_name, Qt::CaseSensitive) < 0;
}

// The server item decides when there is one, otherwise the name; a record with neither counts as
// outside a table.
bool s3ChildInfo::isTableItem() const
{
    if (!m_s3Item.isEmpty())
        return m_s3Item.m_isTableItem;
    if (!m_name.isEmpty())
        return m_nameIsTableItem;
    return false;
}

s3String s3ChildInfo::name() const
{
    if (packed(*this))
        return m_name.section(kRowSeparator, 0);
    return m_name;
}

s3String s3ChildInfo::nameOfRow(int n) const
{
    if (n < 0 || n > 2)
        return name();
    return m_name.section(kRowSeparator, 2 * n);
}

s3String s3ChildInfo::name2OfRow(int n) const
{
    if (n < 0 || n > 2)
        return m_name2;
    return m_name.section(kRowSeparator, 2 * n + 1);
}
