#include "model/s3eventmodel.h"

s3EventModel::s3EventModel(connection* con, QObject* parent) : QObject(parent), m_connection(con)
{
    qRegisterMetaType<QPointer<s3EventModel>>("QPointer<s3EventModel>");
}

s3EventModel::~s3EventModel() = default;

void s3EventModel::endServiceUX(int) {}
