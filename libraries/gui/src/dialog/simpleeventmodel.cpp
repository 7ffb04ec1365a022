/*
 * Turns a pressed button's name into a result id, stores it and ends the dialog; the free
 * functions read the id back through a base class pointer.
 */
#include "dialog/simpleeventmodel.h"

simpleEventModel::simpleEventModel() = default;

simpleEventModel::~simpleEventModel() = default;

int simpleEventModel::resultIdOfName(const s3String& name)
{
    static const struct
    {
        const char* name;
        int id;
    } names[] = {{"ID_OK", ID_OK}, {"FileSaveClose", ID_OK}, {"ID_CANCEL", ID_CANCEL}, {"FileCancelClose", ID_CANCEL}, {"ID_YES", ID_YES}, {"ID_NO", ID_NO}, {"ID_RETRY", ID_RETRY}, {"ID_IGNORE", ID_IGNORE}, {"ID_ABORT", ID_ABORT}};
    // Names must match in exact case; 0 can mean none because the ids start at 1.
    for (const auto& n : names)
        if (name == QLatin1String(n.name))
            return n.id;
    return 0;
}

bool simpleEventModel::buttonPressed(const s3String& name)
{
    const int id = resultIdOfName(name);
    if (id == 0)
        return false;
    // Stored before endModel, so that whatever the end sets off already finds the result.
    m_result = id;
    endModel();
    return true;
}

bool s3AsSimpleEventModel(s3EventModel* model, simpleEventModel*& simple)
{
    simple = nullptr;
    try {
        simple = dynamic_cast<simpleEventModel*>(model);
    } catch (...) {
        simple = nullptr;
    }
    return simple != nullptr;
}

int s3SimpleDialogResult(s3EventModel* model)
{
    simpleEventModel* simple = nullptr;
    // -1 differs from 0, which a simple dialog gives while no result is set.
    return s3AsSimpleEventModel(model, simple) ? simple->result() : -1;
}
