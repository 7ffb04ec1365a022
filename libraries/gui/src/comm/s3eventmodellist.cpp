/*
 * Numbers the event models of one connection and finds them again by number. A hash serves lookups
 * by id, and a list keeps the order of registration for lastModel and removeLast; both must hold
 * the same models, so adding or removing one touches both. A registered model knows its id and
 * this list. Leaving the list, also through the destructor, sets them to -1 and null, which turns
 * a later unregisterModel into a no-op.
 */
#include "comm/s3eventmodellist.h"

#include "model/s3eventmodel.h"

#include <core/s3assert.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

namespace {
bool tracing()
{
    return glob::testFlags()->contains(308);
}

// "s3EventModelList[WHAT______] (con=.., model=.. (class), id=..[, size=..])".
void trace(const char* what, const connection* con, const s3EventModel* model, int size = -1)
{
    if (!tracing())
        return;
    s3String text = s3Literal("s3EventModelList[%1] (con=%2, model=%3 (%4), id=%5")
                        .arg(QString::fromLatin1(what), s3String::hex(static_cast<const void*>(con)),
                             s3String::hex(static_cast<const void*>(model)),
                             QStringLiteral("%1").arg(model ? QString::fromLatin1(model->metaObject()->className())
                                                            : QString(),
                                                      -32),
                             QStringLiteral("%1").arg(model ? model->evtModelId() : -1, 2));
    if (size >= 0)
        text += s3Literal(", size=%1").arg(QStringLiteral("%1").arg(size, 2));
    s3TestausProxy::instance()->write(text + QLatin1Char(')'));
}
} // namespace

s3EventModelList::~s3EventModelList()
{
    for (s3EventModel* model : qAsConst(m_models))
        model->setEvtModelId(-1, nullptr);
}

void s3EventModelList::registerModel(s3EventModel* model)
{
    ASSERT(1111, model != nullptr);
    // Demands a counter below 2147483647, where the ++ further down would overflow int; negative
    // ids stand for unregistered models.
    ASSERT(1111, (m_nextModelId & 0xffffffff) != 0x7fffffff,
           s3Literal("Die maximale Anzahl der Event-Modelle zu einer Verbindung wurde erreicht"));
    // A second entry would get a second id, and unregisterModel, which removes just the model's
    // current id, would leave the first in the hash.
    if (m_models.contains(model)) {
        ASSERT_FAIL(1111, s3Literal("Event-Modell ist schon eingetragen"));
        return;
    }
    const int id = m_nextModelId++;
    model->setEvtModelId(id, this);
    m_modelsById.insert(id, model);
    m_models.append(model);
    trace("REGISTER__", m_connection, model, m_models.size());
}

void s3EventModelList::unregisterModel(s3EventModel* model)
{
    ASSERT(1111, model != nullptr);
    if (model->evtModelId() < 0)
        return;
    trace("UNREGISTER", m_connection, model, m_models.size());
    if (m_modelsById.remove(model->evtModelId()) == 0) {
        ASSERT_FAIL(1111, s3Literal("Event-Modell nicht gefunden"));
        return;
    }
    m_models.removeOne(model);
    model->setEvtModelId(-1, nullptr);
}

s3EventModel* s3EventModelList::pickModel(int id) const
{
    // An id that is unknown or already given up yields null, which is traced with id -1.
    s3EventModel* model = m_modelsById.value(id, nullptr);
    trace("PICK______", m_connection, model);
    return model;
}

s3EventModel* s3EventModelList::lastModel() const
{
    s3EventModel* model = m_models.isEmpty() ? nullptr : m_models.last();
    trace("LAST______", m_connection, model);
    return model;
}

void s3EventModelList::removeLast()
{
    if (m_models.isEmpty())
        return;
    s3EventModel* model = m_models.takeLast();
    // Takes the id from the model, so it has to run before the reset to -1.
    m_modelsById.remove(model->evtModelId());
    // The model forgets the list too: a model that goes later (its deletion was
    // deferred) would otherwise unregister from a list that may be gone by then.
    model->setEvtModelId(-1, nullptr);
}
