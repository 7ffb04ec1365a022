/*
 * Keeps customers, articles and orders in an SQLite file and serves lists, single records, saves
 * and monthly totals from it. open() must come first: it connects, and for a new file create()
 * builds the tables and has fillDemoData() fill them in one transaction. search() turns the
 * criteria into conditions on the ListQuery of the kind and runs them through prepared(), whose
 * kept statements must go before the connection does. read() and write() exchange records as texts
 * by field id, while the tables hold amounts as whole cents; parseCents() and centsText() convert
 * between the two.
 */
#include "erpdatabase.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <atomic>

namespace {

using namespace erpIds;

// Qt finds connections by a name that holds for the whole process, so each object takes the next
// number for its own name. It is atomic because objects may be made on several threads.
std::atomic<int> g_connectionCount{0};

// The fixed generator of the demo data (a 64-bit linear congruential
// generator), so that every new database of a size holds the same records.
class DemoRandom
{
public:
    explicit DemoRandom(quint64 seed) : m_state(seed) {}
    int below(int n)
    {
        // The multiplication wraps modulo 2^64, which unsigned arithmetic defines. The low bits of
        // such a generator repeat after short periods, so the result comes from the upper 31 bits,
        // which also fit an int. n must be above 0, since it is the divisor.
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return int((m_state >> 33) % quint64(n));
    }
    // The length comes from the array type, so a table can grow without a change here. A longer
    // table does change which entries are picked, and with that the demo data.
    template <size_t N>
    const char* pick(const char* const (&list)[N])
    {
        return list[below(int(N))];
    }

private:
    quint64 m_state;
};

const char* const kSurnames[] = {
    "Müller",
    "Schmidt",
    "Schneider",
    "Fischer",
    "Weber",
    "Meyer",
    "Wagner",
    "Becker",
    "Schulz",
    "Hoffmann",
    "Schäfer",
    "Koch",
    "Bauer",
    "Richter",
    "Klein",
    "Wolf",
    "Schröder",
    "Neumann",
    "Schwarz",
    "Zimmermann",
    "Braun",
    "Krüger",
    "Hofmann",
    "Hartmann",
    "Lange",
    "Schmitt",
    "Werner",
    "Krause",
    "Meier",
    "Lehmann",
    "Schmid",
    "Schulze",
    "Maier",
    "Köhler",
    "Herrmann",
    "König",
    "Walter",
    "Mayer",
    "Huber",
    "Kaiser",
    "Fuchs",
    "Peters",
    "Lang",
    "Scholz",
    "Möller",
    "Weiß",
    "Jung",
    "Hahn",
    "Schubert",
    "Vogel",
    "Friedrich",
    "Keller",
    "Günther",
    "Frank",
    "Berger",
    "Winkler",
    "Roth",
    "Beck",
    "Lorenz",
    "Baumann",
};
const char* const kTrades[] = {
    "Bau",
    "Holzbau",
    "Elektro",
    "Metallbau",
    "Druck",
    "Logistik",
    "Handel",
    "Haustechnik",
    "Service",
    "Möbel",
    "Sanitär",
    "Dachdeckerei",
    "Gartenbau",
    "Maschinenbau",
    "Fahrzeugtechnik",
    "Feinkost",
};
const char* const kForms[] = {"GmbH", "KG", "AG", "e.K.", "GmbH & Co. KG", "OHG"};
// The zip is text because a leading zero counts, as in "01067". The area code sits beside the city
// so that a generated phone number fits the address.
struct City
{
    const char* zip;
    const char* name;
    const char* area;
};
const City kCities[] = {
    {"10115", "Berlin", "030"},
    {"20095", "Hamburg", "040"},
    {"80331", "München", "089"},
    {"50667", "Köln", "0221"},
    {"60311", "Frankfurt", "069"},
    {"70173", "Stuttgart", "0711"},
    {"40213", "Düsseldorf", "0211"},
    {"44135", "Dortmund", "0231"},
    {"45127", "Essen", "0201"},
    {"04109", "Leipzig", "0341"},
    {"28195", "Bremen", "0421"},
    {"01067", "Dresden", "0351"},
    {"30159", "Hannover", "0511"},
    {"90402", "Nürnberg", "0911"},
    {"47051", "Duisburg", "0203"},
    {"44787", "Bochum", "0234"},
    {"42103", "Wuppertal", "0202"},
    {"33602", "Bielefeld", "0521"},
    {"53111", "Bonn", "0228"},
    {"48143", "Münster", "0251"},
    {"76133", "Karlsruhe", "0721"},
    {"68159", "Mannheim", "0621"},
    {"86150", "Augsburg", "0821"},
    {"65183", "Wiesbaden", "0611"},
    {"79098", "Freiburg", "0761"},
    {"55116", "Mainz", "06131"},
    {"93047", "Regensburg", "0941"},
    {"24103", "Kiel", "0431"},
    {"18055", "Rostock", "0381"},
    {"99084", "Erfurt", "0361"},
    {"88131", "Lindau", "08382"},
    {"88662", "Überlingen", "07551"},
};
const char* const kStreets[] = {
    "Hauptstraße",
    "Bahnhofstraße",
    "Gartenweg",
    "Industriestraße",
    "Lindenallee",
    "Am Markt",
    "Schulstraße",
    "Kirchplatz",
    "Mühlenweg",
    "Dorfstraße",
    "Ringstraße",
    "Hafenstraße",
};
// The price is in whole cents per unit: 2450 stands for 24.50. Integers keep sums exact, and the
// database columns hold the same form.
struct ArticleBase
{
    const char* name;
    const char* unit;
    int cents;
};
const ArticleBase kArticles[] = {
    {"Schraube M6", "Stück", 12},
    {"Mutter M6", "Stück", 8},
    {"Dübel 8 mm", "Stück", 15},
    {"Holzbrett Eiche", "m", 2450},
    {"Kabel NYM 3x1,5", "m", 89},
    {"Steckdose weiß", "Stück", 495},
    {"Kupferrohr 15 mm", "m", 1290},
    {"Dachziegel rot", "Stück", 145},
    {"Farbe weiß 10 l", "Eimer", 4990},
    {"Zement 25 kg", "Sack", 790},
    {"Arbeitsstunde", "Std", 6500},
    {"Anfahrt", "Pauschal", 3500},
};

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

// The columns name_key and city_key hold text folded by this function. A search value has to pass
// through it too, or upper and lower case would keep equal names apart.
QString folded(const QString& value) { return value.toCaseFolded(); }

// A text for a NOT NULL column: a null text binds as NULL, an empty one as ''.
QString notNull(const QString& value) { return value.isNull() ? QStringLiteral("") : value; }

// A user's pattern as a GLOB pattern over folded values: "*" and "?" are the
// user's wildcards, "[" is taken as itself; without a wildcard the pattern is
// the beginning of the value.
QString globOf(const QString& pattern, bool fold)
{
    QString glob;
    bool wildcard = false;
    for (const QChar c : fold ? folded(pattern) : pattern) {
        if (c == QLatin1Char('['))
            glob += QLatin1String("[[]");
        else
            glob += c;
        wildcard = wildcard || c == QLatin1Char('*') || c == QLatin1Char('?');
    }
    // "Mül" on a folded column becomes "mül*" and finds all names with that beginning. "*bau" has
    // a wildcard of its own, gets no star added and so finds just the values that end in "bau".
    if (!wildcard)
        glob += QLatin1Char('*');
    return glob;
}

// Decides which column a plain pattern is matched with: "10001" goes to the number column, "10001
// Bau" to the text column. An empty text is no number.
bool allDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (!c.isDigit())
            return false;
    return true;
}

// How the list of a kind is searched: the SQL around the conditions, the
// expression of each list column, and the order.
struct ListQuery
{
    // search() reads the result by position, so a change in the order of the selected columns must
    // be repeated there. The text ends before any WHERE, which search() adds.
    QString select;
    QString orderBy;
    // The columns compared with the object after which a portion starts.
    QString afterCondition;
    // Turns the number of the last object shown into the values of the sort columns, as :k1 and
    // :k2 for afterCondition. It must select two columns even where the second is not compared,
    // because search() reads both.
    QString keyLookup;
    // List column id -> (expression, folded text, whole number)
    struct Column
    {
        // The expression may name a folded copy instead of the shown column; then the flag folded
        // must be set so that the search value is folded as well. An amount is typed as "12,50"
        // but compared as 1250 cents.
        QString expression;
        bool folded = false;
        bool integer = false;
        bool amount = false;
    };
    QHash<int, Column> columns;
    Column patternText;
    Column patternNumber;
};

// The three descriptions are built once, at the first call, and live until the program ends, so
// callers may keep the reference. C++ guards the building of such statics against several threads.
const ListQuery& listQuery(erpKind kind)
{
    static const ListQuery customer = [] {
        ListQuery q;
        q.select = QStringLiteral("SELECT number, name, zip, city, phone FROM customer");
        q.orderBy = QStringLiteral(" ORDER BY name_key, number");
        // Names can repeat, so the number breaks the tie, here as in the ORDER BY. After ("koch
        // bau kg", 10005) come ("koch bau kg", 10009) and then later names. Both clauses must
        // compare the same columns in the same order, or portions would skip or repeat customers.
        q.afterCondition = QStringLiteral("(name_key, number) > (:k1, :k2)");
        q.keyLookup = QStringLiteral("SELECT name_key, number FROM customer WHERE number = :n");
        q.columns.insert(CustNumber, {QStringLiteral("number"), false, true, false});
        q.columns.insert(CustName, {QStringLiteral("name_key"), true, false, false});
        q.columns.insert(CustZip, {QStringLiteral("zip"), false, false, false});
        q.columns.insert(CustCity, {QStringLiteral("city_key"), true, false, false});
        q.columns.insert(CustPhone, {QStringLiteral("phone"), false, false, false});
        q.patternText = q.columns.value(CustName);
        q.patternNumber = q.columns.value(CustNumber);
        return q;
    }();
    static const ListQuery article = [] {
        ListQuery q;
        // An article's own number is a text such as "A-1001", so the integer rowid serves as its
        // object number. It comes first in the result, and the shown cells start at column 1.
        q.select = QStringLiteral("SELECT rowid, number, name, unit, price_cents FROM article");
        q.orderBy = QStringLiteral(" ORDER BY number");
        q.afterCondition = QStringLiteral("number > :k1");
        // The list is sorted by the number alone, which is unique as the primary key. The rowid
        // fills the second place that search() reads.
        q.keyLookup = QStringLiteral("SELECT number, rowid FROM article WHERE rowid = :n");
        q.columns.insert(ArtNumber, {QStringLiteral("number"), false, false, false});
        q.columns.insert(ArtName, {QStringLiteral("name_key"), true, false, false});
        q.columns.insert(ArtUnit, {QStringLiteral("unit"), false, false, false});
        q.columns.insert(ArtPrice, {QStringLiteral("price_cents"), false, true, true});
        q.patternText = q.columns.value(ArtName);
        q.patternNumber = q.columns.value(ArtNumber);
        return q;
    }();
    static const ListQuery order = [] {
        ListQuery q;
        // The sum of the rows is worked out per order, and COALESCE makes it 0 for an order
        // without rows. The inner join lists just those orders whose customer exists.
        q.select = QStringLiteral(
            "SELECT o.number, o.customer, c.name, o.date, "
            "(SELECT COALESCE(SUM(r.quantity * r.price_cents), 0) FROM order_row r WHERE r.order_number = o.number) "
            "FROM sales_order o JOIN customer c ON c.number = o.customer");
        q.orderBy = QStringLiteral(" ORDER BY o.number");
        q.afterCondition = QStringLiteral("o.number > :k1");
        q.keyLookup = QStringLiteral("SELECT number, number FROM sales_order WHERE number = :n");
        q.columns.insert(OrdNumber, {QStringLiteral("o.number"), false, true, false});
        q.columns.insert(OrdCustomer, {QStringLiteral("o.customer"), false, true, false});
        q.columns.insert(OrdCustomerName, {QStringLiteral("c.name_key"), true, false, false});
        // Dates are stored as ISO text, year first, so comparing them as text also puts them in
        // time order: "2024-02-01" comes after "2024-01-31".
        q.columns.insert(OrdDate, {QStringLiteral("o.date"), false, false, false});
        q.patternText = q.columns.value(OrdCustomerName);
        q.patternNumber = q.columns.value(OrdNumber);
        return q;
    }();
    switch (kind) {
    case erpKind::Article:
        return article;
    case erpKind::Order:
        return order;
    case erpKind::Customer:
        break;
    }
    return customer;
}

// One condition of a search with its values, bound by name.
struct Condition
{
    // The text holds just placeholder names, and the values travel beside it. Searches of the same
    // shape therefore give the same SQL and can share one prepared statement.
    QString sql;
    QVector<QPair<QString, QVariant>> values;
};

bool hasWildcard(const QString& text)
{
    return text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?'));
}

// Gives a bound the type its column has, since SQLite sorts any number before any text. For an
// amount "12,50" becomes 1250. What does not parse stays text, so as a lower bound on a number
// column it finds nothing.
QVariant compareValue(const ListQuery::Column& column, const QString& text)
{
    if (column.amount) {
        qint64 cents = 0;
        return erpDatabase::parseCents(text, &cents) ? QVariant(cents) : QVariant(text);
    }
    if (column.integer) {
        bool ok = false;
        const qint64 n = text.trimmed().toLongLong(&ok);
        return ok ? QVariant(n) : QVariant(text);
    }
    return column.folded ? QVariant(folded(text)) : QVariant(text);
}

// A pattern compared with a column: numbers as their text.
QString globTarget(const ListQuery::Column& column)
{
    return column.integer ? QStringLiteral("CAST(%1 AS TEXT)").arg(column.expression) : column.expression;
}

QVector<Condition> conditionsOf(const ListQuery& q, const erpCriteria& criteria)
{
    QVector<Condition> out;
    int n = 0;
    // Numbers the placeholders :c0, :c1 and so on within one search, so that two conditions never
    // share a value.
    auto name = [&] { return QStringLiteral(":c%1").arg(n++); };
    const QString pattern = criteria.pattern.trimmed();
    if (!pattern.isEmpty()) {
        const ListQuery::Column& column = allDigits(pattern) ? q.patternNumber : q.patternText;
        const QString p = name();
        out.append({globTarget(column) + QStringLiteral(" GLOB ") + p, {{p, globOf(pattern, column.folded)}}});
    }
    for (auto it = criteria.ranges.constBegin(); it != criteria.ranges.constEnd(); ++it) {
        // An id that the list has no searchable column for adds no condition, so the search is not
        // narrowed by it.
        const auto column = q.columns.constFind(it.key());
        if (column == q.columns.constEnd())
            continue;
        const QString from = it.value().first.trimmed();
        const QString to = it.value().second.trimmed();
        // A lower value on its own is a pattern, with an upper value it is a bound. For the zip,
        // "80" alone gives GLOB "80*", while "80" to "86" gives >= "80" and < "86" plus U+FFFF,
        // which still takes in 86150. A lower value with wildcards stays a pattern in both cases.
        if (!from.isEmpty() && (to.isEmpty() || hasWildcard(from))) {
            const QString p = name();
            out.append({globTarget(*column) + QStringLiteral(" GLOB ") + p, {{p, globOf(from, column->folded)}}});
        } else if (!from.isEmpty()) {
            const QString p = name();
            out.append({column->expression + QStringLiteral(" >= ") + p, {{p, compareValue(*column, from)}}});
        }
        // An upper value with wildcards sets no bound, as there is no single value to compare
        // with.
        if (!to.isEmpty() && !hasWildcard(to)) {
            const QString p = name();
            // The upper bound takes every value that begins with it.
            const QVariant value = compareValue(*column, to);
            // For a number the bound is the value itself: up to 10050 includes 10050 but not
            // 100501, although that begins with the same digits.
            if (value.type() == QVariant::String)
                out.append({column->expression + QStringLiteral(" < ") + p,
                            {{p, value.toString() + QChar(0xFFFF)}}});
            else
                out.append({column->expression + QStringLiteral(" <= ") + p, {{p, value}}});
        }
    }
    return out;
}

} // namespace

// Just stores the path and a connection name of its own; the file is not touched until open().
erpDatabase::erpDatabase(const QString& path)
    : m_path(path), m_connection(QStringLiteral("erp-records-%1").arg(++g_connectionCount))
{
}

erpDatabase::~erpDatabase()
{
    // The statements go before their connection.
    m_prepared.clear();
    {
        // The false keeps Qt from opening the connection just to close it. The inner block ends
        // the local handle before removeDatabase(), which must not run while a handle or query
        // still uses the connection.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isValid())
            db.close();
    }
    // An object on which open() was never called has no connection to remove.
    if (QSqlDatabase::contains(m_connection))
        QSqlDatabase::removeDatabase(m_connection);
}

// Returns a statement that stays owned by m_prepared, or null with m_error set when the SQL does
// not prepare. Compiling is skipped for a text seen before; the caller binds new values and must
// call finish() after reading.
QSqlQuery* erpDatabase::prepared(const QString& sql)
{
    // The texts differ only by which criteria a search has: a handful. A
    // bound keeps any other use from growing the list.
    constexpr size_t kMostKept = 64;
    const auto known = m_prepared.find(sql);
    if (known != m_prepared.end())
        return known->second.get();
    // This destroys the statements handed out earlier, so a pointer from prepared() must not be
    // used after another call. search() keeps to that: it is done with the key lookup before it
    // asks for the list statement.
    if (m_prepared.size() >= kMostKept)
        m_prepared.clear();
    auto query = std::make_unique<QSqlQuery>(QSqlDatabase::database(m_connection, false));
    // Rows are read once from first to last, so Qt need not store them for going back.
    query->setForwardOnly(true);
    if (!query->prepare(sql)) {
        m_error = query->lastError().text();
        return nullptr;
    }
    return m_prepared.emplace(sql, std::move(query)).first->second.get();
}

bool erpDatabase::exec(const QString& sql)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!query.exec(sql)) {
        m_error = query.lastError().text();
        return false;
    }
    return true;
}

bool erpDatabase::open(int customers, QString* error)
{
    // This must be asked before db.open(), because SQLite creates a missing file when it opens it.
    // Asked later, a new file would look like an old one and never get its tables.
    const bool isNew = !QFileInfo::exists(m_path);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    // When another connection holds the lock, SQLite retries for up to 10000 ms before it reports
    // the file as busy.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    bool ok = db.open();
    if (!ok)
        m_error = db.lastError().text();
    // In WAL mode readers can go on while one connection writes. With synchronous=NORMAL fewer
    // commits wait for the disk: a power cut may lose the latest ones but does not damage the
    // file. The mapping is limited to 268435456 bytes, which is 256 MiB.
    ok = ok && exec(QStringLiteral("PRAGMA journal_mode=WAL")) && exec(QStringLiteral("PRAGMA synchronous=NORMAL")) &&
         // A search for all reads the whole list: mapped, its pages are not
         // copied in by a call each.
         exec(QStringLiteral("PRAGMA mmap_size=268435456"));
    if (ok && isNew) {
        ok = create(customers);
        if (!ok) {
            // A file that was not filled is not left for the next start to take as done.
            db.close();
            QFile::remove(m_path);
        }
    }
    // The list of customers in its order with every column it shows: a
    // search reads the index alone, not the table row by row beside it. A
    // file made before it gets it here, once.
    ok = ok && exec(QStringLiteral("CREATE INDEX IF NOT EXISTS customer_list ON customer "
                                   "(name_key, number, name, zip, city, phone)"));
    // A caller that wants no message may pass null; the false result still tells of the failure.
    if (!ok && error != nullptr)
        *error = QStringLiteral("the records \"%1\": %2").arg(m_path, m_error);
    return ok;
}

bool erpDatabase::ordersByMonth(QVector<Month>* months)
{
    months->clear();
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // The first seven characters of "2024-01-02" are the month "2024-01". The join repeats an
    // order for each of its rows, so the orders are counted with DISTINCT while the amounts are
    // summed over the rows. An order without rows does not appear.
    if (!q.exec(QStringLiteral("SELECT substr(o.date, 1, 7) AS month, COUNT(DISTINCT o.number), "
                               "SUM(r.quantity * r.price_cents) FROM sales_order o "
                               "JOIN order_row r ON r.order_number = o.number GROUP BY month ORDER BY month"))) {
        m_error = q.lastError().text();
        return false;
    }
    while (q.next())
        months->append(Month{q.value(0).toString(), q.value(1).toInt(), q.value(2).toLongLong()});
    return true;
}

// Tables and demo data go into one transaction. SQLite can roll back CREATE TABLE as well, so a
// failure at any statement leaves no half-built schema.
bool erpDatabase::create(int customers)
{
    // The columns name_key and city_key repeat name and city in folded form and must be written
    // together with them. The primary key of order_row starts with order_number, so it also serves
    // as the index for fetching the rows of one order.
    const char* const schema[] = {
        "CREATE TABLE customer (number INTEGER PRIMARY KEY, name TEXT NOT NULL, name_key TEXT NOT NULL, "
        "street TEXT NOT NULL, zip TEXT NOT NULL, city TEXT NOT NULL, city_key TEXT NOT NULL, phone TEXT NOT NULL, "
        "email TEXT NOT NULL, credit_cents INTEGER NOT NULL)",
        "CREATE TABLE article (number TEXT PRIMARY KEY, name TEXT NOT NULL, name_key TEXT NOT NULL, "
        "unit TEXT NOT NULL, price_cents INTEGER NOT NULL)",
        "CREATE TABLE sales_order (number INTEGER PRIMARY KEY, customer INTEGER NOT NULL, date TEXT NOT NULL, "
        "note TEXT NOT NULL)",
        "CREATE INDEX order_by_customer ON sales_order (customer)",
        "CREATE TABLE order_row (order_number INTEGER NOT NULL, position INTEGER NOT NULL, article TEXT NOT NULL, "
        "quantity INTEGER NOT NULL, price_cents INTEGER NOT NULL, PRIMARY KEY (order_number, position))",
    };
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction()) {
        m_error = db.lastError().text();
        return false;
    }
    for (const char* statement : schema)
        if (!exec(QString::fromLatin1(statement))) {
            db.rollback();
            return false;
        }
    if (!fillDemoData(customers)) {
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        m_error = db.lastError().text();
        return false;
    }
    return true;
}

bool erpDatabase::fillDemoData(int customers)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // One generator serves customers and orders in turn. A draw added, removed or moved therefore
    // changes everything generated after it, and another number of customers also gives other
    // orders.
    DemoRandom random(20170416);
    QSqlQuery insertCustomer(db);
    // Prepared once and run for each customer. The values are bound by position, so the
    // addBindValue() calls below must keep the order of this column list.
    insertCustomer.prepare(QStringLiteral(
        "INSERT INTO customer (number, name, name_key, street, zip, city, city_key, phone, email, credit_cents) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < customers; ++i) {
        const QString surname = text(random.pick(kSurnames));
        const QString name = QStringLiteral("%1 %2 %3").arg(surname, text(random.pick(kTrades)), text(random.pick(kForms)));
        // Zip, name and area code are taken from one entry, so they belong together. The reference
        // avoids a second draw, which could pick another city.
        const City& city = kCities[random.below(int(std::size(kCities)))];
        const QString street = QStringLiteral("%1 %2").arg(text(random.pick(kStreets))).arg(1 + random.below(120));
        // Gives the area code and six digits, from 100000 to 999999.
        const QString phone = QStringLiteral("%1 %2").arg(QLatin1String(city.area)).arg(100000 + random.below(900000));
        // Mail names are kept to plain letters: "Müller" with number 10001 becomes
        // "info@mueller-10001.example". The number keeps addresses apart when surnames repeat, and
        // the ending .example is reserved, so no real mailbox is hit.
        QString mailName = folded(surname);
        mailName.replace(QStringLiteral("ä"), QStringLiteral("ae"))
            .replace(QStringLiteral("ö"), QStringLiteral("oe"))
            .replace(QStringLiteral("ü"), QStringLiteral("ue"))
            .replace(QStringLiteral("ß"), QStringLiteral("ss"));
        insertCustomer.addBindValue(10001 + i);
        insertCustomer.addBindValue(name);
        insertCustomer.addBindValue(folded(name));
        insertCustomer.addBindValue(street);
        insertCustomer.addBindValue(QLatin1String(city.zip));
        insertCustomer.addBindValue(text(city.name));
        insertCustomer.addBindValue(folded(text(city.name)));
        insertCustomer.addBindValue(phone);
        insertCustomer.addBindValue(QStringLiteral("info@%1-%2.example").arg(mailName).arg(10001 + i));
        // Credit limits are multiples of 1000.00, from 0 to 49000.00, given in cents.
        insertCustomer.addBindValue(qint64(random.below(50) * 100000));
        if (!insertCustomer.exec()) {
            m_error = insertCustomer.lastError().text();
            return false;
        }
    }

    QSqlQuery insertArticle(db);
    insertArticle.prepare(
        QStringLiteral("INSERT INTO article (number, name, name_key, unit, price_cents) VALUES (?, ?, ?, ?, ?)"));
    for (int i = 0; i < Articles; ++i) {
        // The base articles are gone through again and again, with a higher series at each pass.
        // With 12 of them, i = 15 gives entry 3 in series 1: "Holzbrett Eiche (2)", number
        // "A-1016", at 2450 + 2450 / 10 = 2695 cents.
        const ArticleBase& base = kArticles[i % int(std::size(kArticles))];
        const int series = i / int(std::size(kArticles));
        const QString name = series == 0 ? text(base.name) : QStringLiteral("%1 (%2)").arg(text(base.name)).arg(series + 1);
        insertArticle.addBindValue(QStringLiteral("A-%1").arg(1001 + i));
        insertArticle.addBindValue(name);
        insertArticle.addBindValue(folded(name));
        insertArticle.addBindValue(text(base.unit));
        // Each series adds a tenth of the base price, rounded down to whole cents, so a price of 8
        // cents is still 8 in series 1.
        insertArticle.addBindValue(qint64(base.cents + series * base.cents / 10));
        if (!insertArticle.exec()) {
            m_error = insertArticle.lastError().text();
            return false;
        }
    }

    QSqlQuery insertOrder(db);
    insertOrder.prepare(QStringLiteral("INSERT INTO sales_order (number, customer, date, note) VALUES (?, ?, ?, ?)"));
    QSqlQuery insertRow(db);
    insertRow.prepare(QStringLiteral(
        "INSERT INTO order_row (order_number, position, article, quantity, price_cents) VALUES (?, ?, ?, ?, ?)"));
    const QDate first(2024, 1, 2);
    // Without customers there is nobody to order, and below(0) would divide by zero, so no orders
    // are made.
    for (int i = 0; i < Orders && customers > 0; ++i) {
        const int number = 50001 + i;
        insertOrder.addBindValue(number);
        // Orders go to the first DemoCustomers customers at most. In a large database the later
        // customers have none at the start.
        insertOrder.addBindValue(10001 + random.below(qMin(customers, DemoCustomers)));
        // Integer division spreads two orders over three days: i = 0, 1, 2, 3, 4 gives day 0, 1,
        // 3, 4, 6 after the first date.
        insertOrder.addBindValue(first.addDays(i * 3 / 2).toString(Qt::ISODate));
        insertOrder.addBindValue(i % 7 == 0 ? QStringLiteral("Lieferung frei Baustelle") : QStringLiteral(""));
        if (!insertOrder.exec()) {
            m_error = insertOrder.lastError().text();
            return false;
        }
        const int rows = 1 + random.below(6);
        for (int pos = 1; pos <= rows; ++pos) {
            const int article = random.below(Articles);
            const ArticleBase& base = kArticles[article % int(std::size(kArticles))];
            insertRow.addBindValue(number);
            insertRow.addBindValue(pos);
            insertRow.addBindValue(QStringLiteral("A-%1").arg(1001 + article));
            insertRow.addBindValue(1 + random.below(20));
            // Repeats the price formula of the article loop instead of reading the table. The two
            // must be changed together, or the demo orders would show prices that their articles
            // do not have.
            insertRow.addBindValue(qint64(base.cents + (article / int(std::size(kArticles))) * base.cents / 10));
            if (!insertRow.exec()) {
                m_error = insertRow.lastError().text();
                return false;
            }
        }
    }
    return true;
}

// The key handed to clients is the object number in decimal; numberOfKey() is the way back.
QByteArray erpDatabase::keyOf(qint64 number) { return QByteArray::number(number); }

// A key that is no positive number gives 0. No generated number is 0, and write() takes 0 as the
// mark of a new record.
qint64 erpDatabase::numberOfKey(const QByteArray& key)
{
    bool ok = false;
    const qint64 n = key.toLongLong(&ok);
    return ok && n > 0 ? n : 0;
}

// Fetches one portion of a list, in the order of the kind, starting after the object that afterKey
// names, or at the beginning when it is empty. False means failed SQL with its text in m_error; no
// match is a success with empty hits.
bool erpDatabase::search(erpKind kind, const erpCriteria& criteria, const QByteArray& afterKey, int limit,
                         QVector<erpHit>* hits, bool* more)
{
    hits->clear();
    *more = false;
    const ListQuery& q = listQuery(kind);
    QVector<Condition> conditions = conditionsOf(q, criteria);
    // A kept statement is finished after its rows are read, so that it holds
    // no read of the file while others write.
    struct Finish
    {
        QSqlQuery* query;
        ~Finish()
        {
            if (query != nullptr)
                query->finish();
        }
    };
    // The portion continues from the sort values of the last object and not from a row count, so
    // records added or deleted further up do not shift it.
    if (!afterKey.isEmpty()) {
        QSqlQuery* key = prepared(q.keyLookup);
        if (key == nullptr)
            return false;
        // The guard ends the lookup on each way out of this block, the early returns included.
        // Reading the values into the condition happens before that, while the row is still
        // current.
        const Finish finishKey{key};
        key->bindValue(QStringLiteral(":n"), numberOfKey(afterKey));
        if (!key->exec()) {
            m_error = key->lastError().text();
            return false;
        }
        // A key that names nothing (deleted meanwhile) ends the list.
        if (!key->next())
            return true;
        conditions.append({q.afterCondition,
                           {{QStringLiteral(":k1"), key->value(0)},
                            {QStringLiteral(":k2"), key->value(1)}}});
    }
    // For a customer pattern "mül" with a key, the conditions become WHERE name_key GLOB :c0 AND
    // (name_key, number) > (:k1, :k2), followed by the order and the limit. Just the shape of the
    // search is in the text, which lets prepared() find it again.
    QString sql = q.select;
    for (int i = 0; i < conditions.size(); ++i)
        sql += (i == 0 ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + conditions.at(i).sql;
    sql += q.orderBy + QStringLiteral(" LIMIT :limit");
    QSqlQuery* kept = prepared(sql);
    if (kept == nullptr)
        return false;
    const Finish finishQuery{kept};
    QSqlQuery& query = *kept;
    // Articles and orders compare :k1 alone, yet the condition always brings :k2 too. A name that
    // the SQL does not contain is therefore left out of the binding.
    for (const Condition& c : conditions)
        for (const auto& v : c.values)
            if (sql.contains(v.first))
                query.bindValue(v.first, v.second);
    // One row more than wanted is asked for. With a limit of 20 a 21st row is not returned but
    // sets *more, which saves a separate count.
    query.bindValue(QStringLiteral(":limit"), limit + 1);
    if (!query.exec()) {
        m_error = query.lastError().text();
        return false;
    }
    hits->reserve(limit);
    while (query.next()) {
        if (hits->size() == limit) {
            *more = true;
            break;
        }
        erpHit hit;
        switch (kind) {
        case erpKind::Customer:
            hit.number = query.value(0).toLongLong();
            hit.cells = QStringList{query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                                    query.value(3).toString(), query.value(4).toString()};
            hit.ident = hit.cells.at(0) + QLatin1Char(' ') + hit.cells.at(1);
            break;
        case erpKind::Article:
            hit.number = query.value(0).toLongLong();
            hit.cells = QStringList{query.value(1).toString(), query.value(2).toString(), query.value(3).toString(),
                                    centsText(query.value(4).toLongLong())};
            // The ident joins number and name, as in "A-1001 Schraube M6".
            hit.ident = hit.cells.at(0) + QLatin1Char(' ') + hit.cells.at(1);
            break;
        case erpKind::Order:
            hit.number = query.value(0).toLongLong();
            hit.cells = QStringList{query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                                    query.value(3).toString(), centsText(query.value(4).toLongLong())};
            // Cell 1 of an order is the customer's number, so the name for the ident comes from
            // cell 2.
            hit.ident = hit.cells.at(0) + QLatin1Char(' ') + hit.cells.at(2);
            break;
        }
        hits->append(hit);
    }
    return true;
}

// Reads the whole record, for an order with its rows, so it costs as much as read(). False can
// also mean that the SQL failed.
bool erpDatabase::exists(erpKind kind, qint64 number)
{
    erpRecord record;
    return read(kind, number, &record);
}

// Fills the record with texts by field id. False stands for a missing record as well as for failed
// SQL; just the latter sets m_error. The record is emptied first, so nothing of an earlier one
// remains.
bool erpDatabase::read(erpKind kind, qint64 number, erpRecord* record)
{
    *record = erpRecord();
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    switch (kind) {
    case erpKind::Customer:
        q.prepare(QStringLiteral("SELECT number, name, street, zip, city, phone, email, credit_cents FROM customer "
                                 "WHERE number = ?"));
        break;
    case erpKind::Article:
        q.prepare(QStringLiteral("SELECT rowid, number, name, unit, price_cents FROM article WHERE rowid = ?"));
        break;
    case erpKind::Order:
        // The left join still finds an order whose customer does not exist; its customer name is
        // then empty.
        q.prepare(QStringLiteral("SELECT o.number, o.customer, c.name, o.date, o.note FROM sales_order o "
                                 "LEFT JOIN customer c ON c.number = o.customer WHERE o.number = ?"));
        break;
    }
    q.addBindValue(number);
    if (!q.exec()) {
        m_error = q.lastError().text();
        return false;
    }
    if (!q.next())
        return false;
    record->number = number;
    QHash<int, QString>& h = record->header;
    switch (kind) {
    case erpKind::Customer:
        h = {{CustNumber, q.value(0).toString()}, {CustName, q.value(1).toString()}, {CustStreet, q.value(2).toString()}, {CustZip, q.value(3).toString()}, {CustCity, q.value(4).toString()}, {CustPhone, q.value(5).toString()}, {CustEmail, q.value(6).toString()}, {CustCredit, centsText(q.value(7).toLongLong())}};
        return true;
    case erpKind::Article:
        h = {{ArtNumber, q.value(1).toString()}, {ArtName, q.value(2).toString()}, {ArtUnit, q.value(3).toString()}, {ArtPrice, centsText(q.value(4).toLongLong())}};
        return true;
    case erpKind::Order:
        break;
    }
    h = {{OrdNumber, q.value(0).toString()}, {OrdCustomer, q.value(1).toString()}, {OrdCustomerName, q.value(2).toString()}, {OrdDate, q.value(3).toString()}, {OrdNote, q.value(4).toString()}};
    QSqlQuery rows(db);
    // The left join keeps a row whose article is gone, with an empty text. The price comes from
    // the row and not from the article, so a later change of the article price leaves existing
    // orders as they were.
    rows.prepare(QStringLiteral("SELECT r.position, r.article, a.name, r.quantity, r.price_cents FROM order_row r "
                                "LEFT JOIN article a ON a.number = r.article WHERE r.order_number = ? ORDER BY r.position"));
    rows.addBindValue(number);
    if (!rows.exec()) {
        m_error = rows.lastError().text();
        return false;
    }
    // Total and row amounts are not stored but worked out at each read, in cents: 3 pieces at
    // 24.50 are 3 * 2450 = 7350, shown as "73.50".
    qint64 total = 0;
    while (rows.next()) {
        const qint64 quantity = rows.value(3).toLongLong();
        const qint64 price = rows.value(4).toLongLong();
        total += quantity * price;
        record->rows.append({{RowPos, rows.value(0).toString()},
                             {RowArticle, rows.value(1).toString()},
                             {RowText, rows.value(2).toString()},
                             {RowQuantity, QString::number(quantity)},
                             {RowPrice, centsText(price)},
                             {RowAmount, centsText(quantity * price)}});
    }
    h.insert(OrdTotal, centsText(total));
    return true;
}

namespace {
// Shared by all erpDatabase objects of the process. A caller can keep the value and compare it
// later to learn whether a write() was committed in between; the demo data and writes by other
// processes do not count.
std::atomic<quint64> g_changes{0};
} // namespace

quint64 erpDatabase::changes() { return g_changes.load(); }

// Saves a record in one transaction. Number 0 means a new one: it gets the next number, which is
// handed back in the record, and an empty row, so that the same UPDATE below serves new and
// existing records.
bool erpDatabase::write(erpKind kind, erpRecord* record)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction()) {
        m_error = db.lastError().text();
        return false;
    }
    // The error text is taken before the rollback. The result is false so that a failing step can
    // end with return fail(q).
    auto fail = [&](const QSqlQuery& q) {
        m_error = q.lastError().text();
        db.rollback();
        return false;
    };
    const QHash<int, QString>& h = record->header;
    QSqlQuery q(db);
    if (record->number == 0) {
        // COALESCE supplies the start for an empty table: the first customer gets 10001 and the
        // first order 50001, as in the demo data. With a highest customer number of 10500 the next
        // is 10501.
        const QString next = kind == erpKind::Customer ? QStringLiteral("SELECT COALESCE(MAX(number), 10000) + 1 FROM customer")
                             : kind == erpKind::Order  ? QStringLiteral("SELECT COALESCE(MAX(number), 50000) + 1 FROM sales_order")
                                                       : QStringLiteral("SELECT COALESCE(MAX(rowid), 0) + 1 FROM article");
        if (!q.exec(next) || !q.next())
            return fail(q);
        record->number = q.value(0).toLongLong();
        q.finish();
        // The NOT NULL columns get empty values here and their real ones from the UPDATE. An
        // article's number is formed from its rowid, as in the demo data: rowid 13 gives "A-1013".
        const QString insert = kind == erpKind::Customer
                                   ? QStringLiteral("INSERT INTO customer (number, name, name_key, street, zip, city, "
                                                    "city_key, phone, email, credit_cents) VALUES (?, '', '', '', '', "
                                                    "'', '', '', '', 0)")
                               : kind == erpKind::Order
                                   ? QStringLiteral("INSERT INTO sales_order (number, customer, date, note) VALUES (?, 0, '', '')")
                                   : QStringLiteral("INSERT INTO article (rowid, number, name, name_key, unit, price_cents) "
                                                    "VALUES (?, 'A-' || (1000 + ?), '', '', '', 0)");
        q.prepare(insert);
        q.addBindValue(record->number);
        // The article statement has two placeholders for the same number, one for the rowid and
        // one inside the "A-" text.
        if (kind == erpKind::Article)
            q.addBindValue(record->number);
        if (!q.exec())
            return fail(q);
    }
    qint64 cents = 0;
    switch (kind) {
    case erpKind::Customer:
        q.prepare(QStringLiteral("UPDATE customer SET name = ?, name_key = ?, street = ?, zip = ?, city = ?, "
                                 "city_key = ?, phone = ?, email = ?, credit_cents = ? WHERE number = ?"));
        q.addBindValue(notNull(h.value(CustName)));
        // The folded key has to be written along with the name. Otherwise the list would go on
        // sorting and finding the customer under the old one.
        q.addBindValue(notNull(folded(h.value(CustName))));
        q.addBindValue(notNull(h.value(CustStreet)));
        q.addBindValue(notNull(h.value(CustZip)));
        q.addBindValue(notNull(h.value(CustCity)));
        q.addBindValue(notNull(folded(h.value(CustCity))));
        q.addBindValue(notNull(h.value(CustPhone)));
        q.addBindValue(notNull(h.value(CustEmail)));
        parseCents(h.value(CustCredit), &cents);
        q.addBindValue(cents);
        q.addBindValue(record->number);
        if (!q.exec())
            return fail(q);
        break;
    case erpKind::Article:
        // The article's number is not updated, even if the record holds another. Order rows refer
        // to the article by that text and would lose it.
        q.prepare(QStringLiteral("UPDATE article SET name = ?, name_key = ?, unit = ?, price_cents = ? WHERE rowid = ?"));
        q.addBindValue(notNull(h.value(ArtName)));
        q.addBindValue(notNull(folded(h.value(ArtName))));
        q.addBindValue(notNull(h.value(ArtUnit)));
        parseCents(h.value(ArtPrice), &cents);
        q.addBindValue(cents);
        q.addBindValue(record->number);
        if (!q.exec())
            return fail(q);
        break;
    case erpKind::Order: {
        q.prepare(QStringLiteral("UPDATE sales_order SET customer = ?, date = ?, note = ? WHERE number = ?"));
        q.addBindValue(h.value(OrdCustomer).toLongLong());
        q.addBindValue(notNull(h.value(OrdDate)));
        q.addBindValue(notNull(h.value(OrdNote)));
        q.addBindValue(record->number);
        if (!q.exec())
            return fail(q);
        // The old rows are deleted and the record's rows inserted anew, so removed and reordered
        // rows need no comparison. Both steps are in the transaction, so a failed insert brings
        // the old rows back.
        QSqlQuery drop(db);
        drop.prepare(QStringLiteral("DELETE FROM order_row WHERE order_number = ?"));
        drop.addBindValue(record->number);
        if (!drop.exec())
            return fail(drop);
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral(
            "INSERT INTO order_row (order_number, position, article, quantity, price_cents) VALUES (?, ?, ?, ?, ?)"));
        for (int i = 0; i < record->rows.size(); ++i) {
            const QHash<int, QString>& row = record->rows.at(i);
            qint64 price = 0;
            parseCents(row.value(RowPrice), &price);
            insert.addBindValue(record->number);
            // Positions are counted again from 1 in the order of the list; the RowPos texts of the
            // record are not used. Row text and amount are not stored either, as read() derives
            // them.
            insert.addBindValue(i + 1);
            insert.addBindValue(notNull(row.value(RowArticle)));
            insert.addBindValue(row.value(RowQuantity).toLongLong());
            insert.addBindValue(price);
            if (!insert.exec())
                return fail(insert);
        }
        break;
    }
    }
    if (!db.commit()) {
        m_error = db.lastError().text();
        return false;
    }
    // Counted after the commit, so that a caller who sees the new value can also read the new
    // data.
    g_changes.fetch_add(1);
    return true;
}

// Looks up an article as a user types it: " a-1001 " is trimmed and raised to "A-1001". The
// outputs are set just when it is found, and false does not tell a missing article from failed
// SQL.
bool erpDatabase::article(const QString& number, QString* name, qint64* priceCents)
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT name, price_cents FROM article WHERE number = ?"));
    q.addBindValue(number.trimmed().toUpper());
    if (!q.exec() || !q.next())
        return false;
    *name = q.value(0).toString();
    *priceCents = q.value(1).toLongLong();
    return true;
}

// Leaves *name untouched when there is no such customer or the query fails.
bool erpDatabase::customerName(qint64 number, QString* name)
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT name FROM customer WHERE number = ?"));
    q.addBindValue(number);
    if (!q.exec() || !q.next())
        return false;
    *name = q.value(0).toString();
    return true;
}

// Turns a typed amount into cents; on false *cents is left as it was. An empty text counts as 0.
// "-12,5" gives -1250, while "1.234,50" has three parts after the comma is replaced and is
// refused.
bool erpDatabase::parseCents(const QString& text, qint64* cents)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(' '));
    if (t.isEmpty()) {
        *cents = 0;
        return true;
    }
    // Both "1234.50" and "1234,50" are amounts; a thousands mark is not.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    const bool negative = t.startsWith(QLatin1Char('-'));
    // The sign is taken off before the digits are checked, so a second minus or one further inside
    // is refused.
    if (negative)
        t.remove(0, 1);
    const QStringList parts = t.split(QLatin1Char('.'));
    // An amount needs digits before the mark, so ",50" is refused. At most 15 of them keep the
    // value times 100 below 10^17, well within a qint64.
    if (parts.size() > 2 || parts.at(0).isEmpty() || parts.at(0).size() > 15)
        return false;
    for (const QString& p : parts)
        for (const QChar c : p)
            if (!c.isDigit())
                return false;
    QString fraction = parts.size() == 2 ? parts.at(1) : QString();
    if (fraction.size() > 2)
        return false;
    // The fraction is filled up on the right, because "12,5" means 50 cents and not 5. "12," gets
    // "00".
    fraction = fraction.leftJustified(2, QLatin1Char('0'));
    const qint64 value = parts.at(0).toLongLong() * 100 + fraction.toLongLong();
    *cents = negative ? -value : value;
    return true;
}

// Writes cents in a form that parseCents() reads back, with a point and two decimals. The sign is
// set separately because the whole part of a small debt is 0: -5 gives "-0.05", where -5 / 100
// alone would lose the minus.
QString erpDatabase::centsText(qint64 cents)
{
    const qint64 magnitude = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}
