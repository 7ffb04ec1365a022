#pragma once

// The demo server's records in SQLite through Qt SQL: customers, articles and
// orders with their rows. A new database file is filled with demo data made
// by a fixed generator, so every server of the same size holds the same
// records. Every statement binds its values; column names come only from this
// file, never from a client.

#include "erprecordkinds.h"

#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <map>
#include <memory>

class QSqlQuery;

// A record as the screens show it: texts by field id; an order's rows too.
struct erpRecord
{
    qint64 number = 0;
    QHash<int, QString> header;
    QVector<QHash<int, QString>> rows;
};

// What the object selection searches for: a quick pattern, and a from/to
// pair per list column. A pattern takes "*" and "?"; without them it is the
// beginning of the value. Letter case is ignored.
struct erpCriteria
{
    QString pattern;
    QHash<int, QPair<QString, QString>> ranges;
    bool operator==(const erpCriteria& other) const { return pattern == other.pattern && ranges == other.ranges; }
};

// One object found: its number, the text that names it, and its list cells.
struct erpHit
{
    qint64 number = 0;
    QString ident;
    QStringList cells;
};

class erpDatabase
{
public:
    // How many records a database of each size holds besides its customers.
    static constexpr int DemoCustomers = 250;
    static constexpr int Articles = 120;
    static constexpr int Orders = 400;

    // Opens the file in this thread's own connection; a new file is made with
    // `customers` demo customers (and the fixed articles and orders). Each
    // thread that serves records opens its own.
    explicit erpDatabase(const QString& path);
    ~erpDatabase();
    erpDatabase(const erpDatabase&) = delete;
    erpDatabase& operator=(const erpDatabase&) = delete;

    bool open(int customers, QString* error);
    QString lastError() const { return m_error; }

    // Up to `limit` objects after the one with the key (from the start for an
    // empty key), in list order; `more` says whether further ones exist.
    bool search(erpKind kind, const erpCriteria& criteria, const QByteArray& afterKey, int limit,
                QVector<erpHit>* hits, bool* more);
    // The object key of a number and back (the selection's "dbKey").
    static QByteArray keyOf(qint64 number);
    static qint64 numberOfKey(const QByteArray& key);

    bool exists(erpKind kind, qint64 number);
    bool read(erpKind kind, qint64 number, erpRecord* record);
    // Writes the record (an order with its rows, replacing the old ones); a
    // record with number 0 is new and gets the next number.
    bool write(erpKind kind, erpRecord* record);
    // Counts the writes of every connection of this process: what was read
    // before stands unchanged while the count does.
    static quint64 changes();

    // Article data for an order row: description and price in cents.
    bool article(const QString& number, QString* name, qint64* priceCents);
    bool customerName(qint64 number, QString* name);
    // The orders by month ("2024-01"), oldest first: the month, the number of
    // orders and their total in cents.
    struct Month
    {
        QString month;
        int orders = 0;
        qint64 cents = 0;
    };
    bool ordersByMonth(QVector<Month>* months);

    // Amounts travel as text with two decimals ("1234.50"); false for text
    // that is no amount.
    static bool parseCents(const QString& text, qint64* cents);
    static QString centsText(qint64 cents);

private:
    bool exec(const QString& sql);
    // The statement of this text, prepared once: a search for all asks for
    // hundreds of portions, and parsing the same text for each cost more
    // than reading its rows. Null when it cannot be prepared.
    QSqlQuery* prepared(const QString& sql);
    bool create(int customers);
    bool fillDemoData(int customers);

    QString m_path;
    QString m_connection;
    QString m_error;
    std::map<QString, std::unique_ptr<QSqlQuery>> m_prepared;
};
