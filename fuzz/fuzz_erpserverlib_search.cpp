// What a clerk types into an object selection reaches the stand-in server's
// search: a quick pattern and from/to values per column of any kind of object,
// and the key to go on after. Every search must run its statement (values are
// bound, never written into it), bring at most the rows asked for, and keep
// the list's order; amounts must read back as they were written.
#include "erpdatabase.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 4096)
        return 0;
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    Q_UNUSED(app);
    static QTemporaryDir dir;
    static erpDatabase* db = [] {
        auto* opened = new erpDatabase(dir.filePath(QStringLiteral("erp.sqlite")));
        if (!opened->open(300, nullptr))
            std::abort();
        return opened;
    }();

    const erpKind kinds[] = {erpKind::Customer, erpKind::Article, erpKind::Order};
    const erpKind kind = kinds[data[0] % 3];
    const int limit = 1 + data[1] % 40;
    // The rest: texts separated by line feeds: the pattern, the key to go on
    // after, then column id, from and to in turns.
    const QStringList parts = QString::fromUtf8(reinterpret_cast<const char*>(data) + 2, int(size - 2)).split(QLatin1Char('\n'));
    erpCriteria criteria;
    criteria.pattern = parts.value(0);
    for (int i = 2; i + 2 < parts.size(); i += 3)
        criteria.ranges.insert(parts.at(i).toInt() % 8, qMakePair(parts.at(i + 1), parts.at(i + 2)));
    QVector<erpHit> hits;
    bool more = false;
    if (!db->search(kind, criteria, parts.value(1).toUtf8(), limit, &hits, &more))
        std::abort();
    if (hits.size() > limit || (more && hits.size() != limit))
        std::abort();
    for (int i = 1; i < hits.size() && kind != erpKind::Customer; ++i)
        if (hits.at(i).cells.at(0) <= hits.at(i - 1).cells.at(0))
            std::abort();

    qint64 cents = 0;
    if (erpDatabase::parseCents(parts.value(0), &cents)) {
        qint64 again = 0;
        if (!erpDatabase::parseCents(erpDatabase::centsText(cents), &again) || again != cents)
            std::abort();
    }
    return 0;
}
