#pragma once

// The order in which a record screen takes what an answer asks of it. The
// screen takes its steps from here, and so does the header update the socket
// thread sends ahead of the screen (dbEventModel::armHeaderUpdate): it goes
// only when the screen's next request is that very update.

#include <core/s3string.h>
#include <shared/iri.h>

#include <QVector>

namespace dbAnswerSteps {

// Where an update cycle begins: with the single fields when any are asked
// for, else with the header when its contents or protection are, else with
// the rows.
enum class UpdateStart { Fields,
                         Header,
                         Rows };

inline UpdateStart updateStart(const QVector<IRI>& fields, bool kopfInhalt, bool kopfSchutz)
{
    if (!fields.isEmpty())
        return UpdateStart::Fields;
    return kopfInhalt || kopfSchutz ? UpdateStart::Header : UpdateStart::Rows;
}

// Whether an answer describes panes to build anew.
inline bool anyPane(const s3String& d1, const s3String& d2, const s3String& d3, const s3String& d4)
{
    return !(d1.isEmpty() && d2.isEmpty() && d3.isEmpty() && d4.isEmpty());
}

// A field change's answer, before any update: an accepted change may open the
// full-text search, a closing button ends the record, new panes are built.
template <class Answer>
bool opensSearch(const Answer& a)
{
    return a.ok && !a.searchUrl.isEmpty();
}

template <class Answer>
bool closesRecord(const Answer& a)
{
    return !a.endeButtonName.isEmpty();
}

template <class Answer>
bool bringsPanes(const Answer& a)
{
    return anyPane(a.screenDescription1, a.screenDescription2, a.screenDescription3, a.screenDescription4);
}

// Whether a field change's answer leads to the header update and to nothing
// before it.
template <class Answer>
bool asksForHeaderFirst(const Answer& a)
{
    return !opensSearch(a) && !closesRecord(a) && !bringsPanes(a) &&
           updateStart(a.updateFelder, a.updateKopfInhalt, a.updateKopfSchutz) == UpdateStart::Header;
}

} // namespace dbAnswerSteps
