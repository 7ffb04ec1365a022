#include "comm/s3eventmodellist.h"

#include "model/s3eventmodel.h"

#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

namespace {
void trace(const char* what, const connection* con, const s3EventModel* model)
{
    if (!glob::testFlags()->contains(308))
        return;
    s3TestausProxy::instance()->write(
        s3Literal("s3EventModelList[%1] (con=%2, model=%3 (%4), id=%5)")
            .arg(QString::fromLatin1(what), s3String::hex(static_cast<const void*>(con)),
                 s3String::hex(static_cast<const void*>(model)),
                 model ? QString::fromLatin1(model->metaObject()->className()) : QString(),
                 QString::number(model ? model->evtModelId() : -1)));
}
} // namespace

s3EventModelList::~s3EventModelList()
{
    for (s3EventModel* model : qAsConst(m_models))
        model->setEvtModelId(-1, nullptr);
}

void s3EventModelList::registerModel(s3EventModel* model)
{
    if (model == nullptr || m_models.contains(model))
        return;
    const int id = m_nextModelId++;
    model->setEvtModelId(id, this);
    m_modelsById.insert(id, model);
    m_models.append(model);
}

void s3EventModelList::unregisterModel(s3EventModel* model)
{
    if (model == nullptr || !m_models.removeOne(model))
        return;
    m_modelsById.remove(model->evtModelId());
    model->setEvtModelId(-1, nullptr);
}

s3EventModel* s3EventModelList::pickModel(int id) const
{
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
    m_modelsById.remove(model->evtModelId());
}
