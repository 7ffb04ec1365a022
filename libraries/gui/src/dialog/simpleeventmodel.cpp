#include "dialog/simpleeventmodel.h"

simpleEventModel::simpleEventModel() = default;

simpleEventModel::~simpleEventModel() = default;

bool s3AsSimpleEventModel(s3EventModel* model, simpleEventModel*& simple)
{
    simple = nullptr;
    try
    {
        simple = dynamic_cast<simpleEventModel*>(model);
    }
    catch (...)
    {
        simple = nullptr;
    }
    return simple != nullptr;
}

int s3SimpleDialogResult(s3EventModel* model)
{
    simpleEventModel* simple = nullptr;
    return s3AsSimpleEventModel(model, simple) ? simple->result() : -1;
}
