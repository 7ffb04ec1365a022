#pragma once

// The search dialog of a database screen (":/layouts/search.lay"): the clerk
// edits a copy of the screen's search settings and the row to start at; only
// OK hands them back, the search itself is the screen's.
#include "model/s3eventmodel.h"

#include <core/s3string.h>

#include <QMap>
#include <QPointer>

struct s3ScreenSearchSettings
{
    int where = 1; // the scope's key, 1 to 5
    s3String pattern;
    bool wholeWord = false;
    bool matchCase = false;
};

class screenSearchEventModel : public s3EventModel
{
    Q_OBJECT
public:
    // exchange: scopes 3 and 4 show each other's texts (and keep their keys).
    screenSearchEventModel(const s3ScreenSearchSettings& settings, bool exchange, int row, bool rowReadOnly);
    ~screenSearchEventModel() override;

    // The edited settings and row, only when the clerk confirmed with OK.
    bool result(s3ScreenSearchSettings& settings, int& row) const;
    bool accepted() const { return m_accepted; }

    void initWidgets() override;
    void recvEvent(s3Event& event) override;

    const QMap<int, s3String>& choices() const { return m_choices; }

private:
    void onPatternChanged(const QString& text);

    s3ScreenSearchSettings m_settings;
    int m_row;
    bool m_rowReadOnly;
    bool m_accepted = false;
    QPointer<QObject> m_patternField;
    QMap<int, s3String> m_choices;
};

// Builds and shows the search dialog modal to the screen's model, centred over
// its window; null when no window could be built.
s3DocWindow* s3ShowScreenSearchDialog(s3EventModel* parentModel, const s3ScreenSearchSettings& settings,
                                      bool exchange, int row, bool rowReadOnly);
