#pragma once

// The records by which an event model knows its children: the server item of a
// child, its name key, and the full child record copied into both registries.

#include <core/s3string.h>

#include <QHash>
#include <QPointer>
#include <QtGlobal>

class s3IWidget;
class s3Menu;
class s3EventModel;

struct s3Item
{
    qint32 m_s3ID = -1;
    s3String m_s3Type;
    bool m_isTableItem = false;
    // Bit 0: lookups may skip the child when their caller asks for it.
    quint32 m_flags = 0;

    bool isEmpty() const { return m_s3ID == -1 && m_s3Type.isEmpty(); }
    // The flags take no part in order or equality.
    bool operator<(const s3Item& other) const;
    bool operator==(const s3Item& other) const
    {
        return m_isTableItem == other.m_isTableItem && m_s3ID == other.m_s3ID && m_s3Type == other.m_s3Type;
    }
    bool operator!=(const s3Item& other) const { return !(*this == other); }
};

struct s3ChildNameKey
{
    s3String m_name;
    bool m_isTableItem = false;

    bool operator<(const s3ChildNameKey& other) const;
    bool operator==(const s3ChildNameKey& other) const
    {
        return m_isTableItem == other.m_isTableItem && m_name == other.m_name;
    }
};

// The name index of the child registry hashes what the name order compares.
inline uint qHash(const s3ChildNameKey& key, uint seed = 0)
{
    return qHash(static_cast<const QString&>(key.m_name), seed) ^ uint(key.m_isTableItem);
}

// A weak reference to an event model: a model may end before the widgets,
// columns and menus that hold its records (a window kept past its screen,
// a parent model that finishes), and they must then not reach it. Reads as
// the model's pointer, null once the model has ended.
class s3ModelRef
{
public:
    s3ModelRef() = default;
    s3ModelRef(s3EventModel* model);
    s3ModelRef& operator=(s3EventModel* model);
    operator s3EventModel*() const;
    s3EventModel* operator->() const { return *this; }

private:
    QPointer<QObject> m_model;
};

struct s3ChildInfo
{
    qint32 m_function = 0;
    s3Item m_s3Item;
    s3String m_name;
    bool m_nameIsTableItem = false;
    s3IWidget* m_win = nullptr;
    s3Menu* m_parentMenu = nullptr;
    s3Menu* m_menu = nullptr;
    qint32 m_itemId = -1;
    s3ModelRef m_eventModel;
    s3String m_name2;
    qint32 m_columnIndex = -1;
    bool m_columnFlag = false;
    qint32 m_columnLimit = -1;
    // The layout marks the field as one the record cannot be saved without.
    bool m_mandatory = false;

    bool isTableItem() const;
    // A table's name may pack up to three row name pairs, separated by 0x18.
    s3String name() const;
    s3String nameOfRow(int n) const;
    s3String name2OfRow(int n) const;
};
